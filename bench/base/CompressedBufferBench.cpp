// Storing and reading back 64 KB of state data through CabCompressedBuffer against zlib's
// compress/uncompress of the same bytes (pairs BM_CabStore / BM_ZlibCompress, BM_CabRead / BM_ZlibUncompress).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>

#include "CabCompressedBuffer.h"

namespace {

constexpr std::size_t kStateSize = 64 * 1024;

// State-like bytes: repeated settings records with varying values.
ByteBuffer const& StateData() {
  static ByteBuffer const bytes = [] {
    ByteBuffer b(kStateSize, 0);
    std::mt19937 random(7);
    for (std::size_t i = 0; i < b.size(); ++i) {
      b[i] = i % 16 < 12 ? static_cast<unsigned char>("ABNSfeature=val;"[i % 16]) : static_cast<unsigned char>(random() % 8);
    }
    return b;
  }();
  return bytes;
}

void BM_CabStore(benchmark::State& state) {
  for (auto _ : state) {
    CabCompressedBuffer buffer;
    buffer.Store(StateData());
    benchmark::DoNotOptimize(buffer.GetCompressedBufferStateSize());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kStateSize));
}
BENCHMARK(BM_CabStore);

void BM_ZlibCompress(benchmark::State& state) {
  ByteBuffer out(compressBound(kStateSize), 0);
  for (auto _ : state) {
    uLongf length = static_cast<uLongf>(out.size());
    compress(out.data(), &length, StateData().data(), static_cast<uLong>(kStateSize));
    benchmark::DoNotOptimize(length);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kStateSize));
}
BENCHMARK(BM_ZlibCompress);

void BM_CabRead(benchmark::State& state) {
  CabCompressedBuffer buffer;
  buffer.Store(StateData());
  ByteBuffer serialised = buffer.GetCompressedBufferState();
  for (auto _ : state) {
    ByteBuffer data = serialised;
    CabCompressedBuffer::TryToUncompressStateData(data);
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kStateSize));
}
BENCHMARK(BM_CabRead);

void BM_ZlibUncompress(benchmark::State& state) {
  ByteBuffer packed(compressBound(kStateSize), 0);
  uLongf packedLength = static_cast<uLongf>(packed.size());
  compress(packed.data(), &packedLength, StateData().data(), static_cast<uLong>(kStateSize));
  ByteBuffer out(kStateSize, 0);
  for (auto _ : state) {
    uLongf length = static_cast<uLongf>(out.size());
    uncompress(out.data(), &length, packed.data(), packedLength);
    benchmark::DoNotOptimize(length);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kStateSize));
}
BENCHMARK(BM_ZlibUncompress);

}  // namespace
