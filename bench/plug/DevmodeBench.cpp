// The private DEVMODE on the DEVMODE path: the merge request over a valid part against a plain
// copy of the DEVMODE and zlib's crc32 over its part; the property bag from the thread's cache
// against a parse of a part the cache has never seen.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "XDevmode.h"

namespace {

constexpr std::size_t kPart = XDevmode::kOemDevmodeSize;
constexpr WORD kBasePart = 120;

/// A DEVMODE with a part holding the properties a sample model's DEVMODE holds (settings state,
/// user name, paper snapshot, ICM method); `salt` makes its CRC differ.
std::vector<unsigned char> MakeDevmode(DWORD salt) {
  std::vector<unsigned char> bytes(sizeof(DEVMODEW) + kBasePart + kPart, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = static_cast<WORD>(kBasePart + kPart);
  std::memcpy(bytes.data() + sizeof(DEVMODEW) + 114, &kBasePart, 2);
  XDevmode::ClearOemDevmode(bytes.data() + sizeof(DEVMODEW) + kBasePart);
  XDevmode x(dm);
  x.SetPropertyBagValue(XDevmode::kPropertyAttributeState, ByteBuffer(1200, 0x5A));
  x.SetStringPropertyValue(XDevmode::kPropertyUserName, u"benchmark user");
  x.SetPropertyBagValue(XDevmode::kPropertyPaperSizeSnapshot, ByteBuffer(20, 1));
  x.SetPropertyBagValue(XDevmode::kPropertyIcmMethod, ByteBuffer::createFromLongValue(static_cast<LONG>(salt)));
  x.WritePropertyBag();
  return bytes;
}

unsigned char* PartOf(std::vector<unsigned char>& devmode) { return devmode.data() + sizeof(DEVMODEW) + kBasePart; }

void BM_DevmodeMerge(benchmark::State& state) {
  std::vector<unsigned char> in = MakeDevmode(1), out(in.size(), 0);
  OEMDMPARAM param{};
  param.pPublicDMIn = reinterpret_cast<DEVMODEW*>(in.data());
  param.pPublicDMOut = reinterpret_cast<DEVMODEW*>(out.data());
  param.pOEMDMIn = PartOf(in);
  param.pOEMDMOut = PartOf(out);
  param.cbBufSize = kPart;
  for (auto _ : state) {
    XDevmode::ConvertOrMergeOemDevmode(OEMDM_MERGE, &param);
    XDevmode x;
    x.AttachDevmode(reinterpret_cast<DEVMODEW*>(in.data()));
    benchmark::DoNotOptimize(x.LoadPropertyBag());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DevmodeMerge);

void BM_PeerDevmodeCopyAndZlibCrc(benchmark::State& state) {
  std::vector<unsigned char> in = MakeDevmode(1), out(in.size(), 0);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::DoNotOptimize(crc32(0, PartOf(in) + 60, static_cast<uInt>(kPart - 60)));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PeerDevmodeCopyAndZlibCrc);

void BM_LoadPropertyBagCached(benchmark::State& state) {
  std::vector<unsigned char> devmode = MakeDevmode(2);
  for (auto _ : state) {
    XDevmode x;
    x.AttachDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()));
    benchmark::DoNotOptimize(x.LoadPropertyBag());
  }
}
BENCHMARK(BM_LoadPropertyBagCached);

void BM_LoadPropertyBagUncached(benchmark::State& state) {
  constexpr std::size_t kBatch = 256;
  std::vector<std::vector<unsigned char>> batch;
  std::size_t next = kBatch;
  DWORD salt = 1000;
  for (auto _ : state) {
    if (next == kBatch) {
      state.PauseTiming();
      batch.clear();
      for (std::size_t i = 0; i < kBatch; ++i) batch.push_back(MakeDevmode(++salt));
      next = 0;
      state.ResumeTiming();
    }
    XDevmode x;
    x.AttachDevmode(reinterpret_cast<DEVMODEW*>(batch[next++].data()));
    benchmark::DoNotOptimize(x.LoadPropertyBag());
  }
}
BENCHMARK(BM_LoadPropertyBagUncached);

}  // namespace
