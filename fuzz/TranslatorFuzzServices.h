// What the translator fuzz targets import into: the driver's own dictionaries, the managers a
// settings instance reports through, with an observer of every change and of upgrades, and the
// filter of every feature, made once for the whole process; each input gets a fresh settings
// tree. The thread's value dictionary is renewed when the values imports made from names fill
// half its room.
#pragma once

#include <memory>

#include "../datamodel/datamodeldll/dictionaries/tests/ThreadModelDictionaries.h"
#include "../datamodel/translators/tests/ModelServices.h"
#include "AttributeFilter.h"
#include "CoreDllPerThreadStorage.h"
#include "IObserver.h"
#include "ValueDictionary.h"

namespace translator_fuzz {

class Sink : public IObserver {
 public:
  void ProcessNotification(INotification const&, unsigned int) override {}
};

struct Services {
  // The dictionaries exist before any id is made, as in the data model.
  ThreadModelDictionaries dictionaries;
  Sink sink;
  translator_model::ModelServices model;
  std::unique_ptr<AttributeFilter> allFeatures;

  Services() : allFeatures(model.Filter(DataModelIds::FPE_ALL_FEATURES)) {
    model.ObserveEveryChange(sink);
    model.ObserveUpgrades(sink);
  }

  /// The filter of every feature, for one translator.
  std::unique_ptr<AttributeFilter> AllFeatures() const { return allFeatures->Clone(); }
};

/// The process's services for the next input.
inline Services& ServicesForNextInput() {
  static Services* services = new Services();
  CoreDllPerThreadStorage& storage = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
  ValueDictionary const* values = storage.GetValueDictionary();
  if (values && values->GetNumberOfRunTimeValues() > ValueDictionary::kMaxRunTimeValues / 2)
    storage.SetValueDictionary(std::make_unique<ValueDictionary>());
  return *services;
}

}  // namespace translator_fuzz
