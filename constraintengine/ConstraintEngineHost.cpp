// ConstraintEngineHost: construction and wiring, the restrictions, and the answers of a data
// model in which nothing is constrained.
#include "ConstraintEngineHost.h"

#include "AttributeValue.h"
#include "HostValueComparison.h"
#include "IConstraintsIntegratorMkII.h"
#include "OptionValue.h"
#include "RegistryKey.h"
#include "ValueId.h"

namespace {
// Answers the engine's questions about features with fixed, permissive results, while the
// restriction list is really kept and checked. SetFeatureRestrictions sorts the given addresses
// into two sets, one matched exactly and one matched by pattern, and IsFeatureWithinRestrictions
// consults both while the active flag is set. Value questions run through the class's own virtual
// methods, so GetAllowedValues builds on GetSupportedValues and IsFeatureRequired. Context sets
// are passed on to the integrator, which Initialize or SetConstraintsIntegrator must have supplied
// first.
constexpr LONG kUnspecifiedValue = 5001;
constexpr LONG kJobFeature = 2;
WCHAR const kUserConfigKey[] = u"Software\\Talmo\\PrinterDriver\\UserConfig";
}  // namespace

ConstraintEngineHost::ConstraintEngineHost(Settings& settings, CapabilitiesManager& capabilities,
                                           FeaturePolicies const& policies,
                                           SourceDataIntegratorInterfaces& integratorInterfaces,
                                           SharedPtr<ConstraintEngineMkIIHost> mkIIHost)
    : m_pSettings(&settings),
      m_pCapabilities(&capabilities),
      m_pPolicies(&policies),
      m_pIntegratorInterfaces(&integratorInterfaces),
      m_mkIIHost(std::move(mkIIHost)) {}

ConstraintEngineHost::~ConstraintEngineHost() = default;

// The host has no constraints to follow yet, so it registers for nothing.
void ConstraintEngineHost::Initialize(IConstraintsIntegratorMkII& integrator, FeatureChangeObserverManager&,
                                      EventObserverManager&) {
  // Only the pointer is kept, so the integrator must stay alive until it is replaced or
  // DetachEngine clears it.
  m_pIntegrator = &integrator;
  m_bInitialized = true;
}

void ConstraintEngineHost::ProcessNotification(INotification const&, unsigned int) {}

bool ConstraintEngineHost::IsProgrammaticInfoButtonMessageOn() const {
  try {
    RegistryKey user(HKEY_CURRENT_USER, false);
    // A null key is a normal outcome here: the test of key on the next line short-circuits, so a
    // missing key gives false without a dereference, while a thrown error ends in the handler with
    // the same answer.
    std::unique_ptr<RegistryKey> key = RegistryKey::OpenRegistryKey(user, CXString(kUserConfigKey), KEY_READ);
    return key && key->GetBooleanValue(u"IsProgrammaticInfoButtonMessageOn", false);
  } catch (...) {
    return false;  // an unreadable key answers false
  }
}

bool ConstraintEngineHost::IsFeatureWithinRestrictions(SettingIdWithContext const& setting) {
  // With no active restrictions every setting passes. This differs from an active list without a
  // match, which falls through to false.
  if (!m_bRestrictionsActive) return true;
  // Both sets are scanned from start to end, because a match is decided by IsEqual or
  // IsEqualWithWildcards and not by the ordering of the set. The cost grows with the number of
  // restrictions.
  for (FeatureIdWithContext const& exact : m_exactRestrictions) {
    if (exact.IsEqual(setting)) return true;
  }
  for (FeatureIdWithContext const& pattern : m_wildcardRestrictions) {
    if (pattern.IsEqualWithWildcards(setting)) return true;
  }
  return false;
}

// Replaces the earlier restrictions and does not add to them. Given three different addresses of
// which one contains wildcards, two land in the exact set and one in the wildcard set. An empty
// vector leaves restrictions inactive, so everything is allowed again.
void ConstraintEngineHost::SetFeatureRestrictions(std::vector<FeatureIdWithContext> const& features) {
  RemoveFeatureRestrictions();
  for (FeatureIdWithContext const& feature : features) {
    (feature.ContainsWildcards() ? m_wildcardRestrictions : m_exactRestrictions).insert(feature);
  }
  // Set last: if an insertion throws, the flag is still false from the removal above, and a
  // half-filled list is not applied.
  m_bRestrictionsActive = !features.empty();
}

void ConstraintEngineHost::RemoveFeatureRestrictions() {
  m_exactRestrictions.clear();
  m_wildcardRestrictions.clear();
  m_bRestrictionsActive = false;
}

bool ConstraintEngineHost::CompareCurrentValue(SettingIdWithContext const& setting, AttributeValue const* reference,
                                               LONG comparison) {
  // GetCurrentValue returns null in this class, so unless it is overridden the comparison receives
  // a null left side and HostValueComparison decides the result.
  std::unique_ptr<AttributeValue> current = GetCurrentValue(setting);
  return CompareValues(current.get(), reference, comparison);
}

bool ConstraintEngineHost::CompareValues(AttributeValue const* value, AttributeValue const* reference,
                                         LONG comparison) {
  return HostValueComparison::Satisfies(value, reference, comparison);
}

std::unique_ptr<AttributeValue> ConstraintEngineHost::GetDefaultValue(FeatureIdWithContext const&) {
  // The same number is appended by GetAllowedValues, so the default is also among the allowed
  // values; keep the two in step.
  return std::make_unique<OptionValue>(ValueId(static_cast<DataModelIds::tagValueEnum>(kUnspecifiedValue)));
}

LONG ConstraintEngineHost::GetContextRootFeature(SettingIdWithContext const&, int& kind) {
  kind = 0;
  return kJobFeature;
}

std::unique_ptr<FeatureIdWithContext> ConstraintEngineHost::FindFeatureInEnclosingContext(
    SettingIdWithContext const&, SettingIdWithContext const& feature, bool& skipped, bool) {
  skipped = false;
  auto copy = std::make_unique<FeatureIdWithContext>();
  // The address is rebuilt by pushing the whole feature onto an empty one. The context plays no
  // part, and the caller owns the result.
  copy->PushSettingIdWithContext(feature);
  return copy;
}

std::unique_ptr<FeatureIdWithContext> ConstraintEngineHost::MapFeatureToContext(SettingIdWithContext const&,
                                                                                SettingIdWithContext const& feature) {
  auto copy = std::make_unique<FeatureIdWithContext>();
  copy->PushSettingIdWithContext(feature);
  return copy;
}

bool ConstraintEngineHost::FindCorrespondingFeature(SettingIdWithContext const&, SettingIdWithContext const&,
                                                    SettingIdWithContext const&, SharedPtr<FeatureIdWithContext>&,
                                                    bool& inherited) {
  inherited = false;
  return false;
}

bool ConstraintEngineHost::GetSupportedValues(FeatureIdWithContext const&, std::vector<ValueId>& values) {
  values.clear();
  return false;
}

bool ConstraintEngineHost::GetAllowedValues(FeatureIdWithContext const& feature, std::vector<ValueId>& values) {
  // The return value is ignored on purpose of the result: the call matters because it empties the
  // vector, so values left by the caller do not survive. With the answers of this class the
  // outcome is exactly one entry, 5001, and true.
  GetSupportedValues(feature, values);
  if (!IsFeatureRequired(feature)) values.emplace_back(static_cast<DataModelIds::tagValueEnum>(kUnspecifiedValue));
  return true;
}

void ConstraintEngineHost::AddContextSet(SharedPtr<ContextSet> contexts) {
  // The pointer is null before wiring and after DetachEngine; a context set that arrives then is
  // dropped, not queued.
  if (m_pIntegrator != nullptr) m_pIntegrator->AddContextSet(contexts);
}
