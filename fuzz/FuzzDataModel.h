// The data model the model-level fuzz targets import into: a manager over empty product data,
// built once per process and put back before every input to the settings its build left, so
// that each input starts from the same model without paying for a build.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "Attribute.h"
#include "CapabilitiesManager.h"
#include "CapabilityId.h"
#include "CapabilityIdWithContext.h"
#include "CoreDllPerThreadStorage.h"
#include "DefaultSettings.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ListOfAttributes.h"
#include "Settings.h"
#include "ValueDictionary.h"

namespace fuzz_model {

/// Copies of every settings tree of a model that an import may change, and their restoring.
class SettingsSnapshot {
 public:
  /// Copies the trees of `model` as they are now.
  void Take(DataModelManager& model) {
    m_copies.clear();
    Keep(model.GetCurrentSettingsRef());
    Keep(model.GetCapabilitiesRef().GetWorkingSettings());
    for (DataModelIds::DefaultSettingsEnum defaults :
         {DataModelIds::DEFAULT_SETTINGS_STANDARD, DataModelIds::DEFAULT_SETTINGS_OVERRIDDEN,
          DataModelIds::DEFAULT_SETTINGS_SUPPLEMENTAL, DataModelIds::DEFAULT_SETTINGS_PRINTER})
      Keep(model.GetDefaultSettingsRef().GetSettings(defaults));
  }
  /// Whether some tree's specified values differ from its copy's. The answer for each tree is
  /// kept for the restore that follows, since a look at a large tree is not free either.
  bool Changed() {
    m_changed.clear();
    bool any = false;
    for (auto const& [tree, copy] : m_copies) {
      m_changed.push_back(!SameSpecifiedValues(*tree, *copy));
      any = any || m_changed.back();
    }
    return any;
  }

  /// Gives each tree the values it had when the copies were taken; a tree whose specified values
  /// an input left as they were is not imported again, since an import of a whole tree costs
  /// far more than a look.
  void Restore() {
    std::vector<bool> changed;
    changed.swap(m_changed);
    for (std::size_t index = 0; index < m_copies.size(); ++index) {
      auto& [tree, copy] = m_copies[index];
      if (index < changed.size() ? !changed[index] : SameSpecifiedValues(*tree, *copy)) continue;
      // The members that differ are set back one by one, which costs what they are worth; a
      // tree that this leaves different is imported from its copy whole.
      PutBackMembers(*tree, *copy);
      if (SameSpecifiedValues(*tree, *copy)) continue;
      *tree = *copy;
      UnspecifyExtraMembers(*tree, *copy);
    }
  }

  void Clear() {
    m_copies.clear();
    m_changed.clear();
  }

 private:
  void Keep(Settings& tree) { m_copies.emplace_back(&tree, std::make_unique<Settings>(tree)); }

  /// The specified value of a member of `list`, or null.
  static AttributeValue const* SpecifiedValue(ListOfAttributes const& list, AttributeId const& id) {
    Attribute const* attribute = list.FindAttribute(id);
    AttributeValue const* value = attribute ? attribute->GetValue() : nullptr;
    return value && value->IsSpecified() ? value : nullptr;
  }

  /// Gives each member of the root that differs from the copy's the copy's value, and
  /// unspecifies those the copy has not.
  static void PutBackMembers(Settings& tree, Settings const& copy) {
    ListOfAttributes const* now = tree.GetRootList();
    ListOfAttributes const* then = copy.GetRootList();
    if (!now || !then) return;
    std::vector<std::pair<std::unique_ptr<SettingIdWithContext>, AttributeValue const*>> changes;
    for (std::uint64_t i = 0; i < now->GetSize(); ++i) {
      Attribute const* attribute = now->FindAttributeByIndex(static_cast<std::uint32_t>(i));
      AttributeValue const* value = attribute ? attribute->GetValue() : nullptr;
      if (!value || !value->IsSpecified()) continue;
      AttributeValue const* old = SpecifiedValue(*then, attribute->GetAttributeId());
      if (old && value->IsEqual(*old)) continue;
      if (auto path = TopLevelPath(attribute->GetAttributeId())) changes.emplace_back(std::move(path), old);
    }
    for (std::uint64_t i = 0; i < then->GetSize(); ++i) {
      Attribute const* attribute = then->FindAttributeByIndex(static_cast<std::uint32_t>(i));
      AttributeValue const* value = attribute ? attribute->GetValue() : nullptr;
      if (!value || !value->IsSpecified() || SpecifiedValue(*now, attribute->GetAttributeId())) continue;
      if (auto path = TopLevelPath(attribute->GetAttributeId())) changes.emplace_back(std::move(path), value);
    }
    for (auto const& [path, value] : changes) {
      if (value) {
        tree.SetListOfAttributesValue(*path, *value);
      } else {
        tree.SetIsSpecified(*path, false);
      }
    }
  }

  /// Unspecifies the members of the root that are specified but not in the copy: the
  /// assignment of a tree imports the copy's values and leaves the others as they are.
  static void UnspecifyExtraMembers(Settings& tree, Settings const& copy) {
    ListOfAttributes const* now = tree.GetRootList();
    ListOfAttributes const* then = copy.GetRootList();
    if (!now || !then) return;
    std::vector<std::unique_ptr<SettingIdWithContext>> extra;
    for (std::uint64_t i = 0; i < now->GetSize(); ++i) {
      Attribute const* attribute = now->FindAttributeByIndex(static_cast<std::uint32_t>(i));
      AttributeValue const* value = attribute ? attribute->GetValue() : nullptr;
      if (!value || !value->IsSpecified() || SpecifiedValue(*then, attribute->GetAttributeId())) continue;
      if (auto path = TopLevelPath(attribute->GetAttributeId())) extra.push_back(std::move(path));
    }
    for (auto const& path : extra) tree.SetIsSpecified(*path, false);
  }

  /// The path of a member of a root list; null for a kind of member no root list holds.
  static std::unique_ptr<SettingIdWithContext> TopLevelPath(AttributeId const& id) {
    if (id.GetAttributeIdType() == AttributeId::AIE_FEATUREID) {
      auto path = std::make_unique<FeatureIdWithContext>();
      path->PushSetting(static_cast<FeatureId const&>(id));
      return path;
    }
    if (id.GetAttributeIdType() == AttributeId::AIE_CAPABILITYID)
      return std::make_unique<CapabilityIdWithContext>(FeatureIdWithContext(), static_cast<CapabilityId const&>(id));
    return nullptr;
  }

  static bool SameSpecifiedValues(Settings const& tree, Settings const& copy) {
    ListOfAttributes const* now = tree.GetRootList();
    ListOfAttributes const* then = copy.GetRootList();
    return now && then && SpecifiedIn(*now, *then) && SpecifiedIn(*then, *now);
  }

  /// Whether every specified value of `list` is in `other`, equal: a restore leaves unspecified
  /// members behind, which count as absent.
  static bool SpecifiedIn(ListOfAttributes const& list, ListOfAttributes const& other) {
    for (std::uint64_t i = 0; i < list.GetSize(); ++i) {
      Attribute const* attribute = list.FindAttributeByIndex(static_cast<std::uint32_t>(i));
      AttributeValue const* value = attribute ? attribute->GetValue() : nullptr;
      if (!value || !value->IsSpecified()) continue;
      Attribute const* match = other.FindAttribute(attribute->GetAttributeId());
      AttributeValue const* matched = match ? match->GetValue() : nullptr;
      if (!matched || !matched->IsSpecified() || !value->IsEqual(*matched)) return false;
    }
    return true;
  }

  std::vector<std::pair<Settings*, std::unique_ptr<Settings>>> m_copies;
  std::vector<bool> m_changed;  // per tree, when Changed() looked since the last restore
};

/// Whether the values that imports made from names fill half the thread's value dictionary: a
/// model holds ids of that dictionary, so both are made anew then.
inline bool ValueDictionaryHalfFull() {
  ValueDictionary const* values = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetValueDictionary();
  return values && values->GetNumberOfRunTimeValues() > ValueDictionary::kMaxRunTimeValues / 2;
}

/// A populated model, built once and restored before every input.
class RestorableModel {
 public:
  /// Whether the last input left the model other than its build did.
  bool Changed() { return m_fixture && m_snapshot.Changed(); }

  /// The model for the next input, as its build left it.
  DataModelManager& ForNextInput() {
    const bool full = ValueDictionaryHalfFull();
    if (!m_fixture || full) {
      Build(full);
    } else {
      m_snapshot.Restore();
    }
    return *m_fixture->manager;
  }

 private:
  void Build(bool newValues) {
    m_snapshot.Clear();
    m_fixture.reset();
    if (newValues)
      CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().SetValueDictionary(std::make_unique<ValueDictionary>());
    m_fixture = std::make_unique<ManagerFixture>(true);
    std::vector<DataSource*> none;
    m_fixture->manager->PopulateFromSourceData(none, true);
    m_snapshot.Take(*m_fixture->manager);
  }

  std::unique_ptr<ManagerFixture> m_fixture;
  SettingsSnapshot m_snapshot;
};

/// The process's model.
inline RestorableModel& Model() {
  static RestorableModel* model = new RestorableModel();
  return *model;
}

/// The model for the next input.
inline DataModelManager& NextModel() { return Model().ForNextInput(); }

/// Whether the input changed the model: only then is there something of it to read back.
inline bool InputChangedModel() { return Model().Changed(); }

}  // namespace fuzz_model
