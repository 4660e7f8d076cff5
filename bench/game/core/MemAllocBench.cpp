// MemAlloc and MemFree over the game heaps with a realistic mix: 1,000 frames of 32 bytes
// to 64 KiB (log-uniform sizes, automatic heap choice), as a scene or room load makes them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "game/core/GameMemory.h"
#include "rigs/GameHeaps.h"

namespace {

constexpr int kFrames = 1000;

// The game heaps laid out afresh, whatever an earlier benchmark left in them.
void EnsureHeaps() {
  if (!rigs::StartGameHeaps()) std::abort();
}

std::vector<unsigned> MixedSizes(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> exponent(5.0, 16.0);  // 32 B .. 64 KiB
  std::vector<unsigned> sizes(kFrames);
  for (unsigned& size : sizes) size = static_cast<unsigned>(std::pow(2.0, exponent(random)));
  return sizes;
}

// Allocate all, then free all in allocation order.
void BM_MemAllocThenFree(benchmark::State& state) {
  EnsureHeaps();
  const std::vector<unsigned> sizes = MixedSizes(1);
  std::vector<CHeapFrame> frames(kFrames);
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) benchmark::DoNotOptimize(MemAlloc(&frames[i], sizes[i], -1));
    for (CHeapFrame& frame : frames) MemFree(&frame);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_MemAllocThenFree)->Unit(benchmark::kMicrosecond);

// A steady state with holes: 1,000 live frames, each step frees one at random and
// allocates a new size into the first fit.
void BM_MemAllocChurn(benchmark::State& state) {
  EnsureHeaps();
  const std::vector<unsigned> sizes = MixedSizes(2);
  std::vector<CHeapFrame> frames(kFrames);
  for (int i = 0; i < kFrames; ++i) MemAlloc(&frames[i], sizes[i], -1);
  std::mt19937 random(3);
  std::uniform_int_distribution<int> pick(0, kFrames - 1);
  size_t step = 0;
  int64_t refused = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      CHeapFrame& frame = frames[pick(random)];
      MemFree(&frame);
      void* block = MemAlloc(&frame, sizes[step++ % kFrames], -1);
      refused += block == nullptr;
      benchmark::DoNotOptimize(block);
    }
  }
  for (CHeapFrame& frame : frames) MemFree(&frame);
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.counters["refused"] = static_cast<double>(refused);
}
BENCHMARK(BM_MemAllocChurn)->Unit(benchmark::kMicrosecond);

}  // namespace
