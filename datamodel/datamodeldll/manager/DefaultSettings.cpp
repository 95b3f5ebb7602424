// DefaultSettings: the four default-settings instances, the switch between the standard and the
// overridden defaults, and the search for the effective default of a setting.
#include "DefaultSettings.h"

#include <optional>

#include "AttributeBytesListTranslator.h"
#include "BasicExecutionContext.h"
#include "ContextInheritanceWalker.h"
#include "DataModelFeatureServices.h"
#include "ExecutionContextIds.h"
#include "ExecutionContextLifetime.h"
#include "FeatureId.h"
#include "ListOfAttributes.h"
#include "ListOfFeaturesRef.h"
#include "SettingsImporter.h"

namespace {

/// The context every instance is built with: the two observer managers, the services as filter
/// creator and (for the standard and overridden defaults) as default-values provider, the
/// policies and upgrade services, imports unspecifying what they do not find, contexts included.
SettingsContext MakeContext(DataModelIds::SettingsEnum instance, DataModelFeatureServices* services,
                            FeaturePolicies const* policies, FeatureChangeObserverManager* featureChanges,
                            EventObserverManager* events, bool withDefaultsProvider, bool firstDefaultFlag,
                            DataModelIds::DefaultSettingsEnum kind) {
  return SettingsContext(SettingsInstanceId(instance), featureChanges, events, services, nullptr,
                         withDefaultsProvider ? services : nullptr, policies,
                         &services->GetTranslatorUpgradeServicesRef(), true, DataModelIds::IOECONTEXT_INCLUSIVE,
                         false, firstDefaultFlag, kind);
}

/// Pushes a trace entry of this file for the life of the scope.
ExecutionContextLifetime Trace(ExecutionContextIdEnum id, WCHAR const* function, int line) {
  return ExecutionContextLifetime(std::make_unique<BasicExecutionContext>(
      id, CXString(u"datamodel\\datamodeldll\\DefaultSettings.cpp"), CXString(function), line, false, CXString()));
}

/// A whole list of collections asked for without item ids: its context variants are not tried.
bool IsWholeListOfCollections(FeatureIdWithContext const& path) {
  std::vector<ListOfValuesItemId> items;
  FeatureId const& feature = path.GetFeatureId(items);
  return feature.GetUniqueSyntax() == AttributeValue::AVTE_LISTOFVALUES &&
         feature.GetSyntax() == AttributeValue::AVTE_LISTOFATTRIBUTES && !path.ContainsListOfValuesItemId();
}

/// A copy of the value `settings` holds at `path`, if any. An instance that holds nothing at all
/// (the usual state of most of them) answers without a walk of the path; the job level itself,
/// the empty path, is the root list even then.
std::unique_ptr<AttributeValue> ValueCopy(Settings const& settings, SettingIdWithContext const& path) {
  ListOfAttributes const* root = settings.GetRootList();
  if (root && root->IsEmpty() && !path.IsFeatJob()) return nullptr;
  int state = 0;
  return settings.GetAttributeValueCopy(path, state);
}

}  // namespace

DefaultSettings::DefaultSettings(DataModelFeatureServices* services, FeaturePolicies const* policies,
                                 FeatureChangeObserverManager* featureChangeObserverManager,
                                 EventObserverManager* eventObserverManager)
    : m_pServices(services),
      m_standard(MakeContext(DataModelIds::SETTINGS_DEFAULT, services, policies, featureChangeObserverManager,
                             eventObserverManager, true, false, DataModelIds::DEFAULT_SETTINGS_STANDARD)),
      m_overridden(MakeContext(DataModelIds::SETTINGS_DEFAULT, services, policies, featureChangeObserverManager,
                               eventObserverManager, true, false, DataModelIds::DEFAULT_SETTINGS_OVERRIDDEN)),
      m_supplemental(MakeContext(DataModelIds::SETTINGS_SUPPLEMENTAL_DEFAULT, services, policies,
                                 featureChangeObserverManager, eventObserverManager, false, false,
                                 DataModelIds::DEFAULT_SETTINGS_SUPPLEMENTAL)),
      m_printer(MakeContext(DataModelIds::SETTINGS_PRINTER_DEFAULT, services, policies, featureChangeObserverManager,
                            eventObserverManager, false, true, DataModelIds::DEFAULT_SETTINGS_PRINTER)) {
  m_eOverriddenFeatures = DataModelIds::FPE_ALL_FEATURES;
  m_overridden.SetSecondDefaultFlag(true);
}

DefaultSettings::~DefaultSettings() = default;

Settings& DefaultSettings::GetSettings(DataModelIds::DefaultSettingsEnum kind) {
  return const_cast<Settings&>(static_cast<DefaultSettings const&>(*this).GetSettings(kind));
}

Settings const& DefaultSettings::GetSettings(DataModelIds::DefaultSettingsEnum kind) const {
  if (kind == DataModelIds::DEFAULT_SETTINGS_ACTIVE) kind = m_eActive;
  switch (kind) {
    case DataModelIds::DEFAULT_SETTINGS_OVERRIDDEN:
      return m_overridden;
    case DataModelIds::DEFAULT_SETTINGS_SUPPLEMENTAL:
      return m_supplemental;
    case DataModelIds::DEFAULT_SETTINGS_PRINTER:
      return m_printer;
    default:
      return m_standard;
  }
}

ListOfFeaturesRef DefaultSettings::GetFeatures(DataModelIds::DefaultSettingsEnum kind) {
  return m_pServices->GetFeaturesFromSettings(GetSettings(kind));
}

bool DefaultSettings::SwitchActiveDefaults(DataModelIds::DefaultSettingsEnum kind) {
  // Only the standard and the overridden defaults can be active; a saved state or a caller that
  // names anything else leaves the active instance as it is.
  if (kind != DataModelIds::DEFAULT_SETTINGS_STANDARD && kind != DataModelIds::DEFAULT_SETTINGS_OVERRIDDEN) return false;
  if (kind == m_eActive) return false;
  Settings const& previous = GetSettings(m_eActive);
  m_eActive = kind;
  Settings& now = GetSettings(kind);
  now.SetFirstDefaultFlag(false);
  now.SetSecondDefaultFlag(false);
  // The supported-feature manager follows the instance that answers for the default settings.
  if (previous.GetSupportedFeatureNotificationManager())
    now.SetSupportedFeatureNotificationManager(&m_pServices->GetSupportedFeatureNotificationManager());
  return true;
}

void DefaultSettings::SetActiveDefaults(DataModelIds::DefaultSettingsEnum kind, bool flag) {
  if (kind == DataModelIds::DEFAULT_SETTINGS_ACTIVE) return;
  if (SwitchActiveDefaults(kind)) PostProcessActiveDefaultsChange(flag);
}

void DefaultSettings::PostProcessActiveDefaultsChange(bool /*flag*/) {
  if (!m_bPopulated) return;
  if (m_eActive != DataModelIds::DEFAULT_SETTINGS_OVERRIDDEN) {
    m_overridden.SetFirstDefaultFlag(true);
    return;
  }
  m_standard.SetFirstDefaultFlag(true);
  if (m_bMerged || m_eOverriddenFeatures == DataModelIds::FPE_ALL_FEATURES) return;
  // The overridden defaults hold only some features: the others come from the factory defaults.
  auto context = Trace(ECIE_MERGE_FACTORY_DEFAULTS_INTO_OVERRIDDEN_DEFAULTS,
                       u"DefaultSettings::PostProcessActiveDefaultsChange", __LINE__);
  SettingsImporter importer(m_pServices->CreateAttributeFilter(m_eOverriddenFeatures, DataModelIds::IOECONTEXT_EXCLUSIVE,
                                                               DataModelIds::IOEFE_EXCLUSIVE),
                            m_overridden);
  importer.ImportSettings(m_standard);
  m_bMerged = true;
}

void DefaultSettings::ImportOverriddenDefaults(DataModelIds::FeaturesParticipatingInFormatEnum features,
                                               AttributeBytesList const& list) {
  if (!SwitchActiveDefaults(DataModelIds::DEFAULT_SETTINGS_OVERRIDDEN)) return;
  m_eOverriddenFeatures = features;
  std::unique_ptr<AttributeBytesListTranslator> translator =
      m_pServices->GetAttributeBytesListTranslatorForDefaultSettings(features, DataModelIds::DEFAULT_SETTINGS_OVERRIDDEN);
  translator->ImportSettings(list, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                             AttributeTranslator::E_ACTION_REPLACE);
  PostProcessActiveDefaultsChange(false);
}

void DefaultSettings::MakeCurrentSettingsTheActiveDefaults(DataModelIds::FeaturesParticipatingInFormatEnum features) {
  if (!SwitchActiveDefaults(DataModelIds::DEFAULT_SETTINGS_OVERRIDDEN)) return;
  auto context = Trace(ECIE_ASSIGN_CURRENT_SETTINGS_TO_OVERRIDDEN_DEFAULTS,
                       u"DefaultSettings::MakeCurrentSettingsTheActiveDefaults", __LINE__);
  m_eOverriddenFeatures = features;
  m_pServices->AssignCurrentSettingsToThisSettings(m_overridden, features, DataModelIds::IOECONTEXT_INCLUSIVE,
                                                   DataModelIds::IOEFE_INCLUSIVE);
  PostProcessActiveDefaultsChange(false);
}

void DefaultSettings::CopySpecifiedValue(Settings& settings, FeatureIdWithContext const& source,
                                         FeatureIdWithContext const& destination) {
  if (settings.IsSettingSpecified(source)) settings.CopySettingValue(source, destination);
  std::unique_ptr<FeatureId> sourceContext = source.GetFeatureId().TryToGetCorrespondingContextFeature();
  std::unique_ptr<FeatureId> destinationContext = destination.GetFeatureId().TryToGetCorrespondingContextFeature();
  if (!sourceContext || !destinationContext) return;
  FeatureIdWithContext sourceCopy(source);
  FeatureIdWithContext destinationCopy(destination);
  sourceCopy.SetSettingId(*sourceContext);
  destinationCopy.SetSettingId(*destinationContext);
  if (settings.IsSettingSpecified(sourceCopy)) settings.CopySettingValue(sourceCopy, destinationCopy);
}

void DefaultSettings::CopyDefaultValue(FeatureIdWithContext const& source, FeatureIdWithContext const& destination) {
  CopySpecifiedValue(GetSettings(DataModelIds::DEFAULT_SETTINGS_ACTIVE), source, destination);
  if (m_eActive != DataModelIds::DEFAULT_SETTINGS_STANDARD) CopySpecifiedValue(m_standard, source, destination);
  CopySpecifiedValue(m_supplemental, source, destination);
  m_pServices->NotifyObservers();
}

CXString DefaultSettings::GetActiveDefaultsDebugDisplayString() const {
  return GetDebugDisplayStringForDefaultSettingsEnum(m_eActive);
}

CXString DefaultSettings::GetDebugDisplayStringForDefaultSettingsEnum(LONG kind) {
  switch (kind) {
    case DataModelIds::DEFAULT_SETTINGS_ACTIVE:
      return CXString(u"DEFAULT_SETTINGS_ACTIVE");
    case DataModelIds::DEFAULT_SETTINGS_STANDARD:
      return CXString(u"DEFAULT_SETTINGS_STANDARD");
    case DataModelIds::DEFAULT_SETTINGS_OVERRIDDEN:
      return CXString(u"DEFAULT_SETTINGS_OVERRIDDEN");
    case DataModelIds::DEFAULT_SETTINGS_SUPPLEMENTAL:
      return CXString(u"DEFAULT_SETTINGS_SUPPLEMENTAL");
    case DataModelIds::DEFAULT_SETTINGS_PRINTER:
      return CXString(u"DEFAULT_SETTINGS_PRINTER");
    default:
      return CXString(u"UNKNOWN!");
  }
}

std::unique_ptr<AttributeValue> DefaultSettings::GetValueFromDefaultInstances(
    SettingIdWithContext const& path, DataModelIds::DefaultSettingsEnum& kind) const {
  std::unique_ptr<AttributeValue> active = ValueCopy(GetSettings(m_eActive), path);
  if (active) {
    kind = m_eActive;
    if (active->IsSpecified()) return active;
  }
  if (m_eActive != DataModelIds::DEFAULT_SETTINGS_STANDARD) {
    std::unique_ptr<AttributeValue> standard = ValueCopy(m_standard, path);
    if (standard && !active) {
      kind = DataModelIds::DEFAULT_SETTINGS_STANDARD;
      return standard;
    }
    if (standard && standard->IsSpecified()) {
      // The factory default stands in for a setting the overridden defaults leave open, but
      // only as a suggestion: it is not what the user chose.
      standard->SetIsSpecified(false);
      kind = DataModelIds::DEFAULT_SETTINGS_STANDARD;
      return standard;
    }
  }
  if (active) return active;
  struct Lower {
    Settings const& settings;
    DataModelIds::DefaultSettingsEnum kind;
  };
  for (Lower lower : {Lower{m_supplemental, DataModelIds::DEFAULT_SETTINGS_SUPPLEMENTAL},
                      Lower{m_printer, DataModelIds::DEFAULT_SETTINGS_PRINTER}}) {
    std::unique_ptr<AttributeValue> value = ValueCopy(lower.settings, path);
    if (!value) continue;
    value->SetIsSpecified(false);
    kind = lower.kind;
    return value;
  }
  return nullptr;
}

std::unique_ptr<AttributeValue> DefaultSettings::GetEffectiveDefaultValue(
    FeatureIdWithContext const& path, DataModelIds::DefaultSettingsEnum& kind,
    std::unique_ptr<FeatureIdWithContext>& foundAt) const {
  struct Found {
    std::unique_ptr<AttributeValue> value;
    DataModelIds::DefaultSettingsEnum kind = DataModelIds::DEFAULT_SETTINGS_ACTIVE;
    std::unique_ptr<FeatureIdWithContext> path;
  };
  Found fallback;
  Found answer;
  bool inherited = false;
  // Made only when the path itself holds no answer and has a context to inherit from: most
  // default reads are of features at the root, which have none.
  std::optional<ContextInheritanceWalker> walker;
  ContextInheritanceWalker::SharedPath held;  // keeps the current candidate alive
  FeatureIdWithContext const* candidate = &path;
  bool plain = true;
  for (;;) {
    DataModelIds::DefaultSettingsEnum foundKind = DataModelIds::DEFAULT_SETTINGS_ACTIVE;
    std::unique_ptr<AttributeValue> value = GetValueFromDefaultInstances(*candidate, foundKind);
    if (value) {
      bool const lower = foundKind == DataModelIds::DEFAULT_SETTINGS_SUPPLEMENTAL ||
                         foundKind == DataModelIds::DEFAULT_SETTINGS_PRINTER ||
                         (foundKind == DataModelIds::DEFAULT_SETTINGS_STANDARD && m_eActive != DataModelIds::DEFAULT_SETTINGS_STANDARD);
      if (!(lower && !value->IsSpecified() && !inherited && plain)) {
        answer = Found{std::move(value), foundKind, candidate->CloneFeature()};
        break;
      }
      // A lower instance's suggestion: kept in case no context nearer the root has better.
      fallback = Found{std::move(value), foundKind, candidate->CloneFeature()};
    } else if (!plain) {
      if (fallback.value) break;
      inherited = true;
    }
    if (!walker) {
      if (ContextInheritanceWalker::HasNoCandidates(path)) break;
      walker.emplace(path, false);
    }
    if (!walker->HasNext()) break;
    held = walker->Next();
    candidate = dynamic_cast<FeatureIdWithContext const*>(held.Get());
    if (!candidate) break;
    plain = walker->LastCandidateWasUnmodified();
    if (plain) {
      if (fallback.value) break;
      inherited = true;
    } else if (IsWholeListOfCollections(path)) {
      break;
    }
  }
  if (!answer.value) answer = std::move(fallback);
  if (!answer.value) return nullptr;
  if (inherited) answer.value->SetIsSpecified(false);
  kind = answer.kind;
  foundAt = std::move(answer.path);
  return std::move(answer.value);
}
