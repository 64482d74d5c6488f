#pragma once
// An MP3 track decoded into its wave on a thread of its own, so that loading it costs only its
// first frames. The wave's room is reserved before it starts and never moves; the decoder
// publishes the frames it has made through the wave's atomic length, and touches nothing else.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "sound/mixer.h"
#include "sound/mp3.h"

struct KitWaveDecoder {
  Mp3Stream stream;  // dropped, and its copy of the file with it, once decoding ends
  std::unique_ptr<int16_t[]> room;
  int64_t roomFrames = 0;
  int64_t written = 0;  // frames in room
  bool atEnd = false;   // the stream ended, neither broken nor cut off by a full room
  KitWave* wave = nullptr;
  std::string error;
  std::atomic<bool> stop = false;
  std::thread thread;
};

// Reserves the stream's room for wave and fills it: the first lead frames on the caller's
// thread, the rest on the decoder's. wave is growing until the end of the stream, or the point
// where it went bad; then its length is final, cut as mp3Finish cuts it. 0 when the stream
// gives no room to reserve (the stream is untouched then), or when it ends within the lead
// frames and is refused (error says why).
int32_t waveDecoderStart(KitWaveDecoder& decoder, Mp3Stream& stream, KitWave& wave, int64_t lead);
// Waits for the wave to be whole.
void waveDecoderFinish(KitWaveDecoder& decoder);
// Ends decoding where it is and waits for the thread; the wave's samples stay where they are.
void waveDecoderStop(KitWaveDecoder& decoder);

// Called on a decoder's thread each time its wave has grown, with the frames that may be played
// now; stop turns true when the wave is to be torn down. For tests that hold decoding at a point
// and for measurements; none by default.
using KitDecodeHook = void (*)(int64_t frames, const std::atomic<bool>& stop);
void setKitDecodeHook(KitDecodeHook hook);
