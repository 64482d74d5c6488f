// A music track from a hostile MP3 file, loaded into a wave by the sound kit and played. A track
// at the kit's rate goes on decoding behind the load: inputs of even length are played until
// their wave is whole, odd ones are torn down while it may still grow.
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
  writeScratchFile("Sound/fuzz.mp3", data, size);
  int32_t wave = -1;
  if (kitLoadMp3("Sound/fuzz.mp3", &wave, "")) playAndDestroyWave(wave, size % 2 == 0);
  return 0;
}
