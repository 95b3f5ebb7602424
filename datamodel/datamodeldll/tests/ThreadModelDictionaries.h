// ThreadModelDictionaries: a scope that gives the calling thread feature, value and capability
// dictionaries built from tables of a test's own vocabulary, for the model's tests and benchmarks.
#pragma once

#include <memory>

#include "CapabilityDictionary.h"
#include "CoreDllPerThreadStorage.h"
#include "FeatureDictionary.h"
#include "ValueDictionary.h"

/// While it lives, the calling thread's storage holds dictionaries built from the tables given;
/// at the end it empties the storage again.
class ThreadModelDictionaries {
 public:
  ThreadModelDictionaries(FeatureDictionaryTables const& features, ValueDictionaryTables const& values,
                          CapabilityDictionaryTables const& capabilities)
      : m_storage(CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject()) {
    m_storage.SetFeatureDictionary(std::make_unique<FeatureDictionary>(features));
    m_storage.SetValueDictionary(std::make_unique<ValueDictionary>(values));
    m_storage.SetCapabilityDictionary(std::make_unique<CapabilityDictionary>(capabilities));
  }
  ~ThreadModelDictionaries() {
    m_storage.SetCapabilityDictionary(nullptr);
    m_storage.SetValueDictionary(nullptr);
    m_storage.SetFeatureDictionary(nullptr);
  }
  ThreadModelDictionaries(ThreadModelDictionaries const&) = delete;
  ThreadModelDictionaries& operator=(ThreadModelDictionaries const&) = delete;

  FeatureDictionary& Features() const { return *m_storage.GetFeatureDictionary(); }
  ValueDictionary& Values() const { return *m_storage.GetValueDictionary(); }
  CapabilityDictionary& Capabilities() const { return *m_storage.GetCapabilityDictionary(); }

 private:
  CoreDllPerThreadStorage& m_storage;
};
