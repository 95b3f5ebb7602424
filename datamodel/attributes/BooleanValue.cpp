// BooleanValue: reading a truth value from text.
#include "BooleanValue.h"

namespace {

constexpr WCHAR const* kTrueTexts[] = {u"true", u"TRUE", u"1", u"yes"};

}  // namespace

BooleanValue::BooleanValue(CXString const& text) : TypedAttributeValue(true) {
  for (WCHAR const* candidate : kTrueTexts) {
    if (text.Compare(candidate) == 0) m_bValue = true;
  }
}
