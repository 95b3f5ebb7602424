// CRC-32 throughput of Crc32::GetCrc against zlib's crc32 on the same buffers (pairs
// BM_Crc32_<size> / BM_ZlibCrc32_<size>); the program links ZLIB::ZLIB for the peer.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Crc32.h"

namespace {

// One megabyte of random bytes; every size reads its first bytes.
std::vector<unsigned char> const& Buffer() {
  static std::vector<unsigned char> const bytes = [] {
    std::vector<unsigned char> b(1 << 20);
    std::mt19937 random(42);
    for (auto& x : b) x = static_cast<unsigned char>(random());
    return b;
  }();
  return bytes;
}

void Ours(benchmark::State& state, std::size_t size) {
  auto const& bytes = Buffer();
  for (auto _ : state) benchmark::DoNotOptimize(Crc32::GetCrc(bytes.data(), static_cast<std::uint32_t>(size)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

void Zlib(benchmark::State& state, std::size_t size) {
  auto const& bytes = Buffer();
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0L, bytes.data(), static_cast<uInt>(size)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

void BM_Crc32_64(benchmark::State& state) { Ours(state, 64); }
void BM_ZlibCrc32_64(benchmark::State& state) { Zlib(state, 64); }
void BM_Crc32_4K(benchmark::State& state) { Ours(state, 4096); }
void BM_ZlibCrc32_4K(benchmark::State& state) { Zlib(state, 4096); }
void BM_Crc32_1M(benchmark::State& state) { Ours(state, 1 << 20); }
void BM_ZlibCrc32_1M(benchmark::State& state) { Zlib(state, 1 << 20); }

}  // namespace

BENCHMARK(BM_Crc32_64);
BENCHMARK(BM_ZlibCrc32_64);
BENCHMARK(BM_Crc32_4K);
BENCHMARK(BM_ZlibCrc32_4K);
BENCHMARK(BM_Crc32_1M);
BENCHMARK(BM_ZlibCrc32_1M);
