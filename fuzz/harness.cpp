/*
 * Gives the fuzz targets a private temporary folder, a drawing screen and a sound kit to work
 * with. Entering the folder comes first, because file writes are joined to the path it stores and
 * the game's relative names resolve against the working folder it sets.
 */
#include "harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/playfield_size.h"
#include "game/game.h"
#include "platform/script/script_audio.h"
#include "sound/kit.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch;

void removeScratch() {
  // The error code overload keeps a failed removal from throwing while the process exits.
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
}

}  // namespace

void enterScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "maruk-fuzz-XXXXXX").string();
  // mkdtemp fills in the X's in place, so afterwards pattern holds the real folder name.
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  scratch = pattern;
  fs::current_path(scratch);
  // Registered after scratch was made, so it runs before scratch goes.
  std::atexit(removeScratch);
}

void writeScratchFile(const std::string& relativePath, const uint8_t* data, size_t size) {
  const fs::path file = scratch / relativePath;
  fs::create_directories(file.parent_path());
  // Truncating keeps a shorter input from ending in the tail of the previous one.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::perror(file.c_str());
    std::abort();
  }
}

void openGameScreen() {
  initScreen(game.screen, IntPair(kPlayfieldWidth, kPlayfieldHeight), 2, 0);
  openScreen(game.screen);
  // Before the game record goes, so that the sheets of the store are freed, not lost.
  std::atexit([] { closeScreen(game.screen); });
}

void startSoundKit() {
  kitStart(44100, 2, 3, 2048, -1);
}

void playAndDestroyWave(int32_t wave, bool whole) {
  kitPlayWave(wave, 1, 1.0f, 1.0f, 0.0f, nullptr);
  int32_t music = -1;
  if (kitCreateSound(wave, &music)) {
    kitSetSoundVolume(music, 0.5f);
    kitPlaySound(music, -1);
  }
  for (int i = 0; i < 3; ++i) scriptAudioPull(2048);
  if (whole) {
    kitFinishWave(wave);
    scriptAudioPull(2048);
  }
  // The looping sound goes before the wave it was created from.
  kitDestroySound(music);
  kitDestroyWave(wave);
}
