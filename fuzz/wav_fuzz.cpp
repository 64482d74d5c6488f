// A sound effect from a hostile WAV file, loaded into a wave by the sound kit and played.
#include <cstddef>
#include <cstdint>

#include "harness.h"
#include "sound/kit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterScratchFolder();
  startSoundKit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeScratchFile("Sound/fuzz.wav", data, size);
  int32_t wave = -1;
  if (kitLoadWav("Sound/fuzz.wav", &wave)) playAndDestroyWave(wave, true);
  return 0;
}
