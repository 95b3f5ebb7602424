// The fixture tables of the dictionary tests (dictionaries/tests/fixtures, generated at build
// time like the library's own tables) and a scope that gives the calling thread dictionaries
// built from them.
#pragma once

#include <ostream>

#include "ThreadModelDictionaries.h"
#include "tlmwin/unicode.h"

FeatureDictionaryTables const& FixtureFeatureTables();
ValueDictionaryTables const& FixtureValueTables();
CapabilityDictionaryTables const& FixtureCapabilityTables();

/// While it lives, the calling thread's storage holds dictionaries built from the fixture tables.
class ThreadFixtureDictionaries : public ThreadModelDictionaries {
 public:
  ThreadFixtureDictionaries()
      : ThreadModelDictionaries(FixtureFeatureTables(), FixtureValueTables(), FixtureCapabilityTables()) {}
};

/// Feature and value enums from plain numbers.
inline DataModelIds::tagFeatureEnum F(long n) { return static_cast<DataModelIds::tagFeatureEnum>(n); }
inline DataModelIds::tagValueEnum V(long n) { return static_cast<DataModelIds::tagValueEnum>(n); }

/// Test failures show texts as UTF-8.
inline void PrintTo(CXString const& text, std::ostream* out) {
  *out << '"' << tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength())) << '"';
}
