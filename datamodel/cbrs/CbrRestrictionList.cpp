// CbrRestrictionList: reading the "restricted" settings of an item into restrictions, the
// special rules for job types, saved jobs and trays, and the comparisons.
#include "CbrRestrictionList.h"

#include <algorithm>
#include <map>

#include "CapabilityId.h"
#include "CbrRestriction.h"
#include "ExceptionClasses.h"
#include "ListOfValues.h"
#include "OptionValue.h"
#include "SettingIdWithContext.h"
#include "Settings.h"
#include "TalmoThrow.h"

namespace {

using DataModelIds::tagFeatureEnum;
using DataModelIds::tagValueEnum;

constexpr LONG kContext = 610, kRestricted = 617, kRestrictedAllBut = 618;
constexpr LONG kJob = 2, kJobType = 36, kSaveDisposition = 63, kJobHoldUntil = 153, kMedia = 162,
               kInputTray = 193, kSaveContext = 635;
constexpr LONG kNone = 5530, kSaveOnly = 5531, kPrintSave = 5532, kHoldPersonalRelease = 7092;
constexpr LONG kNormalPrint = 7890, kSecurePrint = 7891, kDelayedPrint = 7893, kSave = 7895, kPersonalPrint = 7897,
               kProofPrint = 7899, kPrintWith = 7901, kPublic = 8785, kPrivate = 8786;
// Features of the job that a device restricts as job types.
constexpr std::pair<LONG, LONG> kJobTypeFeatures[] = {
    {642, kProofPrint}, {638, kSecurePrint}, {636, kPrintWith}, {827, kDelayedPrint}};

FeatureId Feature(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId Value(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

bool Holds(std::vector<ValueId> const& values, LONG value) {
  return std::any_of(values.begin(), values.end(), [value](ValueId const& v) { return v.GetValueEnum() == value; });
}

// The child paths of the collection at `path`; false when there is no collection there.
bool Children(Settings const& settings, SettingIdWithContext const& path, std::vector<CbrRestrictionList::SharedPath>& out) {
  int state = Settings::SETTING_NOT_FOUND;
  std::unique_ptr<AttributeValue> value = settings.GetAttributeValueCopy(path, state);
  // The type of the value decides, not the number of children, so an empty collection still counts
  // as present. PopulateFromSettings depends on this for the all-but collection, which must exist
  // but hold nothing.
  if (!value || value->GetAttributeValueType() != AttributeValue::AVTE_LISTOFATTRIBUTES) return false;
  out = settings.GetSettingIdsInContext(path);
  return true;
}

// The items of a list setting: the values it names and the features it names.
void ReadItems(Settings const& settings, SettingIdWithContext const& path, std::vector<ValueId>& values,
               std::vector<FeatureId>& features) {
  int state = Settings::SETTING_NOT_FOUND;
  std::unique_ptr<AttributeValue> list = settings.GetAttributeValueCopy(path, state);
  // A missing setting or one of another type adds nothing, so callers see empty vectors instead of
  // an error.
  if (!list || list->GetAttributeValueType() != AttributeValue::AVTE_LISTOFVALUES) return;
  auto const& items = static_cast<ListOfValues const&>(*list);
  for (std::uint32_t i = 0; i < items.GetSize(); ++i) {
    AttributeValue const& item = items.GetAttributeValueByIndex(i);
    // Items other than options are passed over, since the cast below is valid only for options.
    if (item.GetAttributeValueType() != AttributeValue::AVTE_OPTION) continue;
    auto const& option = static_cast<OptionValue const&>(item);
    if (ValueId const* value = option.GetValueIdIfValue()) values.push_back(*value);
    if (FeatureId const* feature = option.GetFeatureIdIfFeature()) features.push_back(*feature);
  }
}

std::vector<ValueId> ValuesOf(Settings const& settings, SettingIdWithContext const& path) {
  std::vector<ValueId> values;
  std::vector<FeatureId> features;
  ReadItems(settings, path, values, features);
  return values;
}

struct CapabilityLess {
  bool operator()(CapabilityId const& a, CapabilityId const& b) const { return a < b; }
};
using LeafIndex = std::map<CapabilityId, CbrRestrictionList::SharedPath, CapabilityLess>;

// Takes the entry of (feature, type) out of the index; null when there is none.
CbrRestrictionList::SharedPath Take(LeafIndex& index, LONG feature, DataModelIds::CapabilityTypeEnum type) {
  auto found = index.find(CapabilityId(static_cast<tagFeatureEnum>(feature), type));
  if (found == index.end()) return CbrRestrictionList::SharedPath();
  // The path is copied out before the erase destroys the map entry. Removing the entry keeps the
  // general loop at the end of GenerateCbrRestrictionsFromListOfSettings from restricting the same
  // capability again.
  CbrRestrictionList::SharedPath path = found->second;
  index.erase(found);
  return path;
}

}  // namespace

std::unique_ptr<CbrRestrictionList> CbrRestrictionList::CreateFromSettings(SettingIdWithContext const& itemPath,
                                                                          Settings const& settings) {
  auto list = std::make_unique<CbrRestrictionList>();
  // An item that yields no restriction also fails here, and CbrInstance::CreateFromSettings then
  // rejects it.
  if (!list->PopulateFromSettings(itemPath, settings)) return nullptr;
  return list;
}

CbrRestrictionList::CbrRestrictionList() = default;

// Each restriction is copied, not shared, so the two lists can change independently.
CbrRestrictionList::CbrRestrictionList(CbrRestrictionList const& other) {
  for (SharedRestriction const& restriction : other.m_restrictions)
    m_restrictions.emplace_back(new CbrRestriction(*restriction.Get()));
}

CbrRestrictionList& CbrRestrictionList::operator=(CbrRestrictionList const& other) {
  if (this == &other) return *this;
  // The copy is completed before the swap, so an exception while copying leaves this list as it
  // was.
  CbrRestrictionList copy(other);
  m_restrictions.swap(copy.m_restrictions);
  return *this;
}

CbrRestrictionList::~CbrRestrictionList() = default;

CbrRestriction const& CbrRestrictionList::GetCbrRestriction(std::uint32_t index) const {
  if (index >= m_restrictions.size())
    TLM_THROW_EXCEPTION(ExceptionIndexOutOfBounds, u"CbrRestrictionList::GetCbrRestriction", u"");
  return *m_restrictions[index].Get();
}

// The last restriction determines the target, so the order in which restrictions are generated
// matters: when an item gives a tray restriction and then one from the general loop, the latter's
// feature is the target. An empty list gives a default FeatureId.
FeatureId CbrRestrictionList::GetTargetFeature() const {
  return m_restrictions.empty() ? FeatureId() : m_restrictions.back()->GetRestrictedFeature();
}

// Values are joined in the order of the restrictions, with duplicates kept and with the
// "unspecified" that allowed-only restrictions carry.
std::vector<ValueId> CbrRestrictionList::GetRestrictedValues() const {
  std::vector<ValueId> values;
  for (SharedRestriction const& restriction : m_restrictions) {
    std::vector<ValueId> const& own = restriction->GetRestrictionValues();
    values.insert(values.end(), own.begin(), own.end());
  }
  return values;
}

void CbrRestrictionList::ReplaceRestrictionList(FeatureId const& feature, ValueId const& value) {
  m_restrictions.clear();
  // The single new restriction forbids the value and has no rollback.
  m_restrictions.emplace_back(new CbrRestriction(feature, {value}, nullptr, true));
}

void CbrRestrictionList::AddCbrRestriction(SharedRestriction const& restriction) {
  if (restriction.Get()) m_restrictions.push_back(restriction);
}

// The restrictions are compared position by position, so the same ones in another order are not
// equal.
bool CbrRestrictionList::operator==(CbrRestrictionList const& other) const {
  if (m_restrictions.size() != other.m_restrictions.size()) return false;
  for (std::size_t i = 0; i < m_restrictions.size(); ++i)
    if (!(*m_restrictions[i].Get() == *other.m_restrictions[i].Get())) return false;
  return true;
}

// Gathers the possible rollback settings first, then turns the two restriction collections into
// restrictions that draw on them.
bool CbrRestrictionList::PopulateFromSettings(SettingIdWithContext const& itemPath, Settings const& settings) {
  std::vector<SharedPath> children;
  if (!Children(settings, itemPath, children)) return false;
  std::vector<SharedPath> candidates;
  for (SharedPath const& child : children) {
    const LONG feature = child->GetSetting().GetFeatureEnum();
    // What remains besides the context and the two collections may hold the value a restricted
    // feature rolls back to.
    if (feature != kContext && feature != kRestricted && feature != kRestrictedAllBut) candidates.push_back(child);
  }
  std::unique_ptr<SettingIdWithContext> restrictedPath = itemPath.Clone();
  restrictedPath->PushSetting(Feature(kRestricted));
  std::unique_ptr<SettingIdWithContext> allButPath = itemPath.Clone();
  allButPath->PushSetting(Feature(kRestrictedAllBut));
  std::vector<SharedPath> restricted, allBut;
  // Both collections must be present, even if empty; an item lacking either one is invalid.
  if (!Children(settings, *restrictedPath, restricted) || !Children(settings, *allButPath, allBut)) return false;
  if (!GenerateCbrRestrictionsFromListOfSettings(settings, restricted, true, candidates)) return false;
  if (!GenerateCbrRestrictionsFromListOfSettings(settings, allBut, false, candidates)) return false;
  return !m_restrictions.empty();
}

bool CbrRestrictionList::GenerateCbrRestrictionsFromListOfSettings(Settings const& settings,
                                                                   std::vector<SharedPath> const& list,
                                                                   bool isRestricted,
                                                                   std::vector<SharedPath>& candidates) {
  // Only an empty "restricted-all-but" is understood.
  if (!isRestricted && !list.empty()) return false;
  // The index allows the special capabilities to be taken out by key first, leaving the rest for
  // the general loop. If a key occurs twice, emplace keeps the first path.
  LeafIndex index;
  for (SharedPath const& path : list) {
    // The cast below is valid only for capability ids, so other settings are skipped.
    if (path->GetSetting().GetAttributeIdType() != AttributeId::AIE_CAPABILITYID) continue;
    index.emplace(static_cast<CapabilityId const&>(path->GetSetting()), path);
  }
  // This entry is handled apart from other feature lists because some of its features are
  // expressed as job types.
  if (SharedPath jobFeatures = Take(index, kJob, DataModelIds::CAPTYPE_SUPPORTED_FEATURES); jobFeatures.Get())
    GenerateCbrRestrictionsFromSupportedFeatureList(settings, *jobFeatures.Get(), isRestricted, true, candidates);
  // The values listed under the media capability become a restriction of the input tray feature.
  if (SharedPath trays = Take(index, kMedia, DataModelIds::CAPTYPE_SUPPORTED_VALUES); trays.Get())
    AddCbrRestrictionToList(settings, Feature(kInputTray), ValuesOf(settings, *trays.Get()), isRestricted, candidates);

  // Both entries are taken out together because they are interpreted together, and neither may
  // reach the general loop.
  SharedPath disposition = Take(index, kSaveDisposition, DataModelIds::CAPTYPE_SUPPORTED_VALUES);
  SharedPath saveContext = Take(index, kSaveContext, DataModelIds::CAPTYPE_SUPPORTED_VALUES);
  if (disposition.Get() || saveContext.Get()) {
    // An absent entry counts as an empty list. With s = {5531} and c = {8785}, the result is one
    // restriction of feature 635 to 8785; with s = {5531} and c empty, it is one of job type 36 to
    // 7895. With s empty, the save context alone produces nothing.
    const std::vector<ValueId> s = disposition.Get() ? ValuesOf(settings, *disposition.Get()) : std::vector<ValueId>();
    const std::vector<ValueId> c = saveContext.Get() ? ValuesOf(settings, *saveContext.Get()) : std::vector<ValueId>();
    if (Holds(s, kNone)) AddCbrRestrictionToList(settings, Feature(kJobType), {Value(kNormalPrint)}, isRestricted, candidates);
    if (Holds(s, kSaveOnly) || Holds(s, kPrintSave)) {
      // Public and private become separate restrictions, each with its own chance of a rollback.
      // These are the values that the saved-job rule in CbrList looks for.
      if (Holds(c, kPublic))
        AddCbrRestrictionToList(settings, Feature(kSaveContext), {Value(kPublic)}, isRestricted, candidates);
      if (Holds(c, kPrivate))
        AddCbrRestrictionToList(settings, Feature(kSaveContext), {Value(kPrivate)}, isRestricted, candidates);
      if (!Holds(c, kPublic) && !Holds(c, kPrivate)) {
        for (LONG kind : {kSaveOnly, kPrintSave})
          if (Holds(s, kind)) AddCbrRestrictionToList(settings, Feature(kJobType), {Value(kSave)}, isRestricted, candidates);
      }
    }
  }
  // The entry is looked up but not taken out, so the general loop still restricts the hold feature
  // itself with the listed values.
  if (auto hold = index.find(CapabilityId(static_cast<tagFeatureEnum>(kJobHoldUntil), DataModelIds::CAPTYPE_SUPPORTED_VALUES));
      hold != index.end() && Holds(ValuesOf(settings, *hold->second.Get()), kHoldPersonalRelease))
    AddCbrRestrictionToList(settings, Feature(kJobType), {Value(kPersonalPrint)}, isRestricted, candidates);

  // Visits the remaining entries in the order of CapabilityId, not in that of the settings.
  // Capability types other than features and values are ignored.
  for (auto const& [capability, path] : index) {
    if (capability.GetCapabilityTypeEnum() == DataModelIds::CAPTYPE_SUPPORTED_FEATURES) {
      GenerateCbrRestrictionsFromSupportedFeatureList(settings, *path.Get(), isRestricted, false, candidates);
    } else if (capability.GetCapabilityTypeEnum() == DataModelIds::CAPTYPE_SUPPORTED_VALUES) {
      const std::vector<ValueId> values = ValuesOf(settings, *path.Get());
      // An entry that names no values makes no restriction.
      if (!values.empty())
        AddCbrRestrictionToList(settings, Feature(capability.GetFeatureEnum()), values, isRestricted, candidates);
    }
  }
  return true;
}

// Only the features of the list are used; values read along with them are ignored. With
// isRestricted true, a feature that is not mapped to a job type gets a restriction with no values
// and notAllowed false, to which the CbrRestriction constructor adds "unspecified".
void CbrRestrictionList::GenerateCbrRestrictionsFromSupportedFeatureList(Settings const& settings,
                                                                         SettingIdWithContext const& path,
                                                                         bool isRestricted, bool mapJobTypes,
                                                                         std::vector<SharedPath>& candidates) {
  std::vector<ValueId> values;
  std::vector<FeatureId> features;
  ReadItems(settings, path, values, features);
  if (mapJobTypes) {
    // Feature 638, for example, becomes a restriction of job type 36 with value 7891. The
    // resulting restrictions follow the order of the table, not that of the list.
    for (auto const& [jobFeature, jobType] : kJobTypeFeatures) {
      auto const feature = jobFeature;  // clang 14 cannot capture a structured binding
      auto found = std::find_if(features.begin(), features.end(),
                                [feature](FeatureId const& f) { return f.GetFeatureEnum() == feature; });
      if (found == features.end()) continue;
      // Once mapped, the feature is removed so that the last loop does not restrict it in its own
      // right as well.
      features.erase(found);
      AddCbrRestrictionToList(settings, Feature(kJobType), {Value(jobType)}, isRestricted, candidates);
    }
  }
  // A forbidden feature is allowed "unspecified" only.
  for (FeatureId const& feature : features) AddCbrRestrictionToList(settings, feature, {}, !isRestricted, candidates);
}

// Finds the rollback for the feature, then appends the restriction. A rollback set in the item
// takes precedence over the built-in one.
void CbrRestrictionList::AddCbrRestrictionToList(Settings const& settings, FeatureId const& feature,
                                                 std::vector<ValueId> const& values, bool notAllowed,
                                                 std::vector<SharedPath>& candidates) {
  std::unique_ptr<AttributeValue> rollback;
  auto candidate = std::find_if(candidates.begin(), candidates.end(), [&feature](SharedPath const& path) {
    // Only a plain feature setting qualifies; a capability setting for the same feature does not
    // hold a rollback.
    return path->GetSetting().GetAttributeIdType() == AttributeId::AIE_FEATUREID &&
           path->GetSetting().GetFeatureEnum() == feature.GetFeatureEnum();
  });
  if (candidate != candidates.end()) {
    int state = Settings::SETTING_NOT_FOUND;
    rollback = settings.GetAttributeValueCopy(*candidate->Get(), state);
    // Each candidate is used once: a later restriction of the same feature no longer finds it, so
    // the order of the calls decides which one receives the rollback.
    candidates.erase(candidate);
  } else if (feature.GetFeatureEnum() == kJobType && Holds(values, kNormalPrint)) {
    // Job type is the one feature with a built-in rollback, and only when normal print is among
    // the values: 7890 then rolls back to 7897. In other cases the restriction goes without one.
    rollback = std::make_unique<OptionValue>(Value(kPersonalPrint));
  }
  m_restrictions.emplace_back(new CbrRestriction(feature, values, std::move(rollback), notAllowed));
}
