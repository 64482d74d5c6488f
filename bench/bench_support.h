#pragma once
// What the benchmarks share: a count of every allocation the program makes, and the floor of a
// frame, a plain copy of the bytes a frame must touch, so that every figure reads as a ratio.
//
// Include it in exactly one file of a benchmark program: it replaces operator new.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/playfield_size.h"

namespace bench {
inline std::atomic<int64_t> allocations{0};
}  // namespace bench

// Out of line, or GCC sees free() meet operator new.
[[gnu::noinline]] void* operator new(size_t size) {
  ++bench::allocations;
  void* p = std::malloc(size ? size : 1);
  if (!p) std::abort();
  return p;
}
[[gnu::noinline]] void* operator new[](size_t size) {
  ++bench::allocations;
  void* p = std::malloc(size ? size : 1);
  if (!p) std::abort();
  return p;
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, size_t) noexcept {
  std::free(p);
}

namespace bench {

// Reports the allocations made since `before`, per iteration.
inline void reportAllocations(benchmark::State& state, int64_t before) {
  state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(allocations - before),
                                                     benchmark::Counter::kAvgIterations);
}

// The buffers one frame touches: the three playfield layers, the doubled picture, the particle
// canvas and its heat grid (240 x 300 each), all 32-bit.
struct FrameBytes {
  static constexpr size_t kLayer = size_t{kPlayfieldWidth} * kPlayfieldHeight * 4;
  static constexpr size_t kDoubled = 4 * kLayer;
  static constexpr size_t kParticles = 240 * 300 * 4;
  static constexpr size_t kTotal = 3 * kLayer + kDoubled + 2 * kParticles;
  std::vector<uint8_t> from = std::vector<uint8_t>(kTotal, 1);
  std::vector<uint8_t> to = std::vector<uint8_t>(kTotal, 2);
};

// The floor: every byte of those buffers read once and written once, buffer by buffer.
inline void BM_FrameFloor(benchmark::State& state) {
  FrameBytes bytes;
  const size_t sizes[] = {FrameBytes::kLayer,   FrameBytes::kLayer,     FrameBytes::kLayer,
                          FrameBytes::kDoubled, FrameBytes::kParticles, FrameBytes::kParticles};
  for (auto _ : state) {
    size_t at = 0;
    for (size_t size : sizes) {
      std::memcpy(bytes.to.data() + at, bytes.from.data() + at, size);
      at += size;
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(FrameBytes::kTotal));
}

}  // namespace bench
