#include "sound/kit.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/content_budget.h"
#include "base/regular_file.h"
#include "sound/kit_device.h"
#include "sound/limiter.h"
#include "sound/mixer.h"
#include "sound/mp3.h"
#include "sound/pcm.h"
#include "sound/resample.h"
#include "sound/wav.h"
#include "sound/wave_decoder.h"

namespace {

// Enough that rapid fire never takes the voice of an explosion that still sounds.
constexpr int32_t kVoices = 64;
constexpr int32_t kVoiceSlotBits = 6;
constexpr int32_t kVoiceGenerations = (1 << (31 - kVoiceSlotBits)) - 1;
constexpr int32_t kWaveSlotBits = 16;
constexpr int32_t kWaveGenerations = (1 << (31 - kWaveSlotBits)) - 1;
// Frames of a track decoded before its load returns: two of the game's device buffers, so the
// first blocks never wait for the decoder's thread to get going.
constexpr int64_t kLeadFrames = 4096;

// A handle is a slot and a generation, so one that was freed never reaches the slot's next
// occupant. Generations start at 1: 0 is never a handle.
struct WaveSlot {
  std::vector<int16_t> samples;
  std::unique_ptr<KitWaveDecoder> decoder;  // holds the samples of a track decoded behind
  KitWave wave;
  int32_t generation = 1;
  bool used = false;
  int64_t budgetBytes = 0;  // taken from the content budget for the samples
};

// Gives the samples' memory back: assigning {} would only empty the vector and keep it.
void freeSamples(WaveSlot& w) {
  std::vector<int16_t>().swap(w.samples);
}

struct Kit {
  bool running = false;
  int32_t channels = 2;
  int32_t deviceFrames = 0;  // of each block the device takes, while running
  double rateRatio = 1.0;
  std::string error;
  KitVoice voices[kVoices];
  int32_t voiceGeneration[kVoices];
  KitLimiter limiter;
  uint64_t starts = 0;
  // Slots live on the heap so voices may point at their waves while the table grows.
  std::vector<std::unique_ptr<WaveSlot>> waves;

  Kit() {
    for (int32_t& g : voiceGeneration) g = 1;
  }
};

// Never destroyed: an audio thread may still run while the program exits.
Kit& kit() {
  static Kit* k = new Kit;
  return *k;
}

// Holds the mix off while the voice table is touched.
class DeviceLock {
 public:
  DeviceLock() : held_(kit().running) {
    if (held_) kitDeviceLock();
  }
  ~DeviceLock() {
    if (held_) kitDeviceUnlock();
  }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  bool held_;
};

void mixCallback(void* user, float* out, int32_t frames) {
  Kit& k = *static_cast<Kit*>(user);
  mixBlock(k.voices, kVoices, out, frames, k.channels, k.rateRatio);
  limitBlock(k.limiter, out, frames, k.channels);
}

int32_t nextGeneration(int32_t generation, int32_t limit) {
  return generation >= limit ? 1 : generation + 1;
}

WaveSlot* findWave(int32_t handle) {
  if (handle < 0) return nullptr;
  Kit& k = kit();
  const size_t slot = static_cast<size_t>(handle & ((1 << kWaveSlotBits) - 1));
  if (slot >= k.waves.size()) return nullptr;
  WaveSlot* w = k.waves[slot].get();
  if (!w->used || w->generation != handle >> kWaveSlotBits) return nullptr;
  return w;
}

// Under the device lock.
KitVoice* findVoice(int32_t handle) {
  if (handle < 0) return nullptr;
  Kit& k = kit();
  const int32_t slot = handle & (kVoices - 1);
  KitVoice& v = k.voices[slot];
  if (v.state == kVoiceFree || !v.kept || k.voiceGeneration[slot] != handle >> kVoiceSlotBits) {
    return nullptr;
  }
  return &v;
}

int32_t voiceHandle(int32_t slot) {
  return kit().voiceGeneration[slot] << kVoiceSlotBits | slot;
}

void freeVoice(int32_t slot) {
  Kit& k = kit();
  k.voices[slot] = KitVoice{};
  k.voiceGeneration[slot] = nextGeneration(k.voiceGeneration[slot], kVoiceGenerations);
}

// Under the device lock: a free voice, or else the oldest one-shot that nobody holds. Looping
// voices and held ones are never taken. -1 when there is none.
int32_t claimVoice() {
  Kit& k = kit();
  int32_t oldest = -1;
  for (int32_t i = 0; i < kVoices; ++i) {
    const KitVoice& v = k.voices[i];
    if (v.state == kVoiceFree) {
      oldest = i;
      break;
    }
    if (v.state == kVoicePlaying && !v.kept && v.loopsLeft > 0 &&
        (oldest < 0 || v.started < k.voices[oldest].started)) {
      oldest = i;
    }
  }
  if (oldest >= 0) freeVoice(oldest);
  return oldest;
}

// A free (or stolen) voice on the wave, in the given state; -1 when every voice is busy. Called
// under the device lock.
int32_t claimVoiceFor(KitWave& wave, int32_t state, bool kept) {
  const int32_t slot = claimVoice();
  if (slot < 0) return -1;
  KitVoice& v = kit().voices[slot];
  v.state = state;
  v.kept = kept ? -1 : 0;
  v.wave = &wave;
  return slot;
}

int32_t fail(const std::string& why) {
  kit().error = why;
  return 0;
}

bool readFile(const char* fileName, int64_t cap, std::vector<uint8_t>& bytes, std::string& why) {
  const CFileReadError error = readRegularFile(fileName, cap, bytes);
  if (error == kReadDone) return true;
  why = error == kReadNoFile ? "cannot open the file" : fileReadReason(error, cap);
  return false;
}

// A free slot, made when there is none; null when the table is full.
WaveSlot* freeSlot(size_t* slot) {
  Kit& k = kit();
  size_t at = 0;
  while (at < k.waves.size() && k.waves[at]->used) ++at;
  if (at == k.waves.size()) {
    if (at >= (size_t{1} << kWaveSlotBits)) return nullptr;
    k.waves.push_back(std::make_unique<WaveSlot>());
  }
  *slot = at;
  return k.waves[at].get();
}

// No voice can point at a free slot, so filling it needs no lock.
int32_t useSlot(WaveSlot& w, size_t slot, int32_t* wave) {
  w.used = true;
  *wave = w.generation << kWaveSlotBits | static_cast<int32_t>(slot);
  return -1;
}

// The budget is charged for the wave at the kit's rate before it is converted: a file at a low
// rate grows by up to 44 times.
int32_t storePcm(const std::string& name, KitPcm& pcm, int32_t* wave) {
  size_t slot = 0;
  WaveSlot* w = freeSlot(&slot);
  if (!w) return fail(name + ": too many waves");
  const int64_t frames =
      pcm.rate == kKitRate ? pcmFrames(pcm) : resampledFrames(pcmFrames(pcm), pcm.rate, kKitRate);
  if (frames > kKitMaxFrames) return fail(name + ": the sound is too long");
  const int64_t bytes = frames * 2 * static_cast<int64_t>(sizeof(int16_t));
  if (!contentReserve(bytes)) return fail(name + ": " + contentBudgetReason());
  if (pcm.rate != kKitRate) {
    KitPcm converted;
    if (!resample(pcm, kKitRate, converted)) {
      contentRelease(bytes);
      return fail(name + ": " + converted.error);
    }
    pcm = std::move(converted);
  }
  w->budgetBytes = bytes;
  w->samples = std::move(pcm.samples);
  w->wave.samples = w->samples.data();
  w->wave.frames.store(static_cast<int64_t>(w->samples.size() / 2));
  return useSlot(*w, slot, wave);
}

// Once no voice plays it.
void releaseWave(WaveSlot& w) {
  if (w.decoder) waveDecoderStop(*w.decoder);
  w.decoder.reset();
  freeSamples(w);
  contentRelease(w.budgetBytes);
  w.budgetBytes = 0;
  w.wave.samples = nullptr;
  w.wave.frames.store(0);
  w.wave.growing.store(0);
  w.used = false;
  w.generation = nextGeneration(w.generation, kWaveGenerations);
}

}  // namespace

int32_t kitStart(int32_t rate, int32_t channels, int32_t buffers, int32_t framesPerBuffer,
                 int32_t device) {
  Kit& k = kit();
  if (k.running) kitStop();
  if (channels != 1 && channels != 2) return fail("the kit plays mono or stereo only");
  if (rate < 8000 || rate > 192000) return fail("unsupported output rate");
  KitDeviceSpec wish;
  wish.rate = rate;
  wish.channels = channels;
  wish.buffers = buffers;
  wish.framesPerBuffer = framesPerBuffer;
  wish.device = device;
  // The callback may run as soon as the device opens: its settings come first.
  k.channels = channels;
  k.rateRatio = static_cast<double>(kKitRate) / rate;
  limiterStart(k.limiter, rate);
  KitDeviceSpec got;
  if (!kitDeviceOpen(wish, mixCallback, &k, &got)) {
    const char* why = kitDeviceLastError();
    return fail(why && *why ? why : "no audio output could be opened");
  }
  k.running = true;
  k.deviceFrames = got.framesPerBuffer;
  k.error.clear();
  return -1;
}

int32_t kitFramesPerBuffer() {
  return kit().running ? kit().deviceFrames : 0;
}

KitLimiterStats kitLimiterStats() {
  return limiterStats(kit().limiter);
}

const char* kitLastError() {
  return kit().error.c_str();
}

void kitStop() {
  Kit& k = kit();
  if (!k.running) return;
  kitDeviceClose();
  k.running = false;
}

void kitExit() {
  Kit& k = kit();
  kitStop();
  for (int32_t i = 0; i < kVoices; ++i) freeVoice(i);
  for (auto& w : k.waves) {
    if (w->used) releaseWave(*w);
  }
}

namespace {

int32_t loadWav(const std::string& name, int32_t* wave) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!readFile(name.c_str(), kWavFileCap, bytes, why)) return fail(name + ": " + why);
  KitPcm pcm;
  if (!decodeWav(bytes.data(), bytes.size(), pcm)) return fail(name + ": " + pcm.error);
  std::vector<uint8_t>().swap(bytes);
  return storePcm(name, pcm, wave);
}

int32_t loadMp3(const std::string& name, int32_t* wave) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!readFile(name.c_str(), kMp3FileCap, bytes, why)) return fail(name + ": " + why);
  Mp3Stream stream;
  if (!mp3Open(stream, std::move(bytes))) return fail(name + ": " + stream.error);
  if (stream.rate != kKitRate || stream.room <= 0) {
    KitPcm pcm;
    if (!mp3DecodeRest(stream, pcm)) return fail(name + ": " + pcm.error);
    stream = Mp3Stream{};
    return storePcm(name, pcm, wave);
  }
  size_t slot = 0;
  WaveSlot* w = freeSlot(&slot);
  if (!w) return fail(name + ": too many waves");
  // The room is reserved whole before decoding starts: all of it counts.
  const int64_t roomBytes = stream.room * 2 * static_cast<int64_t>(sizeof(int16_t));
  if (!contentReserve(roomBytes)) return fail(name + ": " + contentBudgetReason());
  auto decoder = std::make_unique<KitWaveDecoder>();
  if (!waveDecoderStart(*decoder, stream, w->wave, kLeadFrames)) {
    contentRelease(roomBytes);
    return fail(name + ": " + decoder->error);
  }
  w->budgetBytes = roomBytes;
  w->decoder = std::move(decoder);
  return useSlot(*w, slot, wave);
}

}  // namespace

// A failed allocation anywhere in a load is a failed load.
int32_t kitLoadWav(const char* fileName, int32_t* wave) {
  if (!fileName || !wave) return fail("no file or no wave handle given");
  try {
    return loadWav(fileName, wave);
  } catch (const std::bad_alloc&) {
    return fail(std::string(fileName) + ": out of memory");
  }
}

// A track at the kit's rate whose encoder's tag counts its frames is decoded in the background
// into room reserved from that count; any other is decoded (and converted) before this returns.
int32_t kitLoadMp3(const char* fileName, int32_t* wave, const char*) {
  if (!fileName || !wave) return fail("no file or no wave handle given");
  try {
    return loadMp3(fileName, wave);
  } catch (const std::bad_alloc&) {
    return fail(std::string(fileName) + ": out of memory");
  }
}

int32_t kitDestroyWave(int32_t wave) {
  WaveSlot* w = findWave(wave);
  if (!w) return 0;
  {
    DeviceLock lock;
    for (int32_t i = 0; i < kVoices; ++i) {
      if (kit().voices[i].wave == &w->wave) freeVoice(i);
    }
  }
  releaseWave(*w);
  return -1;
}

int64_t kitWaveFrames(int32_t wave) {
  const WaveSlot* w = findWave(wave);
  return w ? w->wave.frames.load() : -1;
}

int32_t kitFinishWave(int32_t wave) {
  WaveSlot* w = findWave(wave);
  if (!w) return 0;
  if (w->decoder) waveDecoderFinish(*w->decoder);
  return -1;
}

int32_t kitPlayWave(int32_t wave, int32_t loops, float speed, float volume, float pan,
                    int32_t* sound) {
  if (sound) *sound = -1;
  WaveSlot* w = findWave(wave);
  if (!w) return 0;
  Kit& k = kit();
  int32_t slot;
  {
    DeviceLock lock;
    slot = claimVoiceFor(w->wave, kVoicePlaying, sound != nullptr);
    if (slot >= 0) {
      KitVoice& v = k.voices[slot];
      v.loopsLeft = loops < 1 ? 0 : loops;
      v.speed = speed;
      v.volume = volume;
      v.pan = pan;
      v.started = ++k.starts;
    }
  }
  if (slot < 0) return fail("every voice is busy");
  if (sound) *sound = voiceHandle(slot);
  return -1;
}

int32_t kitCreateSound(int32_t wave, int32_t* sound) {
  if (!sound) return 0;
  *sound = -1;
  WaveSlot* w = findWave(wave);
  if (!w) return 0;
  int32_t slot;
  {
    DeviceLock lock;
    slot = claimVoiceFor(w->wave, kVoiceIdle, true);
  }
  if (slot < 0) return fail("every voice is busy");
  *sound = voiceHandle(slot);
  return -1;
}

int32_t kitPlaySound(int32_t sound, int32_t loops) {
  DeviceLock lock;
  KitVoice* v = findVoice(sound);
  if (!v) return 0;
  v->state = kVoicePlaying;
  v->position = 0;
  v->loopsLeft = loops < 1 ? 0 : loops;
  v->started = ++kit().starts;
  return -1;
}

int32_t kitSetSoundVolume(int32_t sound, float volume) {
  DeviceLock lock;
  KitVoice* v = findVoice(sound);
  if (!v) return 0;
  v->volume = volume;
  return -1;
}

int32_t kitDestroySound(int32_t sound) {
  DeviceLock lock;
  if (!findVoice(sound)) return 0;
  freeVoice(sound & (kVoices - 1));
  return -1;
}
