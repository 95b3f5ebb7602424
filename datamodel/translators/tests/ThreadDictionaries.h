// ThreadDictionaries: a scope that gives the calling thread its own feature, value and capability
// dictionaries, for the translator tests, benchmarks and fuzz targets.
#pragma once

#include <memory>

#include "CapabilityDictionary.h"
#include "CoreDllPerThreadStorage.h"
#include "FeatureDictionary.h"
#include "ValueDictionary.h"

/// While it lives, the calling thread's storage holds fresh dictionaries of the tables given, or
/// of the driver's own tables where none is given, so that values and features made at run time
/// stay within the scope.
class ThreadDictionaries {
 public:
  explicit ThreadDictionaries(FeatureDictionaryTables const* features = nullptr,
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
  ~ThreadDictionaries() {
    m_storage.SetCapabilityDictionary(nullptr);
    m_storage.SetValueDictionary(nullptr);
    m_storage.SetFeatureDictionary(nullptr);
  }
  ThreadDictionaries(ThreadDictionaries const&) = delete;
  ThreadDictionaries& operator=(ThreadDictionaries const&) = delete;

 private:
  CoreDllPerThreadStorage& m_storage;
};
