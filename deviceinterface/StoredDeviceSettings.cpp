// StoredDeviceSettings: the printer's stored device settings into and out of a data model.
#include "StoredDeviceSettings.h"

#include <memory>

#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesListTranslator.h"
#include "AttributeBytesRawList.h"
#include "DeviceSettingsManager.h"
#include "FeatureServices.h"
#include "Printer.h"
#include "SavedStateSecrets.h"
#include "TalmoException.h"
#include "XMutex.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"

namespace {

// `raw` without the secrets (the passcodes, the SNMP community names): the stored device settings
// are the printer's, shared by its users, and hold no secret of a model; the device interface
// reads the communities a user stored from storage itself.
AttributeBytesIndexedList WithoutSecrets(AttributeBytesRawList const& raw) {
  AttributeBytesIndexedList list;
  list.ImportFromRawList(raw);
  for (LONG feature : SavedStateSecrets::SecretFeatures()) list.DeleteAttributesBytes(AttributeBytesFeatureId(feature));
  return list;
}

// Each setting of `from` into `into`, in place of the one `into` holds for it.
void Overlay(AttributeBytesIndexedList const& from, AttributeBytesIndexedList& into) {
  for (AttributeBytesIndexedListIterator at = from.GetIndexedListIterator(); from.IsValidIndexedListIterator(at);) {
    AttributeBytes const record = from.GetNextAttributeBytesFromIndexedListIterator(at);
    into.DeleteAttributesBytes(record.GetAttributeBytesId());
    into.AddAttributeBytes(record);
  }
}

// Held by one writer of stored device settings at a time, in every process: a write reads the
// stored settings, changes them and writes them back whole.
constexpr WCHAR kWriteLockName[] = u"TlmStoredDeviceSettings";

std::unique_ptr<AttributeBytesListTranslator> DeviceSettingsTranslator(FeatureServices& model) {
  return model.GetAttributeBytesListTranslator(DataModelIds::FPE_DEVICE_FEATURES, DataModelIds::IOECONTEXT_INCLUSIVE,
                                               DataModelIds::IOEFE_INCLUSIVE);
}

}  // namespace

bool StoredDeviceSettings::Import(FeatureServices& model, HANDLE printer) {
  if (!printer) return false;
  try {
    Printer owner(printer);
    DeviceSettingsManager manager(owner);
    AttributeBytesRawList stored;
    if (!manager.GetDeviceSettingsRawListForDataModel(stored)) return false;
    AttributeBytesIndexedList const settings = WithoutSecrets(stored);
    if (settings.IsEmpty()) return false;
    // The import holds every device setting of the model (a setting it does not name would be
    // unspecified), each stored one in place of the model's own.
    std::unique_ptr<AttributeBytesListTranslator> translator = DeviceSettingsTranslator(model);
    AttributeBytesIndexedList merged;
    merged.ImportFromRawList(translator->ExportSettings());
    Overlay(settings, merged);
    translator->ImportSettings(merged, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                               AttributeTranslator::E_ACTION_REPLACE);
    return true;
  } catch (TalmoException const&) {
    // Stored settings the model cannot take count as none: the product data's stand.
    return false;
  }
}

AttributeBytesIndexedList StoredDeviceSettings::Current(FeatureServices& model) {
  return WithoutSecrets(DeviceSettingsTranslator(model)->ExportSettings());
}

bool StoredDeviceSettings::Save(FeatureServices& model, HANDLE printer, AttributeBytesIndexedList* baseline) {
  if (!printer) return false;
  AttributeBytesIndexedList const current = Current(model);
  AttributeBytesIndexedList changed;
  for (AttributeBytesIndexedListIterator at = current.GetIndexedListIterator(); current.IsValidIndexedListIterator(at);) {
    AttributeBytes const record = current.GetNextAttributeBytesFromIndexedListIterator(at);
    AttributeBytes const* const before = baseline ? baseline->GetAttributeBytesPtr(record.GetAttributeBytesId()) : nullptr;
    if (!before || !(*before == record)) changed.AddAttributeBytes(record);
  }
  XMutex lock{CXString(kWriteLockName)};
  DWORD const waited = lock.Wait(INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return false;  // never written unlocked
  Printer owner(printer);
  DeviceSettingsManager manager(owner);
  AttributeBytesIndexedList* stored = nullptr;
  try {
    stored = &manager.GetAttributeBytesIndexedListRef();
  } catch (TalmoException const&) {
    // Stored settings that cannot be read are replaced: an empty list first, then the model's.
    if (!manager.SaveUpdatedDeviceSettingsFromDataModel(AttributeBytesRawList())) return false;
    stored = &manager.GetAttributeBytesIndexedListRef();
  }
  Overlay(changed, *stored);
  if (!manager.SaveUpdatedAttributeBytesIndexedList()) return false;
  if (baseline) *baseline = current;
  return true;
}

void StoredDeviceSettingsSource::UpdateCurrentSettings(FeatureServices& services) {
  StoredDeviceSettings::Import(services, m_printer);
  try {
    m_baseline = StoredDeviceSettings::Current(services);
  } catch (TalmoException const&) {
    m_baseline = AttributeBytesIndexedList();  // without a baseline every setting is saved
  }
}
