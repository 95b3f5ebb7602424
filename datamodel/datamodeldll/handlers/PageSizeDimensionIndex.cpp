// PageSizeDimensionIndex: the dimension key of a paper size.
#include "PageSizeDimensionIndex.h"

#include <cstdint>
#include <utility>

#include "TalmoUtilities.h"

namespace {

// Sides are rounded to whole millimetres, a half and more upward.
constexpr double kRoundingThreshold = 0.499999;

}  // namespace

int PageSizeDimensionIndex::CreateUniqueIdFromWidthAndLength(Dimension const& width, Dimension const& length) const {
  Dimension shortSide = width;
  Dimension longSide = length;
  if (longSide < shortSide) std::swap(shortSide, longSide);
  auto millimetres = [](Dimension const& side) {
    return static_cast<std::int64_t>(side.GetDoubleValue(Dimension::MMs, 0, kRoundingThreshold));
  };
  std::uint32_t word = (static_cast<std::uint32_t>(millimetres(longSide)) & 0xFFFFu) << 16 |
                       (static_cast<std::uint32_t>(millimetres(shortSide)) & 0xFFFFu);
  return static_cast<int>(static_cast<std::int32_t>(word + 0x10000u));
}

int PageSizeDimensionIndex::GetKeyFromEntry(PageSizeDictionaryEntry const& entry, unsigned int, bool& moreKeys) const {
  moreKeys = false;
  return CreateUniqueIdFromWidthAndLength(entry.GetWidth(), entry.GetLength());
}

CXString PageSizeDimensionIndex::GetKeyNameForDebugDisplay(int const& key) const {
  return TalmoUtilities::formatString(u"%ld", static_cast<LONG>(key));
}
