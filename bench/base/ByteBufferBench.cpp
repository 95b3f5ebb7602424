// Benchmarks of the ByteBuffer walkers: reading a run of attribute-like records (a word id, a long
// value and a counted string) from one buffer.
#include <benchmark/benchmark.h>

#include "ByteBuffer.h"

namespace {

ByteBuffer MakeRecords(int count) {
  ByteBuffer records;
  const CXString name(u"MediaType");
  for (int i = 0; i < count; ++i) {
    records.append(ByteBuffer::createFromWordValue(static_cast<WORD>(i)));
    records.append(ByteBuffer::createFromLongValue(i * 7));
    records.append(ByteBuffer::createCountedStringFormatFromString(name));
  }
  return records;
}

void BM_ByteBufferWalkRecords(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ByteBuffer records = MakeRecords(count);
  for (auto _ : state) {
    unsigned char* p = records.getLpbyte();
    unsigned int n = records.getDword();
    long sum = 0;
    while (n > 0) {
      sum += ByteBuffer::WalkBufferToGetWord(p, n);
      sum += ByteBuffer::WalkBufferToGetLong(p, n);
      sum += ByteBuffer::WalkBufferToGetCountedString(p, n).GetLength();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
}
BENCHMARK(BM_ByteBufferWalkRecords)->Arg(64)->Arg(1024);

void BM_ByteBufferHexRoundTrip(benchmark::State& state) {
  ByteBuffer bytes(static_cast<std::size_t>(state.range(0)), 0xA5);
  for (auto _ : state) {
    ByteBuffer back;
    ByteBuffer::ConvertHexBinaryStringToByteBuffer(bytes.getAsHexBinaryString(), back, false);
    benchmark::DoNotOptimize(back.size());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ByteBufferHexRoundTrip)->Arg(256);

}  // namespace
