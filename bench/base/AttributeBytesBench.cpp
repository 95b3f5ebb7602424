// Benchmarks of the attribute-bytes encoding: writing and reading a raw list of 2,000 settings of
// mixed types, beside a memcpy of the same number of bytes (BM_AbEncode and BM_AbDecode against
// BM_Memcpy give the cost of the encoding as a ratio).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "AttributeBytesListValue.h"
#include "AttributeBytesRawList.h"

namespace {

constexpr int kSettings = 2000;

// Settings as a driver keeps them: options, numbers, texts, flags, dimensions and small lists.
std::vector<AttributeBytes> MakeSettings() {
  std::vector<AttributeBytes> settings;
  settings.reserve(kSettings);
  AttributeBytesRawList paper;
  paper.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(172),
                                         AttributeBytesDimensionValue(Dimension(Number(210.0), Dimension::MMs))));
  paper.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(173),
                                         AttributeBytesDimensionValue(Dimension(Number(297.0), Dimension::MMs))));
  for (int i = 0; i < kSettings; ++i) {
    const AttributeBytesFeatureId id(i);
    switch (i % 6) {
      case 0: settings.emplace_back(id, AttributeBytesOptionValue(AttributeBytesValueId(5000 + i))); break;
      case 1: settings.emplace_back(id, AttributeBytesIntegerValue(i * 3)); break;
      case 2: settings.emplace_back(AttributeBytesNewFeatureId(u"CustomSetting"), AttributeBytesStringValue(u"Letterhead")); break;
      case 3: settings.emplace_back(id, AttributeBytesBooleanValue(i % 2 == 0)); break;
      case 4: settings.emplace_back(id, AttributeBytesResolutionValue(600, 600, 1)); break;
      default: settings.emplace_back(id, AttributeBytesListValue(0, paper)); break;
    }
  }
  return settings;
}

ByteBuffer Encode(std::vector<AttributeBytes> const& settings) {
  AttributeBytesRawList list;
  for (auto const& setting : settings) list.AddAttributeBytes(setting);
  return list.GetAttributeBytesRawListState();
}

void BM_AbEncode(benchmark::State& state) {
  const std::vector<AttributeBytes> settings = MakeSettings();
  std::size_t bytes = 0;
  for (auto _ : state) {
    ByteBuffer encoded = Encode(settings);
    bytes = encoded.size();
    benchmark::DoNotOptimize(encoded.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_AbEncode);

void BM_AbDecode(benchmark::State& state) {
  const ByteBuffer encoded = Encode(MakeSettings());
  for (auto _ : state) {
    AttributeBytesRawList list(encoded);
    AttributeBytesRawListIterator iterator = list.GetRawListIterator();
    int count = 0;
    while (list.IsValidRawListIterator(iterator)) {
      AttributeBytesSharedPtr record = list.GetNextAttributeBytesFromRawListIterator(iterator);
      benchmark::DoNotOptimize(record.Get());
      ++count;
    }
    if (count != kSettings) state.SkipWithError("wrong number of records");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoded.size()));
}
BENCHMARK(BM_AbDecode);

void BM_Memcpy(benchmark::State& state) {
  const ByteBuffer encoded = Encode(MakeSettings());
  std::vector<unsigned char> target(encoded.size());
  for (auto _ : state) {
    std::memcpy(target.data(), encoded.data(), encoded.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoded.size()));
}
BENCHMARK(BM_Memcpy);

}  // namespace
