#include "harness.h"

#include <cstdlib>
#include <memory>

#include "game/game.h"
#include "sound/kit.h"
#include "support/script_audio.h"
#include "support/temp_dir.h"

namespace {

// Destroyed by the normal exit at the end of a run, which removes the folder.
std::unique_ptr<TempDir> scratch;

}  // namespace

void enterScratchFolder() {
  scratch = std::make_unique<TempDir>();
}

void writeScratchFile(const std::string& relativePath, const uint8_t* data, size_t size) {
  scratch->write(relativePath, std::string(reinterpret_cast<const char*>(data), size));
}

void openGameScreen() {
  initScreen(game.screen, IntPair(176, 240), 2, 0);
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
  kitDestroySound(music);
  kitDestroyWave(wave);
}
