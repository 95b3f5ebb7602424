// The fixture tables of the dictionary tests (tests/dictionaries/fixtures, generated at build
// time like the library's own tables) and a scope that gives the calling thread dictionaries
// built from them.
#pragma once

#include <memory>
#include <ostream>

#include "CapabilityDictionary.h"
#include "CoreDllPerThreadStorage.h"
#include "FeatureDictionary.h"
#include "ValueDictionary.h"
#include "tlmwin/unicode.h"

FeatureDictionaryTables const& FixtureFeatureTables();
ValueDictionaryTables const& FixtureValueTables();
CapabilityDictionaryTables const& FixtureCapabilityTables();

/// While it lives, the calling thread's storage holds dictionaries built from the fixture tables.
class ThreadFixtureDictionaries {
 public:
  ThreadFixtureDictionaries() : m_storage(CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject()) {
    m_storage.SetFeatureDictionary(std::make_unique<FeatureDictionary>(FixtureFeatureTables()));
    m_storage.SetValueDictionary(std::make_unique<ValueDictionary>(FixtureValueTables()));
    m_storage.SetCapabilityDictionary(std::make_unique<CapabilityDictionary>(FixtureCapabilityTables()));
  }
  ~ThreadFixtureDictionaries() {
    m_storage.SetCapabilityDictionary(nullptr);
    m_storage.SetValueDictionary(nullptr);
    m_storage.SetFeatureDictionary(nullptr);
  }
  ThreadFixtureDictionaries(ThreadFixtureDictionaries const&) = delete;
  ThreadFixtureDictionaries& operator=(ThreadFixtureDictionaries const&) = delete;

  FeatureDictionary& Features() const { return *m_storage.GetFeatureDictionary(); }
  ValueDictionary& Values() const { return *m_storage.GetValueDictionary(); }
  CapabilityDictionary& Capabilities() const { return *m_storage.GetCapabilityDictionary(); }

 private:
  CoreDllPerThreadStorage& m_storage;
};

/// Feature and value enums from plain numbers.
inline DataModelIds::tagFeatureEnum F(long n) { return static_cast<DataModelIds::tagFeatureEnum>(n); }
inline DataModelIds::tagValueEnum V(long n) { return static_cast<DataModelIds::tagValueEnum>(n); }

/// Test failures show texts as UTF-8.
inline void PrintTo(CXString const& text, std::ostream* out) {
  *out << '"' << tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength())) << '"';
}
