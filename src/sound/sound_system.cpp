#include "sound/sound_system.h"

#include <cmath>
#include <cstdio>

#include "base/plain_name.h"
#include "gfx/platform.h"
#include "sound/kit.h"

namespace {

constexpr int32_t kFirstEffectCapacity = 32;
constexpr int32_t kFirstMusicCapacity = 4;
constexpr double kCrossfadeSeconds = 1.0;
// Pi to seven places, as the fade-in was made: std::numbers::pi would move one volume in ten by
// a float's last bit.
constexpr double kFadePi = 3.1415926;

// The tables exist only while the kit runs; without them every operation is silent.
bool started(const CSoundSystem& sound) {
  return sound.effectCapacity > 0;
}

using Loader = int32_t (*)(const char* fileName, int32_t* wave);

int32_t loadMp3(const char* fileName, int32_t* wave) {
  return kitLoadMp3(fileName, wave, "");
}

int32_t loadOnce(std::vector<CSoundEntry>& table, int32_t& count, int32_t& capacity,
                 const std::string& name, const char* extension, const char* failure, Loader load) {
  for (int32_t i = 0; i < count; ++i) {
    if (table[i].name == name) return table[i].wave;
  }
  // Built only now: a name already loaded (an explosion's sound, every time) costs no string.
  const std::string fileName = "Sound/" + name + extension;
  int32_t wave = -1;
  // A name with a folder part or a control byte in it names no sound of this folder.
  const bool plain = isPlainName(name);
  if (!plain || !load(fileName.c_str(), &wave)) {
    platPrintLine((failure + escapedText(fileName)).c_str());
    // The kit's reason goes to the terminal only: the window has room for the name alone.
    const std::string why = plain ? kitLastError() : fileName + ": not a plain name";
    std::fprintf(stderr, "%s\n", escapedText(why).c_str());
    platWaitKey();
    return -1;
  }
  table[count].wave = wave;
  table[count].name = name;
  ++count;
  if (count == capacity) {
    capacity *= 2;
    table.resize(static_cast<size_t>(capacity));
  }
  return wave;
}

void unloadTable(std::vector<CSoundEntry>& table, int32_t& count) {
  for (int32_t i = 0; i < count; ++i) {
    kitDestroyWave(table[i].wave);
    table[i].name.clear();
    table[i].wave = 0;
  }
  count = 0;
}

}  // namespace

void init(CSoundSystem& sound) {
  if (!kitStart(44100, 2, 3, 2048, -1)) {
    platPrintLine("error: fbs_Init() !");
    platPrintLine(kitLastError());
    platWaitKey();
    return;
  }
  sound.effectCapacity = kFirstEffectCapacity;
  sound.effectCount = 0;
  sound.effects.assign(kFirstEffectCapacity, CSoundEntry{});
  sound.musicCapacity = kFirstMusicCapacity;
  sound.musicCount = 0;
  sound.music.assign(kFirstMusicCapacity, CSoundEntry{});
  sound.currentMusic = -1;
  sound.nextMusic = -1;
}

void shutdown(CSoundSystem& sound) {
  unloadAll(sound);
  sound.effectCapacity = 0;
  sound.effectCount = 0;
  sound.effects = {};
  sound.musicCapacity = 0;
  sound.musicCount = 0;
  sound.music = {};
  kitStop();
  kitExit();
}

int32_t loadEffect(CSoundSystem& sound, const std::string& name) {
  if (!started(sound)) return -1;
  return loadOnce(sound.effects, sound.effectCount, sound.effectCapacity, name, ".wav",
                  "couldn't load sound file:", kitLoadWav);
}

int32_t loadMusic(CSoundSystem& sound, const std::string& name) {
  if (!started(sound)) return -1;
  return loadOnce(sound.music, sound.musicCount, sound.musicCapacity, name, ".mp3",
                  "couldn't load music file:", loadMp3);
}

void playEffect(CSoundSystem& sound, int32_t wave) {
  if (!started(sound)) return;
  kitPlayWave(wave, 1, 1.0f, 1.0f, 0.0f, nullptr);
}

void startMusic(CSoundSystem& sound, int32_t wave) {
  if (!started(sound)) return;
  if (sound.nextMusic != -1) {
    if (sound.currentMusic >= 0) kitDestroySound(sound.currentMusic);
    sound.currentMusic = sound.nextMusic;
    // Without this a fade to silence would hold the same voice as both tracks.
    sound.nextMusic = -1;
  }
  if (wave >= 0 && kitCreateSound(wave, &sound.nextMusic)) {
    kitSetSoundVolume(sound.nextMusic, 0.0f);
    kitPlaySound(sound.nextMusic, -1);
  }
  sound.crossfading = -1;
  sound.crossfadeTime = 0.0;
}

float fadeOutVolume(double t) {
  return static_cast<float>((1.0 + std::pow(1.0 - t, 3.0)) / 2.0);
}

float fadeInVolume(double t) {
  return static_cast<float>((1.0 + std::pow(std::sin(t * kFadePi / 2.0), 5.0)) / 2.0);
}

void updateCrossfade(CSoundSystem& sound, double dt) {
  if (sound.crossfading != -1 || !started(sound)) return;
  sound.crossfadeTime += dt;
  const double t = sound.crossfadeTime / kCrossfadeSeconds;
  if (sound.currentMusic >= 0) {
    kitSetSoundVolume(sound.currentMusic, fadeOutVolume(t));
  }
  if (sound.nextMusic >= 0) {
    kitSetSoundVolume(sound.nextMusic, fadeInVolume(t));
  }
  if (sound.crossfadeTime > kCrossfadeSeconds) {
    sound.crossfading = 0;
    if (sound.nextMusic >= 0) kitSetSoundVolume(sound.nextMusic, 1.0f);
    if (sound.currentMusic >= 0) kitDestroySound(sound.currentMusic);
    sound.currentMusic = sound.nextMusic;
    sound.nextMusic = -1;
  }
}

void unloadAll(CSoundSystem& sound) {
  unloadTable(sound.effects, sound.effectCount);
  unloadTable(sound.music, sound.musicCount);
}
