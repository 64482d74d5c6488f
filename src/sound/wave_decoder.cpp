#include "sound/wave_decoder.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace {

std::atomic<KitDecodeHook> decodeHook{nullptr};

// Decodes one piece into the room: false at the end of the stream, where it went bad or where
// the room is full.
bool decodePiece(KitWaveDecoder& d) {
  const int16_t* samples = nullptr;
  int64_t frames = 0;
  if (!mp3Next(d.stream, &samples, &frames)) {
    d.atEnd = d.stream.error.empty();
    return false;
  }
  const int64_t fits = std::min(frames, d.roomFrames - d.written);
  std::memcpy(d.room.get() + d.written * 2, samples, static_cast<size_t>(fits) * 4);
  d.written += fits;
  return fits == frames;
}

// What may be played of the frames written so far: all but the encoder's padding, which only
// the end of the stream tells apart.
int64_t playable(const KitWaveDecoder& d) {
  return std::min(mp3Kept(d.stream), d.written);
}

// The length once no more comes: the cut track at the end of the stream, else what was made.
void finish(KitWaveDecoder& d) {
  int64_t frames = d.written;
  if (d.atEnd && mp3Finish(d.stream, &frames)) frames = std::min(frames, d.written);
  d.stream = Mp3Stream{};
  d.wave->frames.store(frames, std::memory_order_release);
  d.wave->growing.store(0, std::memory_order_release);
}

void decodeRest(KitWaveDecoder* d) {
  bool more = true;
  while (more && !d->stop.load(std::memory_order_relaxed)) {
    more = decodePiece(*d);
    const int64_t frames = playable(*d);
    d->wave->frames.store(frames, std::memory_order_release);
    if (KitDecodeHook hook = decodeHook.load()) hook(frames, d->stop);
  }
  finish(*d);
}

}  // namespace

int32_t waveDecoderStart(KitWaveDecoder& d, Mp3Stream& stream, KitWave& wave, int64_t lead) {
  if (stream.room <= 0) return 0;
  d.stream = std::move(stream);
  // Never touched beyond what is decoded: the margin costs address space, not memory.
  d.roomFrames = d.stream.room;
  // Left unset, as make_unique_for_overwrite would (which the web's C++ library lacks).
  d.room.reset(new int16_t[static_cast<size_t>(d.roomFrames) * 2]);
  d.written = 0;
  d.atEnd = false;
  d.wave = &wave;
  d.stop.store(false);
  wave.samples = d.room.get();
  bool more = true;
  while (more && playable(d) < lead) more = decodePiece(d);
  if (!more) {
    // All of it is known at once, so a stream that is refused fails here.
    int64_t frames = 0;
    if (!d.atEnd || !mp3Finish(d.stream, &frames)) {
      d.error = d.stream.error.empty() ? "the track is too long" : d.stream.error;
      d.stream = Mp3Stream{};
      d.room.reset();
      wave.samples = nullptr;
      return 0;
    }
    finish(d);
    return -1;
  }
  wave.frames.store(playable(d), std::memory_order_release);
  wave.growing.store(-1, std::memory_order_release);
#ifdef __EMSCRIPTEN__
  // A web page's one thread: the whole track now.
  decodeRest(&d);
  return -1;
#endif
  try {
    d.thread = std::thread(decodeRest, &d);
  } catch (const std::system_error&) {
    decodeRest(&d);  // no thread to be had: the whole track now
  }
  return -1;
}

void waveDecoderFinish(KitWaveDecoder& d) {
  if (d.thread.joinable()) d.thread.join();
}

void waveDecoderStop(KitWaveDecoder& d) {
  d.stop.store(true);
  waveDecoderFinish(d);
}

void setKitDecodeHook(KitDecodeHook hook) {
  decodeHook.store(hook);
}
