// CapabilitiesManager: the capability settings, the inheritance search, the support test, the
// policies that consult capabilities, and the announcements of changed lists of features. The
// writing operations are in CapabilitiesIntegration.cpp.
#include "CapabilitiesManager.h"

#include <optional>

#include "AttributeBytesListTranslator.h"
#include "AttributeFilter.h"
#include "CapabilityIdWithContext.h"
#include "ContextInheritanceWalker.h"
#include "DataModelFeatureServices.h"
#include "Dimension.h"
#include "EventObserverManager.h"
#include "FeatureContextTracker.h"
#include "ListOfFeaturesCapabilitiesHelper.h"
#include "ListOfFeaturesSettingsReference.h"
#include "ListOfValuesSettingsReference.h"
#include "MediaHandler.h"
#include "PageSize.h"
#include "RangeOfInteger.h"
#include "Resolution.h"
#include "SetOfSettingIds.h"
#include "Settings.h"
#include "SettingsContext.h"
#include "SharedFeatureIdIndexedSets.h"
#include "SupportedFeatureNotificationManager.h"
#include "ValueCapabilitiesHelpers.h"

namespace {

// The list held by this feature is treated apart from the others: GetListOfFeatures takes it
// without asking the dictionary or its syntax, a copy of it does not empty the support cache, and
// GatherListOfFeaturesChanges does not announce it.
constexpr LONG kPrintJotfFeature = 286;  // "tlmd-print-jotf": the features printed into the job ticket

/// A feature path of the same elements as `path`, whatever class the path object has.
FeatureIdWithContext AsFeaturePath(SettingIdWithContext const& path) {
  // An object that already is a feature path is copied whole; otherwise its elements are pushed
  // onto an empty path. Either way the caller gets its own value and does not depend on the life
  // of `path`.
  if (auto const* feature = dynamic_cast<FeatureIdWithContext const*>(&path)) return *feature;
  FeatureIdWithContext copy;
  copy.PushSettingIdWithContext(path);
  return copy;
}

/// The setting parent of a feature path as a feature path; none for the empty path.
std::optional<FeatureIdWithContext> SettingParentOf(FeatureIdWithContext const& feature) {
  // There are three outcomes, and callers tell them apart: no parent at all gives nullopt, a
  // parent that is not a feature path gives an empty feature path, and a feature path is returned
  // as it is. IsFeatureSupported takes nullopt as supported, while an empty path is still asked
  // for its list.
  std::unique_ptr<SettingIdWithContext> parent = feature.GetSettingParent();
  if (!parent) return std::nullopt;
  if (parent->GetPathKind() != AttributeId::AIE_FEATUREID) return FeatureIdWithContext();
  return AsFeaturePath(*parent);
}

}  // namespace

// The capability settings are not made here but by the first GetWorkingSettings call. The services
// are kept by address and handed on to those settings, so they must outlive the manager.
CapabilitiesManager::CapabilitiesManager(DataModelFeatureServices& services, DataModelIds::DataModelModeEnum mode,
                                         bool allReadOnly, FeatureChangeObserverManager* featureChangeObserverManager)
    : FeaturePolicies(mode),
      m_pServices(&services),
      m_pFeatureChangeObserverManager(featureChangeObserverManager),
      m_bAllReadOnly(allReadOnly),
      m_isSupportedCache(CXString(u"<IsSupported>"), 4, -1, -3),
      m_isReadOnlyCache(CXString(u"<IsReadOnly>"), 4, -1, -3),
      m_requiredFeatureListCache(CXString(u"<RequiredFeatureList>"), 4, -1, -3) {}

CapabilitiesManager::~CapabilitiesManager() {
  m_isSupportedCache.Clear();
  m_supportedLists.clear();  // its sets belong to the capability settings' list cache
  m_isReadOnlyCache.Clear();
  m_requiredFeatureListCache.Clear();
  m_links.clear();
  // The settings go last, after the caches and links above have let go of what they may hold from
  // them.
  m_pCapabilitySettings.reset();
}

// ---- The capability settings ------------------------------------------------------------------

// Made once, on the first question; every later call answers the same instance, so that
// references into it stay valid for the manager's life.
Settings& CapabilitiesManager::GetWorkingSettings() const {
  if (!m_pCapabilitySettings) {
    // The context carries this manager's own address, so the settings must not outlive it; the
    // manager owns them and resets them in its destructor. The const_cast is needed because the
    // settings are made on demand inside a const method.
    const SettingsContext context(SettingsInstanceId(DataModelIds::SETTINGS_CAPABILITIES),
                                  m_pFeatureChangeObserverManager, &m_pServices->GetEventObserverManagerRef(),
                                  m_pServices, const_cast<CapabilitiesManager*>(this), nullptr, nullptr, nullptr,
                                  false, DataModelIds::IOECONTEXT_INCLUSIVE);
    m_pCapabilitySettings = std::make_unique<Settings>(context);
  }
  return *m_pCapabilitySettings;
}

std::unique_ptr<AttributeBytesListTranslator> CapabilitiesManager::CreateAttributeBytesListTranslatorForCapabilities(
    std::unique_ptr<AttributeFilter> filter) {
  // Ownership of the filter passes to the translator. The call also creates the capability
  // settings if nothing has asked for them yet.
  return std::make_unique<AttributeBytesListTranslator>(std::move(filter), GetWorkingSettings());
}

std::unique_ptr<CapabilityIdWithContext> CapabilitiesManager::CapabilityIdForFeatureList(
    FeatureIdWithContext const& context, DataModelIds::CapabilityTypeEnum type) {
  // Supported features are kept under a capability built from the context itself. Required and
  // user-definable lists are kept under a capability id of kJobFeature in each context, so for
  // these two only the path tells the contexts apart.
  switch (type) {
    case DataModelIds::CAPTYPE_SUPPORTED_FEATURES:
      return std::make_unique<CapabilityIdWithContext>(context, type);
    case DataModelIds::CAPTYPE_REQUIRED_FEATURES:
    case DataModelIds::CAPTYPE_USER_DEFINABLE:
      return CapabilityIdWithContext::CreateCapabilityIdWithContextWithoutImpliedParents(
          context, CapabilityId(static_cast<DataModelIds::tagFeatureEnum>(FeatureId::kJobFeature), type));
    default:
      // Null means that the type is not a list of features; GetListOfFeatures turns it into a
      // reference with the state SETTING_NOT_FOUND.
      return nullptr;
  }
}

// ---- The inheritance search -------------------------------------------------------------------

int CapabilitiesManager::FindCapability(FeatureIdWithContext const& feature, CapabilitiesHelper& helper,
                                        CapabilityIdWithContext const& capability, bool& inherited, bool& copied,
                                        bool copyAlways) const {
  // The search tries the exact place first and then the walker's candidates in turn, and the first
  // one found wins. The helper knows how to read and copy its kind of value; this method only
  // decides where to look. Both flags are cleared before the early returns, so a capability that
  // is absent reports neither inheritance nor a copy.
  const DataModelIds::CapabilityTypeEnum type = helper.GetCapabilityType();
  inherited = false;
  copied = false;
  // Lists of supported features are looked up even for unsupported features.
  if (type != DataModelIds::CAPTYPE_SUPPORTED_FEATURES && !IsFeatureSupported(feature, true, true)) {
    // The exemption for lists of supported features also ends a recursion: IsFeatureSupported
    // reads those very lists through this method, so testing support for them here would lead
    // straight back into the same question.
    return Settings::SETTING_NOT_FOUND;
  }
  // A capability the dictionary does not know cannot be stored anywhere: it is absent.
  const CapabilityId capabilityId = capability.GetCapabilityId();
  if (!CapabilityId::DoesCapabilityIdExist(capabilityId.GetFeatureId(), capabilityId.GetCapabilityTypeEnum())) {
    return Settings::SETTING_NOT_FOUND;
  }
  Settings& settings = GetWorkingSettings();
  // Mostly the capability is where it was asked for: the walk's paths are then never made.
  int result = helper.Evaluate(settings, capability);
  // A value found at the asked place returns with both flags still false.
  if (result != Settings::SETTING_NOT_FOUND) return result;

  // The walk starts from the path around the capability. It stays empty when there is no parent or
  // the parent is not a feature path.
  FeatureIdWithContext start;
  if (std::unique_ptr<SettingIdWithContext> parent = capability.GetSettingParent();
      parent && parent->GetPathKind() == AttributeId::AIE_FEATUREID) {
    start = AsFeaturePath(*parent);
  }
  // A feature at the root inherits from nowhere: the walk is not built.
  if (ContextInheritanceWalker::HasNoCandidates(start)) return result;
  ContextInheritanceWalker walker(start, true);
  // Required and user-definable lists are inherited only from contexts that share a supported
  // feature with the start. If the start supports {a, b}, a candidate supporting {c} is passed
  // over, while one supporting {b, c} has its list read. The supported lists fetched for this are
  // not narrowed themselves, so the nesting stops there.
  const bool narrowsByFeatures =
      type == DataModelIds::CAPTYPE_REQUIRED_FEATURES || type == DataModelIds::CAPTYPE_USER_DEFINABLE;
  const CapabilityId rootFeatures(static_cast<DataModelIds::tagFeatureEnum>(FeatureId::kJobFeature),
                                  DataModelIds::CAPTYPE_SUPPORTED_FEATURES);
  // Both lists are fetched only when a candidate needs them. The start's own list is fetched at
  // most once in a search; the candidate's list is kept from one candidate to the next until the
  // walker reports an unmodified one.
  std::optional<ListOfFeaturesSettingsReference> ownFeatures;
  std::optional<ListOfFeaturesSettingsReference> candidateFeatures;
  bool candidateFeaturesTaken = false;

  std::unique_ptr<CapabilityIdWithContext> candidate;
  // Each turn takes the next usable candidate from the walker and evaluates it. The inner loop
  // passes over candidates without a common feature, and the walker keeps its position between
  // turns.
  for (;;) {
    while (walker.HasNext()) {
      const ContextInheritanceWalker::SharedPath path = walker.Next();
      if (narrowsByFeatures) {
        if (!ownFeatures) ownFeatures.emplace(GetListOfFeaturesSettingsReference(start, nullptr, nullptr));
        // The separate flag is needed because candidateFeatures may rightly stay empty, when the
        // plain path is not a feature path. That answer is then remembered too, instead of being
        // worked out again for each modified candidate that follows.
        if (walker.LastCandidateWasUnmodified() || !candidateFeaturesTaken) {
          candidateFeaturesTaken = true;
          candidateFeatures.reset();
          std::unique_ptr<SettingIdWithContext> plain = path.Get()->GetWithoutCpssContextSettings();
          if (plain && plain->GetPathKind() == AttributeId::AIE_FEATUREID) {
            candidateFeatures.emplace(GetListOfFeaturesSettingsReference(AsFeaturePath(*plain), nullptr, nullptr));
          }
        }
        // Skipping leaves `candidate` null, so a walk that runs out here ends the outer loop with
        // the result still not found.
        if (!candidateFeatures || !candidateFeatures->HasAtLeastOneFeatureInCommon(*ownFeatures)) continue;
      }
      // The same capability id is asked for at another path; only the context changes along the
      // walk.
      candidate = std::make_unique<CapabilityIdWithContext>(*path.Get(), capabilityId);
      break;
    }
    if (!candidate) break;
    // The job's own list of supported features is never inherited.
    if (type == DataModelIds::CAPTYPE_SUPPORTED_FEATURES && candidate->GetCapabilityId() == rootFeatures) break;
    result = helper.Evaluate(settings, *candidate);
    if (result != Settings::SETTING_NOT_FOUND) break;
    // Without this reset an exhausted walk would leave the last candidate in place, and the outer
    // loop would evaluate it again without end.
    candidate.reset();
  }

  // After integration, or when the caller insists, the value is copied to the place that was
  // asked, so that a later search can stop at the first Evaluate. `candidate` is not null here,
  // because a found result reaching this point came from evaluating it.
  if (result != Settings::SETTING_NOT_FOUND && (copyAlways || m_bIntegrationComplete)) {
    copied = true;
    helper.CopyFound(settings, *candidate, capability, feature);
  }
  // An inherited value counts as inherited whether or not it was copied as well; the copy is told
  // by its own flag.
  inherited = result != Settings::SETTING_NOT_FOUND;
  return result;
}

bool CapabilitiesManager::FindCapabilityOfType(FeatureIdWithContext const& feature, CapabilitiesHelper& helper,
                                               DataModelIds::CapabilityTypeEnum type) const {
  // Callers of this short form get only found or not found, from the feature itself or by
  // inheritance. The value arrives through the variables the helper was built on, and it is copied
  // down only once integration is complete.
  bool inherited = false;
  bool copied = false;
  return FindCapability(feature, helper, CapabilityIdWithContext(feature, type), inherited, copied, false) !=
         Settings::SETTING_NOT_FOUND;
}

ListOfFeaturesSettingsReference CapabilitiesManager::GetListOfFeatures(FeatureIdWithContext const& context,
                                                                       DataModelIds::CapabilityTypeEnum type,
                                                                       int& state, bool& inherited, bool& copied,
                                                                       bool search, bool copyAlways) const {
  // The answer has two parts: `state` says whether a list was found, and the returned reference
  // stands for the asked capability even when none was. A caller that must tell a missing list
  // from one lacking a feature has to look at `state`.
  state = Settings::SETTING_NOT_FOUND;
  inherited = false;
  copied = false;
  Settings& settings = GetWorkingSettings();
  std::unique_ptr<CapabilityIdWithContext> capability = CapabilityIdForFeatureList(context, type);
  if (!capability) return ListOfFeaturesSettingsReference(settings, context);
  ListOfFeaturesSettingsReference result(settings, *capability);

  const FeatureId owner = capability->GetCapabilityId().GetFeatureId();
  // Only a feature whose syntax is a list of attributes can own a list, so asking for the
  // supported features of an integer feature ends here as not found. For required and
  // user-definable lists the owner is kJobFeature, so this test is the same in each context.
  const bool holdsList = owner.GetFeatureEnum() == kPrintJotfFeature ||
                         (FeatureId::DoesFeatureIdExist(owner.GetFeatureEnum()) &&
                          owner.GetSyntax() == AttributeValue::AVTE_LISTOFATTRIBUTES);
  if (!holdsList) return result;

  // The helper works on the very reference that is returned, so it must be built on `result` and
  // not on a copy.
  ListOfFeaturesCapabilitiesHelper helper(*this, type, result);
  if (search) {
    state = FindCapability(context, helper, *capability, inherited, copied, copyAlways);
    // A copied supported list gives this context a list of its own, so support answers taken
    // before it are dropped. Required and user-definable lists do not enter the support test, and
    // copying them leaves the cache alone. Callers must not hold entries of the support caches
    // across a search.
    if (copied && type == DataModelIds::CAPTYPE_SUPPORTED_FEATURES &&
        context.GetFeatureId().GetFeatureEnum() != kPrintJotfFeature) {
      ClearIsSupportedCache();
    }
  } else if (CapabilityId::DoesCapabilityIdExist(owner, type)) {
    // Without a search only the value stored at exactly this place counts: there is no support
    // test, no inheritance and no copy, and both flags stay false.
    state = helper.Evaluate(settings, *capability);
  }
  return result;
}

ListOfFeaturesSettingsReference CapabilitiesManager::GetListOfFeaturesSettingsReference(
    FeatureIdWithContext const& context, bool* inherited, bool* copied, bool search, bool copyAlways) const {
  // The state is dropped, so this form suits callers to whom a missing list and an empty one are
  // the same. Either flag pointer may be null.
  int state = Settings::SETTING_NOT_FOUND;
  bool wasInherited = false;
  bool wasCopied = false;
  ListOfFeaturesSettingsReference result = GetListOfFeatures(context, DataModelIds::CAPTYPE_SUPPORTED_FEATURES, state,
                                                             wasInherited, wasCopied, search, copyAlways);
  if (inherited) *inherited = wasInherited;
  if (copied) *copied = wasCopied;
  return result;
}

bool CapabilitiesManager::IsFeatureInListOfFeatures(FeatureIdWithContext const& context,
                                                    DataModelIds::CapabilityTypeEnum type, FeatureId const& feature,
                                                    bool search, bool whenAbsent) const {
  int state = Settings::SETTING_NOT_FOUND;
  bool inherited = false;
  bool copied = false;
  ListOfFeaturesSettingsReference list = GetListOfFeatures(context, type, state, inherited, copied, search, false);
  // `whenAbsent` answers for a missing list, not for a feature missing from a list. With a list
  // {a, b}, asking for c gives false even when `whenAbsent` is true.
  if (state == Settings::SETTING_NOT_FOUND) return whenAbsent;
  return list.GetAsSharedFeatureIdIndexedSets().IsFeatureIdInAnySet(feature);
}

// ---- The support test -------------------------------------------------------------------------

bool CapabilitiesManager::IsFeatureSupported(FeatureIdWithContext const& feature, bool useCache,
                                             bool useCacheBelow) const {
  // Support does not depend on job-ticket context settings, so they are stripped first and the
  // variants of a path share one cache entry.
  if (feature.ContainsCpssContextSettings()) {
    return IsFeatureSupported(*feature.GetFeatureWithoutCpssContextSettings(), useCache, useCacheBelow);
  }
  // `useCache` governs the entry of this feature alone; `useCacheBelow` is passed on for the
  // features and contexts that its answer rests on.
  if (useCache && !m_isSupportedCache.IsEmpty()) {
    if (CapabilityCache::Entry const* entry = m_isSupportedCache.Find(feature)) return entry->value;
  }
  // A path without a setting parent counts as supported; this is one of the places where the climb
  // through the enclosing contexts ends.
  const std::optional<FeatureIdWithContext> parent = SettingParentOf(feature);
  const bool supported =
      !parent || IsFeatureSupportedInContext(*parent, feature.GetFeatureId(), useCacheBelow, useCacheBelow);
  // The answer is stored only after the recursion, which may copy a list and so empty this cache.
  // Inserted earlier, it would be lost, and a pointer to an entry kept across the call could
  // dangle. Negative answers are stored too.
  if (useCache) m_isSupportedCache.Insert(feature.SharedClone(), supported);
  return supported;
}

bool CapabilitiesManager::IsFeatureSupportedInContext(FeatureIdWithContext const& context, FeatureId const& feature,
                                                      bool useCache, bool useCacheBelow) const {
  if (context.ContainsCpssContextSettings()) {
    return IsFeatureSupportedInContext(*context.GetFeatureWithoutCpssContextSettings(), feature, useCache,
                                       useCacheBelow);
  }
  // The key is a feature path as in IsFeatureSupported, since both methods look up and fill the
  // same cache.
  const FeatureIdWithContext key(context, feature);
  if (useCache && !m_isSupportedCache.IsEmpty()) {
    if (CapabilityCache::Entry const* entry = m_isSupportedCache.Find(key)) return entry->value;
  }
  const bool supported = IsFeatureSupportedInContextUncached(context, feature, useCache, useCacheBelow);
  if (useCache) m_isSupportedCache.Insert(key.SharedClone(), supported);
  return supported;
}

bool CapabilitiesManager::IsFeatureSupportedInContextUncached(FeatureIdWithContext const& context,
                                                              FeatureId const& feature, bool useCache,
                                                              bool useCacheBelow) const {
  // The structure first: the enclosing collection, or else the context itself.
  bool structureSupported = true;
  // The climb takes one step at a time: for f inside collection c in context job/x, it asks for c
  // in job/x, then, as c has no parent feature, for job/x itself, and so on until the context is
  // the job. A feature without a parent feature directly in the job has nothing above it to test.
  if (std::unique_ptr<FeatureId> parent = feature.GetParentFeature()) {
    structureSupported = IsFeatureSupportedInContext(context, *parent, useCacheBelow, useCacheBelow);
  } else if (!context.IsFeatJob()) {
    structureSupported = IsFeatureSupported(context, useCacheBelow, useCacheBelow);
  }
  // An unsupported enclosing structure settles the answer before any list of this context is read,
  // even if such a list names the feature.
  if (!structureSupported) return false;

  // A job-ticket context companion is listed under the parent feature it stands for.
  FeatureId listed = feature;
  if (feature.GetParentFeatureTypeEnum() == DataModelIds::PFE_CPSS_CONTEXT_PARENT) {
    // When no corresponding parent feature is found, the feature is looked up under its own id.
    if (std::unique_ptr<FeatureId> parent = feature.TryToGetParentFeatureCorrespondingToThisContextFeature()) {
      listed = *parent;
    }
  }
  // The context's own list is asked first; the way through the parent feature's list costs a
  // further support test and is taken only when the first fails.
  return IsFeatureInSupportedList(context, listed, useCache) ||
         IsSupportedThroughParentFeature(context, listed, useCache);
}

// The support test asks the same context's list for each of its features: the list's sets are
// read once (a search, a reference and its sets each time before) until the support cache goes.
bool CapabilitiesManager::IsFeatureInSupportedList(FeatureIdWithContext const& context, FeatureId const& feature,
                                                   bool useCache) const {
  // A caller that bypasses the cache gets a fresh search, and m_supportedLists is neither read nor
  // filled.
  if (!useCache) return IsFeatureInListOfFeatures(context, DataModelIds::CAPTYPE_SUPPORTED_FEATURES, feature, true, false);
  auto found = m_supportedLists.find(context);
  if (found == m_supportedLists.end()) {
    int state = Settings::SETTING_NOT_FOUND;
    bool inherited = false;
    bool copied = false;
    ListOfFeaturesSettingsReference const list =
        GetListOfFeatures(context, DataModelIds::CAPTYPE_SUPPORTED_FEATURES, state, inherited, copied, true, false);
    // Kept after the search: a list it copied has emptied the caches already.
    SupportedList entry{state != Settings::SETTING_NOT_FOUND, SharedFeatureIdIndexedSets()};
    // A context without a list is kept too, with `found` false, so that it is not searched for
    // again with each feature.
    if (entry.found) entry.sets = list.GetAsSharedFeatureIdIndexedSets();
    // The map keeps its own clone of the path, because `context` belongs to the caller and may be
    // gone by the next lookup.
    found = m_supportedLists.emplace(context.SharedClone(), std::move(entry)).first;
  }
  return found->second.found && found->second.sets.IsFeatureIdInAnySet(feature);
}

bool CapabilitiesManager::IsSupportedThroughParentFeature(FeatureIdWithContext const& context,
                                                          FeatureId const& feature, bool useCache) const {
  // A feature may be listed by its parent collection and not by the context. If the job's list
  // names c but not f, and the list at job/c names f, then f is supported in the job through c.
  std::unique_ptr<FeatureId> parent = feature.GetParentFeature();
  if (!parent) return false;
  // The parent must itself be supported in this context; a list left under an unsupported
  // collection does not count.
  if (!IsFeatureSupportedInContext(context, *parent, useCache, true)) return false;
  return IsFeatureInListOfFeatures(FeatureIdWithContext(context, *parent), DataModelIds::CAPTYPE_SUPPORTED_FEATURES,
                                   feature, true, false);
}

// ---- Queries ----------------------------------------------------------------------------------

SharedFeatureIdIndexedSets CapabilitiesManager::GetSupportedFeatureSets(SettingIdWithContext const& context) const {
  FeatureIdWithContext plain = AsFeaturePath(context);
  // Context settings are dropped as in the support test, so the variants of a context answer with
  // the same sets.
  if (context.ContainsCpssContextSettings()) plain = AsFeaturePath(*context.GetWithoutCpssContextSettings());
  return GetListOfFeaturesSettingsReference(plain, nullptr, nullptr).GetAsSharedFeatureIdIndexedSets();
}

ListOfFeaturesSettingsReference CapabilitiesManager::GetUserDefinableFeatures(FeatureIdWithContext const& context) const {
  // The state is not passed on; IsFeatureInListOfFeatures is the way to tell a missing list from
  // one that lacks a feature.
  int state = Settings::SETTING_NOT_FOUND;
  bool inherited = false;
  bool copied = false;
  return GetListOfFeatures(context, DataModelIds::CAPTYPE_USER_DEFINABLE, state, inherited, copied, true, false);
}

ListOfFeaturesSettingsReference CapabilitiesManager::GetRequiredFeatures(FeatureIdWithContext const& context) const {
  // The search may read supported lists to narrow its candidates and, once integration is
  // complete, may copy a list into the capabilities, so this const query can still change what is
  // stored.
  int state = Settings::SETTING_NOT_FOUND;
  bool inherited = false;
  bool copied = false;
  return GetListOfFeatures(context, DataModelIds::CAPTYPE_REQUIRED_FEATURES, state, inherited, copied, true, false);
}

bool CapabilitiesManager::GetIntegerRange(FeatureIdWithContext const& feature, int& min, int& max) const {
  // A feature that has no integer range in the dictionary returns here with `min` and `max`
  // untouched and without the cost of a support test.
  if (!CapabilityId::DoesCapabilityIdExist(feature.GetFeatureId(), DataModelIds::CAPTYPE_INT_RANGE)) return false;
  RangeValuesCapabilitiesHelper helper(min, max);
  return FindCapabilityOfType(feature, helper, DataModelIds::CAPTYPE_INT_RANGE);
}

bool CapabilitiesManager::GetDimensionRange(FeatureIdWithContext const& feature, Dimension& min, Dimension& max) const {
  // No dictionary test is needed in front: FindCapability makes it and reports an unknown
  // capability as not found.
  RangeOfDimensionValuesCapabilitiesHelper helper(min, max);
  return FindCapabilityOfType(feature, helper, DataModelIds::CAPTYPE_DIMENSION_RANGE);
}

void CapabilitiesManager::GetSupportedPageSizes(FeatureIdWithContext const& feature, std::vector<PageSize>& sizes) const {
  sizes.clear();
  std::vector<ValueId> values;
  GetSupportedValues(feature, values);
  MediaHandler& media = GetMediaHandler();
  for (ValueId const& value : values) {
    // The wildcard stands for no particular page size and is left out, so `sizes` can be shorter
    // than the list of values: {A, wildcard, B} gives two sizes.
    if (value.GetValueEnum() != ValueId::kWildcardValue) sizes.push_back(media.GetPageSize(value));
  }
}

bool CapabilitiesManager::GetSupportedResolutions(FeatureIdWithContext const& feature,
                                                  std::vector<Resolution>& resolutions) const {
  resolutions.clear();
  // This reads the same capability type as GetSupportedValues; only the helper differs, delivering
  // resolutions instead of value ids.
  ResolutionValuesCapabilitiesHelper helper(resolutions);
  return FindCapabilityOfType(feature, helper, DataModelIds::CAPTYPE_SUPPORTED_VALUES);
}

bool CapabilitiesManager::GetListOfRanges(FeatureIdWithContext const& feature, std::vector<RangeOfInteger>& ranges) const {
  // Clearing comes before the early return, so a feature without this capability does not leave
  // the ranges of an earlier call in the vector.
  ranges.clear();
  if (!CapabilityId::DoesCapabilityIdExist(feature.GetFeatureId(), DataModelIds::CAPTYPE_LIST_OF_RANGES)) return false;
  RangeOfIntegerValuesCapabilitiesHelper helper(ranges);
  return FindCapabilityOfType(feature, helper, DataModelIds::CAPTYPE_LIST_OF_RANGES);
}

bool CapabilitiesManager::GetSupportedValues(FeatureIdWithContext const& feature, std::vector<ValueId>& values) const {
  bool found = false;
  GetSupportedValuesReference(feature, &found).GetVectorOfValues(values);
  return found;
}

ListOfValuesSettingsReference CapabilitiesManager::GetSupportedValuesReference(FeatureIdWithContext const& feature,
                                                                               bool* found) const {
  // The reference is returned even when nothing was found, so a caller that needs the difference
  // must pass `found`, which may otherwise be null.
  ListOfValuesSettingsReference result;
  ListOfValuesCapabilitiesHelper helper(result);
  const bool present = FindCapabilityOfType(feature, helper, DataModelIds::CAPTYPE_SUPPORTED_VALUES);
  if (found) *found = present;
  return result;
}

CXString CapabilitiesManager::GetSupportedCharacters(FeatureIdWithContext const& feature, bool* found) const {
  CXString characters;
  if (!CapabilityId::DoesCapabilityIdExist(feature.GetFeatureId(), DataModelIds::CAPTYPE_SUPPORTED_CHARS)) {
    return characters;
  }
  CharactersCapabilitiesHelper helper(characters);
  const bool present = FindCapabilityOfType(feature, helper, DataModelIds::CAPTYPE_SUPPORTED_CHARS);
  if (found) *found = present;
  return characters;
}

bool CapabilitiesManager::GetIsSupportedCapability(FeatureIdWithContext const& feature, bool* found) const {
  // False can mean a stored false or no capability at all, and only `found` tells which. This
  // stored flag is separate from the support test: IsFeatureSupported goes by the lists and does
  // not read it.
  bool supported = false;
  IsSupportedCapabilitiesHelper helper(supported);
  const bool present = FindCapabilityOfType(feature, helper, DataModelIds::CAPTYPE_IS_SUPPORTED);
  if (found) *found = present;
  return supported;
}

void CapabilitiesManager::GetUnknownFeatures(std::vector<FeatureId>& features) const {
  features.clear();
  int state = Settings::SETTING_NOT_FOUND;
  // The job's list is read straight from the settings as it is stored, with no inheritance and no
  // copying. Only features named in that one list are examined, not those in the lists of
  // collections below it.
  const ListOfFeaturesSettingsReference root = GetWorkingSettings().GetListOfFeaturesSettingsReference(
      CapabilityIdWithContext::GetConstantCapabilityIdWithContext(
          static_cast<DataModelIds::tagFeatureEnum>(FeatureId::kJobFeature), DataModelIds::CAPTYPE_SUPPORTED_FEATURES),
      state);
  if (state == Settings::SETTING_NOT_FOUND) return;
  std::vector<FeatureId> listed;
  root.GetVectorOfFeatures(listed);
  for (FeatureId const& feature : listed) {
    if (IsUnknownFeature(FeatureIdWithContext(feature))) features.push_back(feature);
  }
}

void CapabilitiesManager::GetAllSupportedContextsForFeature(FeatureId const& feature,
                                                            std::vector<FeatureIdWithContext>& contexts) const {
  m_pServices->GetFeatureContextTrackerRef().GetSupportedContexts(feature, contexts);
}

bool CapabilitiesManager::IsFeatureRequired(FeatureIdWithContext const& feature) const { return IsRequired(feature); }

bool CapabilitiesManager::IsFeatureUserDefinableInContext(SettingIdWithContext const& context,
                                                          FeatureId const& feature) const {
  // A status feature is not user-definable even if a list names it.
  if (IsStatus(feature)) return false;
  return IsFeatureInListOfFeatures(AsFeaturePath(context), DataModelIds::CAPTYPE_USER_DEFINABLE, feature, true, false);
}

bool CapabilitiesManager::IsFeatureUserDefinable(FeatureIdWithContext const& feature, bool) const {
  const std::optional<FeatureIdWithContext> parent = SettingParentOf(feature);
  // A path without a setting parent has no context whose list could name it. The unnamed second
  // parameter has no effect on the answer.
  if (!parent) return false;
  return IsFeatureUserDefinableInContext(*parent, feature.GetFeatureId());
}

MediaHandler& CapabilitiesManager::GetMediaHandler() const { return m_pServices->GetMediaHandlerRef(); }

SharedPtr<std::vector<FeatureId>> CapabilitiesManager::GetEffectiveRequiredFeatures(
    FeatureIdWithContext const& context) const {
  // This is the object form of GetEffectiveRequiredFeatureEnums, with the same features in the
  // same order. Each call makes a new vector, and with no required features the vector is empty,
  // not null.
  RequiredFeatureEnums numbers;
  GetEffectiveRequiredFeatureEnums(context, numbers);
  SharedPtr<std::vector<FeatureId>> result(new std::vector<FeatureId>());
  result.Get()->reserve(numbers.size());
  for (DataModelIds::tagFeatureEnum number : numbers) result.Get()->emplace_back(number);
  return result;
}

void CapabilitiesManager::GetEffectiveRequiredFeatureEnums(FeatureIdWithContext const& context,
                                                           RequiredFeatureEnums& result) const {
  result.clear();
  // The supported features are taken by number first (the required list's search may copy a
  // list into the capabilities), into room on the stack: a block of a kilobyte or more on the
  // heap makes the allocator consolidate all its small free chunks first.
  InlineVector<DataModelIds::tagFeatureEnum, 512> supported;
  GetListOfFeaturesSettingsReference(context, nullptr, nullptr)
      .VisitFeatureEnums([&supported](DataModelIds::tagFeatureEnum number) { supported.push_back(number); });
  // With nothing supported, nothing can be required, and the search for the required list is
  // saved.
  if (supported.empty()) return;
  const ListOfFeaturesSettingsReference required = GetRequiredFeatures(context);
  for (DataModelIds::tagFeatureEnum number : supported) {
    const FeatureId feature(number);
    // The rule comes before the list. Of the supported features a (always required), b (never), c
    // and d (may be), with a required list {b, c}, the result is {a, c}: a needs no listing, and
    // listing b does not help it.
    const DataModelIds::RequiredEnum rule = GetRequiredEnum(feature);
    if (rule == DataModelIds::RE_ALWAYS_REQUIRED ||
        (rule != DataModelIds::RE_NEVER_REQUIRED && required.IsFeatureIdInList(feature))) {
      result.push_back(number);
    }
  }
}

void CapabilitiesManager::MakeFeatureRequired(FeatureIdWithContext const& feature) {
  const std::optional<FeatureIdWithContext> parent = SettingParentOf(feature);
  if (!parent) return;
  // The feature is added to the required list of its parent context, and observers are notified
  // only afterwards, so that they find the list already changed.
  AddRequiredFeature(*parent, feature.GetFeatureId(), true);
  m_pServices->NotifyObservers();
}

// ---- Policies ---------------------------------------------------------------------------------

bool CapabilitiesManager::IsRequired(FeatureIdWithContext const& feature) const {
  FeatureId const& id = feature.GetFeatureId();
  if (id.GetFeatureEnum() == FeatureId::kJobFeature) return true;
  // Only RE_MAY_BE_REQUIRED consults the parent's required list, and a missing list means not
  // required. The feature's own support is not tested here, unlike in
  // GetEffectiveRequiredFeatureEnums, which starts from the supported features.
  switch (GetRequiredEnum(id)) {
    case DataModelIds::RE_ALWAYS_REQUIRED:
      return true;
    case DataModelIds::RE_MAY_BE_REQUIRED: {
      const std::optional<FeatureIdWithContext> parent = SettingParentOf(feature);
      return parent && IsFeatureInListOfFeatures(*parent, DataModelIds::CAPTYPE_REQUIRED_FEATURES, id, true, false);
    }
    default:
      return false;
  }
}

bool CapabilitiesManager::IsReadOnly(FeatureIdWithContext const& feature, bool) const {
  FeatureId const& id = feature.GetFeatureId();
  // Any one of these grounds is enough, whatever values the capabilities allow. The unnamed second
  // parameter plays no part.
  if (m_bAllReadOnly || IsStatus(id) || IsNonDocumentFeatureInDocumentMode(feature) ||
      IsNonDeviceFeatureInDeviceMode(feature) || IsCodeDriven(id) || IsImmutable(feature)) {
    return true;
  }
  // Only a required feature goes on to the single-choice test; an optional one with just one
  // supported value stays writable.
  if (!IsRequired(feature)) return false;
  return IsSingleChoice(feature);
}

// A required feature is read-only when its capabilities leave the user a single choice.
bool CapabilitiesManager::IsSingleChoice(FeatureIdWithContext const& feature) const {
  switch (feature.GetFeatureId().GetSyntax()) {
    case AttributeValue::AVTE_OPTION: {
      bool found = false;
      const ListOfValuesSettingsReference values = GetSupportedValuesReference(feature, &found);
      // One listed value is a single choice only if the user cannot define others: a list {A} is
      // read-only by this test, but not when the feature is also user-definable.
      return values.GetSize() == 1 && !IsFeatureUserDefinable(feature, true);
    }
    case AttributeValue::AVTE_INTEGER:
    case AttributeValue::AVTE_RANGEOFINTEGER: {
      int min = 0;
      int max = 0;
      // A range of 5 to 5 is a single choice, 1 to 99 is not. The zeros set above remain when the
      // dictionary has no integer range for the feature, and equal bounds count as a single
      // choice.
      GetIntegerRange(feature, min, max);
      return min == max;
    }
    case AttributeValue::AVTE_DIMENSION:
    case AttributeValue::AVTE_RANGEOFDIMENSION: {
      Dimension min;
      Dimension max;
      GetDimensionRange(feature, min, max);
      // The bounds are equal when neither is less than the other, so this is the dimension form of
      // the integer test above.
      return !(min < max) && !(max < min);
    }
    default:
      return false;
  }
}

bool CapabilitiesManager::IsExportableToJotf(FeatureIdWithContext const& feature) const {
  return IsExportJotfCapable(feature);
}

bool CapabilitiesManager::IsImportableFromJotf(FeatureIdWithContext const& feature) const {
  return IsImportJotfCapable(feature);
}

bool CapabilitiesManager::IsPrintedToJotf(FeatureIdWithContext const& feature) const {
  // The test that needs no capabilities comes first; the stored list can only narrow what it lets
  // through.
  if (!IsPrintedJotfCapable_ThisDoesNotConsiderCapabilities(feature)) return false;
  FeatureId const& id = feature.GetFeatureId();
  // Features under an implied parent are printed without consulting the list.
  if (id.GetParentFeatureTypeEnum() == DataModelIds::PFE_IMPLIED_PARENT) return true;
  const FeatureIdWithContext parent = SettingParentOf(feature).value_or(FeatureIdWithContext());
  // The list is looked for at the print feature under the same parent as the asked feature, so
  // each collection can have its own. A feature without a setting parent uses the empty path.
  const FeatureIdWithContext printed(parent, FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kPrintJotfFeature)));
  // Read as stored; no list means every feature is printed.
  return IsFeatureInListOfFeatures(printed, DataModelIds::CAPTYPE_SUPPORTED_FEATURES, id, false, true);
}

// ---- Announcements of changed lists of features -----------------------------------------------

bool CapabilitiesManager::GatherListOfFeaturesChanges(CapabilityIdWithContext const& path,
                                                      SharedFeatureIdSet const& added,
                                                      SharedFeatureIdSet const& removed,
                                                      DataModelIds::FeatureChangeEnum& change, SetOfSettingIds& parents,
                                                      SetOfSettingIds& addedIds, SetOfSettingIds& removedIds) {
  // This sorts one list's change into sets of paths, for both CollectListOfFeaturesChanges and
  // ReportListOfFeaturesChanges. False means that there is nothing to announce, and the sets are
  // then left as they were.
  if (added.IsEmpty() && removed.IsEmpty()) return false;
  if (path.GetPathKind() != AttributeId::AIE_CAPABILITYID) return false;
  const CapabilityId& capability = path.GetCapabilityId();
  if (capability.GetFeatureEnum() == kPrintJotfFeature) return false;
  switch (capability.GetCapabilityTypeEnum()) {
    case DataModelIds::CAPTYPE_SUPPORTED_FEATURES:
      change = DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED;
      break;
    case DataModelIds::CAPTYPE_REQUIRED_FEATURES:
      change = DataModelIds::FEAT_CHANGE_REQUIRED_CHANGED;
      break;
    case DataModelIds::CAPTYPE_USER_DEFINABLE:
      change = DataModelIds::FEAT_CHANGE_USER_DEFINABLE_CHANGED;
      break;
    default:
      return false;
  }
  const bool supportedList = change == DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED;
  // The members of an implied parent are members of the collection around it too.
  if (supportedList && capability.GetFeatureId().GetParentFeatureTypeEnum() == DataModelIds::PFE_IMPLIED_PARENT) {
    std::unique_ptr<SettingIdWithContext> parent = path.GetSettingParent();
    if (parent && parent->GetPathKind() == AttributeId::AIE_FEATUREID) {
      // What goes in is the supported list of the collection one step up; both callers announce it
      // as a changed value, not as a changed feature.
      parents.InsertSetting(CapabilityIdWithContext(AsFeaturePath(*parent), DataModelIds::CAPTYPE_SUPPORTED_FEATURES));
    }
  }

  const SharedPtr<FeatureIdWithContext> context = path.GetFeatureIdWithContext();
  const bool requiredList = change == DataModelIds::FEAT_CHANGE_REQUIRED_CHANGED;
  auto collect = [&](SharedFeatureIdSet const& features, SetOfSettingIds& ids) {
    // One table for the whole list: growing it a feature at a time rehashes it over and over,
    // each time a larger bucket array among the small nodes.
    ids.Reserve(features.GetSize());
    auto one = [&](FeatureId const& feature) {
      // The list decides only for features that may be required. If a required list gains a
      // (always required) and b (may be), only b is reported, because a's state did not change.
      // The room reserved above is therefore an upper limit.
      if (requiredList && GetRequiredEnum(feature) != DataModelIds::RE_MAY_BE_REQUIRED) return;
      // The feature's setting path in the context, as GetSettingIdWithContextForCapability
      // places it, made with its block in one allocation.
      auto id = SetOfSettingIds::SharedPath::Make<FeatureIdWithContext>(*context.Get());
      Settings::PlaceChildFeatureOnPath(*id.Get(), feature, false);
      ids.InsertSetting(id);
    };
    // A set still kept as numbers is read as numbers, not made into objects for this walk.
    if (SharedFeatureIdSet::FeatureEnums const* numbers = features.GetCompactFeatureEnums()) {
      for (DataModelIds::tagFeatureEnum number : *numbers) one(FeatureId(number));
    } else {
      for (SharedFeatureIdSet::SharedFeatureId const& feature : features.GetSetRef()) one(*feature.Get());
    }
  };
  collect(added, addedIds);
  collect(removed, removedIds);
  // The listener is told during gathering, before any observer hears of the change, so one change
  // must be gathered only once. It is not called when no path is left, as when a required list
  // gained only features that are always required.
  if (m_pSupportedFeatureListener && (!addedIds.IsEmpty() || !removedIds.IsEmpty())) {
    m_pSupportedFeatureListener->SupportedFeaturesHaveChanged(*context.Get(), addedIds, removedIds);
  }
  // True is returned even if both sets of ids came out empty, so callers must cope with empty
  // sets.
  return true;
}

void CapabilitiesManager::CollectListOfFeaturesChanges(CapabilityIdWithContext const& path,
                                                       SharedFeatureIdSet const& added,
                                                       SharedFeatureIdSet const& removed, ChangeMap& changes) {
  DataModelIds::FeatureChangeEnum change = DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED;
  SetOfSettingIds parents;
  SetOfSettingIds addedIds;
  SetOfSettingIds removedIds;
  if (!GatherListOfFeaturesChanges(path, added, removed, change, parents, addedIds, removedIds)) return;
  auto kind = [&](DataModelIds::FeatureChangeEnum which) -> SetOfSettingIds& {
    // The map may already hold changes from other lists: an existing set is added to, not
    // replaced.
    auto found = changes.find(FeatureChangeId(which));
    if (found == changes.end())
      found = changes.emplace(FeatureChangeId(which), SharedPtr<SetOfSettingIds>(new SetOfSettingIds())).first;
    // The set is held through a shared pointer, so the references taken below stay valid while
    // further kinds are added to the map.
    return *found->second.Get();
  };
  // Every kind is present once a list has announced, empty or not.
  SetOfSettingIds& values = kind(DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
  SetOfSettingIds& supported = kind(DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED);
  SetOfSettingIds& required = kind(DataModelIds::FEAT_CHANGE_REQUIRED_CHANGED);
  SetOfSettingIds& userDefinable = kind(DataModelIds::FEAT_CHANGE_USER_DEFINABLE_CHANGED);
  values.InsertSettings(parents);
  SetOfSettingIds& changed = change == DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED ? supported
                             : change == DataModelIds::FEAT_CHANGE_REQUIRED_CHANGED ? required
                                                                                     : userDefinable;
  changed.InsertSettings(addedIds);
  changed.InsertSettings(removedIds);
  // A feature new in the supported list may also have become required or user-definable, so it is
  // reported under those kinds too; a removed one is not. If a is added and b removed, the
  // supported kind gets {a, b} and the other two get {a}.
  if (change == DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED && !addedIds.IsEmpty()) {
    required.InsertSettings(addedIds);
    userDefinable.InsertSettings(addedIds);
  }
}

// The kinds are announced in the order of a change map, each from the gathered sets themselves:
// a supported list's added features are the supported, required and user-definable changes at
// once, and copies of them for each kind (a table node a path) cost a third of the gathering.
void CapabilitiesManager::ReportListOfFeaturesChanges(CapabilityIdWithContext const& path,
                                                      SharedFeatureIdSet const& added,
                                                      SharedFeatureIdSet const& removed) {
  // This announces at once what CollectListOfFeaturesChanges would put into a map, so the
  // assignment of features to kinds must stay the same in both methods.
  DataModelIds::FeatureChangeEnum change = DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED;
  SetOfSettingIds parents;
  SetOfSettingIds addedIds;
  SetOfSettingIds removedIds;
  if (!GatherListOfFeaturesChanges(path, added, removed, change, parents, addedIds, removedIds)) return;
  // The union is built only when something was removed; otherwise the added ids are already the
  // whole change and are used without a copy.
  std::optional<SetOfSettingIds> both;
  if (!removedIds.IsEmpty()) {
    both.emplace();
    both->InsertSettings(addedIds);
    both->InsertSettings(removedIds);
  }
  Settings& settings = GetWorkingSettings();
  settings.NotifyObserversOfChange(parents, FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED));
  FeatureChangeId const required(DataModelIds::FEAT_CHANGE_REQUIRED_CHANGED);
  FeatureChangeId const userDefinable(DataModelIds::FEAT_CHANGE_USER_DEFINABLE_CHANGED);
  if (change != DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED) {
    // A change of a required or user-definable list concerns its own kind alone, with added and
    // removed features announced together.
    settings.NotifyObserversOfChange(both ? *both : addedIds, FeatureChangeId(change));
    return;
  }
  // The kinds of one set are announced from one reading of it.
  FeatureChangeId const supported(DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED);
  if (both) {
    // With removals the sets differ, so the supported kind takes the union and the other two take
    // the added ids only. It goes first to keep the order of kinds.
    settings.NotifyObserversOfChange(*both, supported);
    settings.NotifyObserversOfChanges(addedIds, {required, userDefinable});
  } else {
    // Without removals all three kinds share the same ids, so a single call announces them in that
    // order.
    settings.NotifyObserversOfChanges(addedIds, {supported, required, userDefinable});
  }
}
