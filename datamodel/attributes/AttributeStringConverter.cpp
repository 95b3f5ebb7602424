// AttributeStringConverter: the attribute-string grammar: segments separated by "/", each a
// feature name of the calling thread's dictionary or a decimal item index.
#include "AttributeStringConverter.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ListOfValuesItemId.h"

namespace {

constexpr WCHAR kSeparator = u'/';
constexpr WCHAR const* kHelperSuffix = u"helper";

/// The index an all-digit segment names; none for any other character, an empty segment, or a
/// number beyond the largest item index.
std::optional<std::uint32_t> ParseIndex(CXString const& segment) {
  if (segment.GetLength() == 0) return std::nullopt;
  std::uint64_t index = 0;
  for (int i = 0; i < segment.GetLength(); ++i) {
    const WCHAR c = segment[i];
    if (c < u'0' || c > u'9') return std::nullopt;
    index = index * 10 + static_cast<std::uint64_t>(c - u'0');
    if (index > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(index);
}

}  // namespace

bool AttributeStringConverter::IsHelperAttribute(CXString text) const {
  const int dot = text.ReverseFind(u'.');
  if (dot <= 0) return false;
  return text.Mid(dot + 1).Compare(kHelperSuffix) == 0;
}

bool AttributeStringConverter::CreateFeatureIdWithContextFromAttributeString(CXString const& text,
                                                                            FeatureIdWithContext& path) const {
  path.Clear();
  int start = 0;
  while (true) {
    const int slash = text.Find(kSeparator, start);
    const int end = slash < 0 ? text.GetLength() : slash;
    CXString segment = text.Mid(start, end - start);
    if (segment.GetLength() > 0 && FeatureId::DoesFeatureIdExist(segment)) {
      path.PushSetting(FeatureId(segment));
    } else if (std::optional<std::uint32_t> index = ParseIndex(segment)) {
      path.PushListOfValuesItemId(ListOfValuesItemId(*index));
    } else {
      path.Clear();
      return false;
    }
    if (slash < 0) return true;
    start = slash + 1;
  }
}

CXString AttributeStringConverter::ExpandAliases(CXString text) const { return text; }
