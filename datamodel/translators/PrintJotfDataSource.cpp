// PrintJotfDataSource: the state of what the device reported, the default of "tlmd-print-jotf"
// that follows from it, and the constraints that switch the job ticket on and off.
#include "PrintJotfDataSource.h"

#include <utility>

#include "BooleanFeatureRef.h"
#include "BooleanValue.h"
#include "Condition.h"
#include "ConditionOptions.h"
#include "ConstrainableFeature.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "CpssSyntax.h"
#include "CXString.h"
#include "DataModelObserverInterfaces.h"
#include "FeatureChangeNotification.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "IConstraintsIntegratorMkII.h"
#include "ListOfFeaturesRef.h"
#include "NotificationBundle.h"
#include "OptionValue.h"
#include "RegistrationSuspension.h"
#include "SharedFeatureIdIndexedSets.h"
#include "SingleValueCondition.h"
#include "SourceDataIntegratorInterfaces.h"

using namespace DataModelIds;

namespace {

constexpr LONG kJob = 2;                 // "tlmd-job"
constexpr LONG kPrintJotf = 286;         // "tlmd-print-jotf"
constexpr LONG kPageOverrides = 199;     // "page-overrides"
constexpr LONG kInsertSheet = 200;       // "insert-sheet"
constexpr LONG kOneOrMoreExceptions = 416;
constexpr LONG kOneOrMoreInserts = 417;
constexpr LONG kUnspecifiedValue = 5001;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
FeatureIdWithContext TopLevel(LONG feature) { return FeatureIdWithContext(F(feature)); }

// Compares the whole path, so the same feature nested below another one does not match.
bool IsTopLevel(SettingIdWithContext const& path, LONG feature) {
  return path.IsEqual(TopLevel(feature));
}

Condition Compare(FeatureId const& feature, tagComparisonEnum comparison, AttributeValue const& value) {
  return Condition(SingleValueCondition(ConstrainableFeature(feature), comparison, value, ConditionOptions()));
}

Condition IsOn(LONG feature, bool on) { return Compare(F(feature), EQUAL_TO, BooleanValue(on)); }

// A feature counts as unspecified when it holds the option value 5001. With EQUAL_TO the condition
// asks for that state, with NOT_EQUAL_TO for the opposite.
Condition Unspecified(FeatureId const& feature, tagComparisonEnum comparison) {
  return Compare(feature, comparison,
                 OptionValue(std::make_unique<ValueId>(static_cast<tagValueEnum>(kUnspecifiedValue))));
}

}  // namespace

PrintJotfDataSource::~PrintJotfDataSource() = default;

CXString PrintJotfDataSource::GetDebugDisplayString(PrintJotfValueEnum value) {
  switch (value) {
    case PJVE_UNSPECIFIED: return CXString(u"PJVE_UNSPECIFIED");
    case PJVE_TRUE: return CXString(u"PJVE_TRUE");
    case PJVE_FALSE: return CXString(u"PJVE_FALSE");
  }
  // Reached only by a number outside the enumeration, for instance one that was cast.
  return CXString(u"UNKNOWN!");
}

void PrintJotfDataSource::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) {
  // Has to be stored before RegisterForDefaultValueChanges runs below, because that method does
  // nothing while the pointer is null.
  m_pObserverInterfaces = &interfaces;
  interfaces.RegisterObserver(*this, SETTINGS_CAPABILITIES, TopLevel(kJob), FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED,
                              kPriority);
  interfaces.RegisterObserver(*this, SETTINGS_CAPABILITIES, TopLevel(kPrintJotf),
                              FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED, kPriority);
  RegisterForDefaultValueChanges(true);
  m_bRegistered = true;
}

void PrintJotfDataSource::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
  // Until this pointer is set, ProcessNotification drops whatever arrives, as the handlers use it
  // without a further test.
  m_pIntegratorInterfaces = &integrator;
}

void PrintJotfDataSource::UnregisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) {
  interfaces.UnregisterObserver(*this, SETTINGS_CAPABILITIES, TopLevel(kJob), FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED,
                                kPriority);
  interfaces.UnregisterObserver(*this, SETTINGS_CAPABILITIES, TopLevel(kPrintJotf),
                                FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED, kPriority);
  interfaces.UnregisterObserver(*this, SETTINGS_DEFAULT, TopLevel(kPrintJotf), FEAT_CHANGE_VALUE_CHANGED, kPriority);
  // SetPrintJotfDefaultValue hands this flag to its suspension, so a later write does not treat
  // the source as still registered.
  m_bRegistered = false;
}

void PrintJotfDataSource::UpdateCurrentSettings(FeatureServices& services) { m_pFeatureServices = &services; }

void PrintJotfDataSource::RegisterForDefaultValueChanges(bool registering) {
  if (!m_pObserverInterfaces) return;
  if (registering)
    m_pObserverInterfaces->RegisterObserver(*this, SETTINGS_DEFAULT, TopLevel(kPrintJotf), FEAT_CHANGE_VALUE_CHANGED,
                                            kPriority);
  else
    m_pObserverInterfaces->UnregisterObserver(*this, SETTINGS_DEFAULT, TopLevel(kPrintJotf),
                                              FEAT_CHANGE_VALUE_CHANGED, kPriority);
}

// Walks through the bundle in order and sends each change to its handler by settings instance and
// path. The handlers share the flags for what has been seen, so an earlier change in a bundle can
// affect how a later one is treated.
void PrintJotfDataSource::ProcessNotification(INotification const& notification, unsigned int) {
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  if (!bundle || !m_pIntegratorInterfaces) return;
  for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext());
    // Skips just this entry; the rest of the bundle is still processed.
    if (!change) continue;
    const SettingsEnum settings = change->GetSettingsInstanceId().GetSettingsEnum();
    SettingIdWithContext const& path = change->GetSettingIdWithContext();
    if (settings == SETTINGS_CAPABILITIES && IsTopLevel(path, kJob))
      ProcessJobLevelSupportedListNotification();
    else if (settings == SETTINGS_CAPABILITIES && IsTopLevel(path, kPrintJotf))
      ProcessPrintJotfFeatureListNotification();
    else if (settings == SETTINGS_DEFAULT && IsTopLevel(path, kPrintJotf))
      ProcessPrintJotfDefaultValueNotification();
  }
}

void PrintJotfDataSource::SetPrintJotfDefaultValue(PrintJotfValueEnum value) {
  // The data source's own write must not come back to it; the registration returns however the
  // write ends, or the source would be deaf for the rest of the model's life.
  RegistrationSuspension suspended(m_bRegistered, [this](bool registering) { RegisterForDefaultValueChanges(registering); });
  BooleanFeatureRef printJotf = m_pIntegratorInterfaces->GetDefaultSettings().GetBooleanFeature(F(kPrintJotf));
  printJotf.SetValue(value == PJVE_TRUE);
  // Comes after the write, so that unspecified is the state that remains. For PJVE_UNSPECIFIED the
  // line above has written false, which then no longer counts as a specified value.
  if (value == PJVE_UNSPECIFIED) printJotf.SetIsSpecified(false);
}

void PrintJotfDataSource::ProcessJobLevelSupportedListNotification() {
  const bool supported =
      m_pIntegratorInterfaces->GetCapabilitiesIntegrator().IsFeatureSupported(TopLevel(kPrintJotf), true, true);
  m_bJobLevelSeen = true;
  if (supported) {
    // A repeated report of support changes nothing, which keeps the default from being reset and
    // the same constraints from being added again.
    if (m_bJobTicketSupported) return;
    m_bJobTicketSupported = true;
    SetPrintJotfDefaultValue(PJVE_TRUE);
    // A feature list that arrived before the support was only stored, so all of it is processed
    // now. That call then replaces the default of true with false; true remains only while no list
    // is known.
    if (m_bFeatureListSeen) ProcessPrintJotfFeatureList(m_jobTicketFeatures, m_jobTicketFeatures);
    return;
  }
  m_bJobTicketSupported = false;
  SetPrintJotfDefaultValue(PJVE_UNSPECIFIED);
}

// Merges the supported sets into one list; the std::set removes duplicates, and empty entries are
// passed over.
void PrintJotfDataSource::ProcessPrintJotfFeatureListNotification() {
  SharedFeatureIdIndexedSets sets =
      m_pIntegratorInterfaces->GetCapabilitiesIntegrator().GetSupportedFeatureSets(TopLevel(kPrintJotf));
  std::set<FeatureId> listed;
  for (unsigned int k = 0; k < sets.GetNumSharedFeatureIdSets(); ++k)
    for (auto const& feature : sets.GetSharedFeatureIdSetRef(k).GetSetRef())
      if (feature.Get()) listed.insert(*feature.Get());
  std::set<FeatureId> toProcess;
  // Once constraints exist, only features not seen before are processed. With A and B stored and
  // A, B and C reported, only C goes on.
  if (!m_bConstraintsAdded) {
    toProcess = listed;
  } else {
    for (FeatureId const& feature : listed)
      if (!m_jobTicketFeatures.count(feature)) toProcess.insert(feature);
  }
  // Overwritten only after the comparison above, which needs the previous list. The flag below is
  // set before the call that follows, because ProcessPrintJotfFeatureList reads it.
  m_jobTicketFeatures = listed;
  m_bFeatureListSeen = true;
  // Without support the list just waits in the member until
  // ProcessJobLevelSupportedListNotification picks it up.
  if (m_bJobTicketSupported) ProcessPrintJotfFeatureList(toProcess, m_jobTicketFeatures);
}

// Adds a constraint for each usable feature that ties its being set to the job ticket being on,
// and after the loop one constraint that ties the joined condition to the ticket being off.
void PrintJotfDataSource::ProcessPrintJotfFeatureList(std::set<FeatureId> const& features,
                                                      std::set<FeatureId> const&) {
  IConstraintsIntegratorMkII& constraints = m_pIntegratorInterfaces->GetConstraintsIntegrator();
  auto add = [&constraints](Condition const& trigger, Condition const& target) {
    constraints.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(
        new ConstraintMkIIDefinition(trigger, target, ConstraintMkIIOptions())));
  };
  const Condition jobTicketOn = IsOn(kPrintJotf, true);
  Condition any;  // every feature of the list unspecified: joined in place, one part a feature
  for (FeatureId const& feature : features) {
    const LONG id = feature.GetFeatureEnum();
    // Inserts and page exceptions are judged by their yes-or-no features 417 and 416, not by the
    // collections. These two cases must stay ahead of the syntax test, which would pass over a
    // feature that is a set of collections.
    if (id == kInsertSheet) {
      add(IsOn(kOneOrMoreInserts, true), jobTicketOn);
      any = std::move(any) | IsOn(kOneOrMoreInserts, false);
    } else if (id == kPageOverrides) {
      add(IsOn(kOneOrMoreExceptions, true), jobTicketOn);
      any = std::move(any) | IsOn(kOneOrMoreExceptions, false);
    } else if (feature.GetCpssSyntax().GetSyntaxEnum() != CpssSyntax::ECPSS_1SETOF_COLLECTION) {
      add(Unspecified(feature, NOT_EQUAL_TO), jobTicketOn);
      any = std::move(any) | Unspecified(feature, EQUAL_TO);
    }
  }
  add(any, IsOn(kPrintJotf, false));
  // Both calls in this code come with the list seen and the ticket supported, so the default
  // becomes false here and the constraints turn the ticket on when a feature needs it.
  if (m_bFeatureListSeen) SetPrintJotfDefaultValue(!m_bJobLevelSeen || m_bJobTicketSupported ? PJVE_FALSE : PJVE_UNSPECIFIED);
  // From now on the feature-list handler passes on only the features that are new.
  m_bConstraintsAdded = true;
}

// Puts the default back when something else has changed it. With the ticket supported and the list
// seen, a default changed to true is read as PJVE_TRUE, the wanted value is PJVE_FALSE, and false
// is written again.
void PrintJotfDataSource::ProcessPrintJotfDefaultValueNotification() {
  bool value = false;
  BooleanFeatureRef printJotf = m_pIntegratorInterfaces->GetDefaultSettings().GetBooleanFeature(F(kPrintJotf));
  const PrintJotfValueEnum current = printJotf.GetDefaultValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED)
                                         ? (value ? PJVE_TRUE : PJVE_FALSE)
                                         : PJVE_UNSPECIFIED;
  // Starting from the current value means that nothing is written while neither the job level nor
  // the feature list has been reported.
  PrintJotfValueEnum wanted = current;
  if (m_bJobLevelSeen) {
    if (!m_bJobTicketSupported)
      wanted = PJVE_UNSPECIFIED;
    else
      wanted = m_bFeatureListSeen ? PJVE_FALSE : PJVE_TRUE;
  } else if (m_bFeatureListSeen) {
    wanted = PJVE_FALSE;
  }
  // Writes only on a difference, so a default that already fits causes no further change.
  if (wanted != current) SetPrintJotfDefaultValue(wanted);
}
