// ThreadModelDictionaries: a scope that gives the calling thread feature, value and capability
// dictionaries built from tables of a test's own vocabulary or from the driver's own tables, for
// the model's tests, benchmarks and fuzz targets.
#pragma once

#include <memory>

#include "CapabilityDictionary.h"
#include "CoreDllPerThreadStorage.h"
#include "FeatureDictionary.h"
#include "ValueDictionary.h"

/// While it lives, the calling thread's storage holds fresh dictionaries built from the tables
/// given, or from the driver's own tables where none is given, so that features and values made at
/// run time stay within the scope; at the end it empties the storage again.
class ThreadModelDictionaries {
 public:
  ThreadModelDictionaries(FeatureDictionaryTables const& features, ValueDictionaryTables const& values,
                          CapabilityDictionaryTables const& capabilities)
      : ThreadModelDictionaries(&features, &values, &capabilities) {}
  explicit ThreadModelDictionaries(FeatureDictionaryTables const* features = nullptr,
                                   ValueDictionaryTables const* values = nullptr,
                                   CapabilityDictionaryTables const* capabilities = nullptr)
      : m_storage(CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject()) {
    m_storage.SetFeatureDictionary(features ? std::make_unique<FeatureDictionary>(*features)
                                            : std::make_unique<FeatureDictionary>());
    m_storage.SetValueDictionary(values ? std::make_unique<ValueDictionary>(*values)
                                        : std::make_unique<ValueDictionary>());
    m_storage.SetCapabilityDictionary(capabilities ? std::make_unique<CapabilityDictionary>(*capabilities)
                                                   : std::make_unique<CapabilityDictionary>());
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
