// What the translator fuzz targets import into: the driver's own dictionaries and the managers a
// settings instance reports through, with an observer of every change and of upgrades, kept for the
// whole process; the thread's value dictionary is renewed now and then, as values made from names
// accumulate in it.
#pragma once

#include <memory>

#include "../datamodel/datamodeldll/dictionaries/tests/ThreadModelDictionaries.h"
#include "../datamodel/translators/tests/ModelServices.h"
#include "CoreDllPerThreadStorage.h"
#include "IObserver.h"
#include "ValueDictionary.h"

namespace translator_fuzz {

/// How many inputs share one value dictionary.
constexpr unsigned kInputsPerValueDictionary = 256;

class Sink : public IObserver {
 public:
  void ProcessNotification(INotification const&, unsigned int) override {}
};

struct Services {
  // The dictionaries exist before any id is made, as in the data model.
  ThreadModelDictionaries dictionaries;
  Sink sink;
  translator_model::ModelServices model;

  Services() {
    model.ObserveEveryChange(sink);
    model.ObserveUpgrades(sink);
  }
};

/// The process's services for the next input.
inline Services& ServicesForNextInput() {
  static Services* services = new Services();
  static unsigned inputs = 0;
  if (++inputs % kInputsPerValueDictionary == 0)
    CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().SetValueDictionary(std::make_unique<ValueDictionary>());
  return *services;
}

}  // namespace translator_fuzz
