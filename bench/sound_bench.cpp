// What loading music costs (what the game waits for, and what the decoder's thread does after
// that) and what one mixed block costs, and that mixing never allocates.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "bench_support.h"
#include "sound/kit.h"
#include "sound/limiter.h"
#include "sound/mixer.h"
#include "sound/mp3.h"
#include "sound/resample.h"
#include "sound/wave_decoder.h"

namespace {

// A 60 s, 44.1 kHz stereo track at 160 kbps, made once with sox and lame: pink noise under a
// chord, which costs the decoder more than a plain tone would.
struct TrackFile {
  std::string path;
  TrackFile() {
    const std::string file = "/tmp/maruk_bench_track_" + std::to_string(getpid()) + ".mp3";
    const std::string command =
        "sox -q -n -r 44100 -c 2 -b 16 -t wav - synth 60 pinknoise synth 60 sine mix 220 "
        "synth 60 sine mix 330 gain -12 | lame --quiet -b 160 - " +
        file;
    if (std::system(command.c_str()) == 0) path = file;
  }
  ~TrackFile() {
    if (!path.empty()) std::remove(path.c_str());
  }
};

const std::string& trackFile() {
  static const TrackFile track;
  return track.path;
}

std::vector<uint8_t> trackBytes() {
  std::ifstream in(trackFile(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_DecodeMp3Track60s(benchmark::State& state) {
  const std::vector<uint8_t> bytes = trackBytes();
  if (bytes.empty()) {
    state.SkipWithError("could not make the track with sox and lame");
    return;
  }
  for (auto _ : state) {
    KitPcm pcm;
    benchmark::DoNotOptimize(decodeMp3(bytes.data(), bytes.size(), pcm));
    if (pcmFrames(pcm) != 60 * 44100) state.SkipWithError("wrong length");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeMp3Track60s)->Unit(benchmark::kMillisecond);

// What the game waits for when it loads the track: the file, its first frames and the wave.
void BM_LoadMp3Track60s(benchmark::State& state) {
  if (trackFile().empty()) {
    state.SkipWithError("could not make the track with sox and lame");
    return;
  }
  for (auto _ : state) {
    int32_t wave = -1;
    if (!kitLoadMp3(trackFile().c_str(), &wave, "")) state.SkipWithError(kitLastError());
    state.PauseTiming();
    kitDestroyWave(wave);
    state.ResumeTiming();
  }
  kitExit();
}
BENCHMARK(BM_LoadMp3Track60s)->Unit(benchmark::kMillisecond);

// What the background decoder reports, on its own thread, of one load at a time.
struct DecodeLog {
  using Clock = std::chrono::steady_clock;
  static constexpr int32_t kMost = 1 << 14;
  static inline std::atomic<int32_t> count = 0;
  static inline Clock::time_point when[kMost];
  static inline int64_t frames[kMost];

  static void hook(int64_t playable, const std::atomic<bool>&) {
    const int32_t i = count;
    if (i >= kMost) return;
    when[i] = Clock::now();
    frames[i] = playable;
    count = i + 1;
  }
};

// The music the game ships, loaded as the game loads it. The benchmark's time is the wait for
// kitLoadMp3 to return; "whole ms" is from its start until the last frame is decoded; "lead ms"
// is the least, over the decoding, of how far the decoded sound reaches beyond what a voice
// started at the return has played by then (it plays in real time); "x realtime" is the
// decoder's pace over the whole track.
void BM_LoadShippedTrack(benchmark::State& state, const char* name) {
  const std::string file = std::string(MARUK_SOURCE_DIR) + "/assets/Sound/" + name;
  using Clock = DecodeLog::Clock;
  setKitDecodeHook(DecodeLog::hook);
  double whole = 0, lead = 1e9, pace = 0;
  for (auto _ : state) {
    DecodeLog::count = 0;
    const Clock::time_point start = Clock::now();
    int32_t wave = -1;
    if (!kitLoadMp3(file.c_str(), &wave, "")) {
      state.SkipWithError(kitLastError());
      break;
    }
    const Clock::time_point returned = Clock::now();
    const int64_t atReturn = kitWaveFrames(wave);
    kitFinishWave(wave);
    const Clock::time_point done = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(returned - start).count());
    whole += std::chrono::duration<double>(done - start).count();
    const int64_t frames = kitWaveFrames(wave);
    pace +=
        static_cast<double>(frames) / 44100.0 / std::chrono::duration<double>(done - start).count();
    double least = static_cast<double>(atReturn) / 44100.0;
    for (int32_t i = 0; i < DecodeLog::count && DecodeLog::frames[i] < frames; ++i) {
      const double played = std::chrono::duration<double>(DecodeLog::when[i] - returned).count();
      least = std::min(least, static_cast<double>(DecodeLog::frames[i]) / 44100.0 - played);
    }
    lead = std::min(lead, least);
    kitDestroyWave(wave);
  }
  setKitDecodeHook(nullptr);
  kitExit();
  const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["whole ms"] = whole / n * 1000.0;
  state.counters["lead ms"] = lead * 1000.0;
  state.counters["x realtime"] = pace / n;
}
// Each load is timed for about a millisecond but decodes for far longer: a fixed count of them.
BENCHMARK_CAPTURE(BM_LoadShippedTrack, menu, "track04_iter3.mp3")
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadShippedTrack, level, "track01_iter1.mp3")
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

void BM_Resample22050To44100For10s(benchmark::State& state) {
  KitPcm in;
  in.rate = 22050;
  in.samples.resize(22050 * 10 * 2);
  for (size_t i = 0; i < in.samples.size(); ++i) {
    in.samples[i] = static_cast<int16_t>((i * 7919) % 20000 - 10000);
  }
  for (auto _ : state) {
    KitPcm out;
    benchmark::DoNotOptimize(resample(in, 44100, out));
  }
}
BENCHMARK(BM_Resample22050To44100For10s)->Unit(benchmark::kMillisecond);

// One device block with every voice busy, some off unit speed: the audio callback's work.
void BM_MixBlock(benchmark::State& state) {
  const int32_t frames = static_cast<int32_t>(state.range(0));
  std::vector<int16_t> samples(44100 * 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i % 3000);
  KitWave wave{samples.data(), 44100};
  std::vector<KitVoice> voices(64);
  for (size_t i = 0; i < voices.size(); ++i) {
    voices[i].state = kVoicePlaying;
    voices[i].wave = &wave;
    voices[i].volume = 0.02f;
    voices[i].speed = i % 4 == 0 ? 1.5f : 1.0f;
  }
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  const int64_t before = bench::allocations;
  for (auto _ : state) {
    mixBlock(voices.data(), 64, out.data(), frames, 2, 1.0);
    benchmark::ClobberMemory();
  }
  bench::reportAllocations(state, before);
  state.counters["x realtime"] = benchmark::Counter(
      static_cast<double>(frames) / 44100.0 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixBlock)->Arg(512)->Arg(2048);

// The limiter after the mix, on a block of 2048 frames: a quiet one that passes through and a
// loud one (eight full-scale sines) that it brings down. Its share of the callback's work is
// this over BM_MixBlock/2048.
void BM_LimitBlock(benchmark::State& state) {
  const bool loud = state.range(0) != 0;
  constexpr int32_t kFrames = 2048;
  std::vector<float> source(kFrames * 2);
  for (int32_t f = 0; f < kFrames; ++f) {
    double sum = 0;
    for (int32_t h = 1; h <= 8; ++h)
      sum += std::sin(2.0 * std::numbers::pi * 110.0 * h * f / 44100);
    source[f * 2] = source[f * 2 + 1] = static_cast<float>(loud ? sum : sum * 0.1);
  }
  KitLimiter limiter;
  limiterStart(limiter, 44100);
  std::vector<float> out(source.size());
  const int64_t before = bench::allocations;
  for (auto _ : state) {
    std::copy(source.begin(), source.end(), out.begin());
    limitBlock(limiter, out.data(), kFrames, 2);
    benchmark::ClobberMemory();
  }
  bench::reportAllocations(state, before);
  state.counters["x realtime"] = benchmark::Counter(
      static_cast<double>(kFrames) / 44100.0 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LimitBlock)->ArgName("loud")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
