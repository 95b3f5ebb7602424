// Settings: resolving a path to its value (finding, and in create mode making, the lists along
// the path), the readers with their state codes, child paths, trackers and default values.
#include "Settings.h"

#include <algorithm>
#include <iterator>

#include "AttributeFilter.h"
#include "AttributeValueFactory.h"
#include "BooleanValue.h"
#include "CapabilityId.h"
#include "CapabilityIdWithContext.h"
#include "DateTimeValue.h"
#include "DeferSettingsNotifications.h"
#include "DimensionValue.h"
#include "ExceptionClasses.h"
#include "FeatureIdWithContext.h"
#include "IDefaultValuesProvider.h"
#include "IntegerValue.h"
#include "ListItemCountTracker.h"
#include "ListOfAttributes.h"
#include "ListOfFeaturesSettingsReference.h"
#include "ListOfValuesSettingsReference.h"
#include "NestedAttributeId.h"
#include "OptionValue.h"
#include "RangeOfDimensionValue.h"
#include "RangeOfInteger.h"
#include "RangeOfIntegerValue.h"
#include "Resolution.h"
#include "ResolutionValue.h"
#include "StringValue.h"
#include "TalmoThrow.h"

namespace {

constexpr WCHAR kSourceFile[] = u"datamodel\\datamodeldll\\settings";
// The identifier of a path whose lists cannot be made names this fixed source line.
constexpr int kCreateParentListsLine = 4503;

// The members of "media-col": placed below a path, they get "media-col" in between.
constexpr LONG kMediaColMembers[] = {163, 164, 168, 174, 175, 176, 177, 178, 179, 180, 181, 182,
                                     183, 184, 185, 193, 238, 443, 444, 483, 578, 711, 732};

bool IsRootFeature(AttributeId const& id) {
  return id.GetAttributeIdType() == AttributeId::AIE_FEATUREID &&
         static_cast<FeatureId const&>(id).GetFeatureEnum() == DataModelIds::FE_TLMD_JOB;
}

bool IsFeature(AttributeId const& id, LONG feature) {
  return id.GetAttributeIdType() == AttributeId::AIE_FEATUREID &&
         static_cast<FeatureId const&>(id).GetFeatureEnum() == feature;
}

bool IsMediaColMember(LONG feature) {
  return std::find(std::begin(kMediaColMembers), std::end(kMediaColMembers), feature) != std::end(kMediaColMembers);
}

// Whether `list` takes a new item named `id` whose value is an empty list of `syntax`: a list
// of values takes only numbered items, a list of attributes only named ones, each a list.
bool CanHoldNewList(ListValue const& list, AttributeId const& id, AttributeValue::AttributeValueEnum syntax) {
  if (syntax != AttributeValue::AVTE_LISTOFVALUES && syntax != AttributeValue::AVTE_LISTOFATTRIBUTES) return false;
  bool const numbered = id.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID;
  return numbered == (list.GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES);
}

// Places `feature` on `path` whose leaf setting is `leaf`: in place of the leaf when its nested
// id contains it, else after it.
void PlaceFeatureBelow(SettingIdWithContext& path, SettingId const& leaf, FeatureId const& feature) {
  if (feature.GetNestedAttributeId().IsNestedBelow(leaf)) {
    path.SetSettingId(feature);
  } else {
    path.PushSetting(feature);
  }
}

// The state code of a value that was found.
int StateOf(bool unspecified, AttributeValue const& value) {
  return unspecified || !value.IsSpecified() ? Settings::SETTING_UNSPECIFIED : Settings::SETTING_SPECIFIED;
}

}  // namespace

// ---- Walking a path ---------------------------------------------------------------------------

ListValue* Settings::GetParentList(ListValue& root, SettingIdWithContext const& path, ItemIdVector& itemIds,
                                   bool enterTrailingList, bool create, bool& created, bool& unspecified) {
  SettingId const& leaf = path.GetSetting(itemIds);
  if (IsRootFeature(leaf)) return &root;

  ListValue* current = &root;
  // With no setting below its first one, the path's setting parent is the job itself, and need
  // not be made to be told so.
  std::unique_ptr<SettingIdWithContext> parent =
      path.HasOnlyItemIdsAfterFirstElement() ? nullptr : path.GetSettingParent();
  if (parent && !IsRootFeature(parent->GetSetting())) {
    ItemIdVector parentItems;
    ListValue* containing = GetParentList(root, *parent, parentItems, true, create, created, unspecified);
    if (!containing) return nullptr;
    if (!unspecified && containing != &root) unspecified = !containing->IsSpecified();
    SettingId const& parentSetting = parent->GetSetting();
    std::unique_ptr<AttributeId> id = parentSetting.GetAttributeId().ResolveToSpecificAttributeId(parentItems);
    if (Attribute* found = containing->FindAttribute(*id)) {
      // A parent that holds no list cannot hold the leaf.
      if (!found->GetValue() || !found->GetValue()->IsList()) return nullptr;
      current = &found->GetValue()->GetListValue();
      if (!unspecified) unspecified = !containing->IsSpecified();
    } else {
      if (!create || !CanHoldNewList(*containing, *id, parentSetting.GetSyntax())) return nullptr;
      current = &containing->AddListAttribute(*id, parentSetting.GetSyntax());
      if (!unspecified) unspecified = !containing->IsSpecified();
      if (containing->GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES) {
        ItemIdVector ignored;
        ReportValueChanged(*parent->GetWithoutLeafListOfValuesItemIds(ignored));
        if (current->GetAttributeValueType() == AttributeValue::AVTE_LISTOFATTRIBUTES) {
          FillNewListItemWithDefault(*parent, parentSetting, parentItems, *current, unspecified);
        }
      }
      if (!unspecified) {
        ReportValueChanged(*parent);
        ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(*parent, *current, true, true);
      }
    }
  }

  bool levelCreated = false;
  bool itemCreated = false;
  std::vector<NestedAttributeId::VisitedLevel> visited;
  ListValue* container = leaf.GetNestedAttributeId().WalkListValue(*current, itemIds, enterTrailingList, create,
                                                                  levelCreated, itemCreated, unspecified, visited);
  if (create && levelCreated && container) {
    created = true;
    std::unique_ptr<SettingIdWithContext> levelPath = path.GetSettingParent();
    if (!levelPath) levelPath = std::make_unique<FeatureIdWithContext>();
    for (auto const& [levelId, levelWasCreated] : visited) {
      levelPath = GetSettingIdWithContextForCapability(*levelPath, *levelId.Get(), true, false);
      if (!levelPath) break;
      if (!levelWasCreated) continue;
      ReportValueChanged(*levelPath);
      ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(*levelPath, *container, true, true);
    }
  }
  if (container && !unspecified && container != current) unspecified = !current->IsSpecified();
  return container;
}

void Settings::FillNewListItemWithDefault(SettingIdWithContext const& parentPath, SettingId const& parentSetting,
                                          ItemIdVector const& parentItemIds, ListValue& newItem, bool unspecified) {
  std::unique_ptr<SettingIdWithContext> itemPath = parentPath.Clone();
  ItemIdVector trailing;
  parentPath.GetSetting(trailing);
  if (parentSetting.GetUniqueSyntax() == AttributeValue::AVTE_LISTOFVALUES && trailing.empty()) {
    itemPath->PushListOfValuesItemId(ListOfValuesItemId(0));
  }
  // The item's own ids: the walk has consumed the parent's by now, and an empty vector would
  // ask for the whole list's default instead of the item's.
  ItemIdVector itemIds;
  itemPath->GetSetting(itemIds);
  if (itemIds.empty()) itemIds = parentItemIds;
  std::unique_ptr<AttributeValue> defaultValue = CreateAttributeValueForSetting(*itemPath, parentSetting, itemIds, true);
  ReportValueChanged(*itemPath);
  if (!defaultValue || !defaultValue->IsList()) return;
  DeferSettingsNotifications defer(*this);
  ImportIntoList(*itemPath, newItem, defaultValue->GetListValue(), unspecified,
                 CreateFilter(DataModelIds::FPE_ALL_FEATURES, DataModelIds::IOEFE_INCLUSIVE), false);
}

ListValue* Settings::CreateParentLists(ListValue& root, SettingIdWithContext const& path, ItemIdVector& itemIds,
                                       bool enterTrailingList, bool& created, bool& unspecified) {
  ListValue* list = GetParentList(root, path, itemIds, enterTrailingList, true, created, unspecified);
  if (!list) {
    TalmoThrowSite::Throw(u"ExceptionFeatureNotFound", &GetExceptionFeatureNotFound, kSourceFile,
                          kCreateParentListsLine, u"Settings::CreateParentLists", [] { return CXString(); });
  }
  return list;
}

ListValue* Settings::FindParentList(ListValue& root, SettingIdWithContext const& path, ItemIdVector& itemIds,
                                    bool enterTrailingList, bool& unspecified) const {
  bool created = false;
  try {
    // Without create the walk changes and announces nothing.
    return const_cast<Settings*>(this)->GetParentList(root, path, itemIds, enterTrailingList, false, created,
                                                       unspecified);
  } catch (ExceptionUnknownKeyRequest const&) {
    // A capability that no dictionary entry describes has no value in any tree.
    return nullptr;
  }
}

// ---- Finding values ---------------------------------------------------------------------------

AttributeValue* Settings::FindValueInList(ListValue& parentList, SettingId const& setting, ItemIdVector const& itemIds,
                                          AttributeId const*& usedId) {
  AttributeId const& settingAttributeId = setting.GetAttributeId();
  usedId = nullptr;
  if (settingAttributeId.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID) {
    if (itemIds.empty()) return &parentList;
    usedId = &itemIds.front();
  } else {
    usedId = &settingAttributeId;
  }
  if (Attribute* child = parentList.FindAttribute(*usedId)) return child->GetValue();
  return IsRootFeature(setting) ? &parentList : nullptr;
}

AttributeValue* Settings::FindValue(ListValue& root, SettingIdWithContext const& path, bool& unspecified) const {
  ItemIdVector itemIds;
  ListValue* list = FindParentList(root, path, itemIds, true, unspecified);
  if (!list) return nullptr;
  AttributeId const* used = nullptr;
  AttributeValue* value = FindValueInList(*list, path.GetSetting(), itemIds, used);
  if (value && !unspecified && value != list) unspecified = !list->IsSpecified();
  return value;
}

AttributeValue* Settings::FindValueWithState(SettingIdWithContext const& path, int& state) const {
  bool unspecified = false;
  AttributeValue* value = FindValue(*GetRootList(), path, unspecified);
  state = value ? StateOf(unspecified, *value) : SETTING_NOT_FOUND;
  return value;
}

Attribute* Settings::FindAttribute(ListValue& root, SettingIdWithContext const& path, bool& unspecified) const {
  ItemIdVector itemIds;
  ListValue* list = FindParentList(root, path, itemIds, true, unspecified);
  if (!list) return nullptr;
  std::unique_ptr<AttributeId> id = path.GetSetting().GetAttributeId().ResolveToSpecificAttributeId(itemIds);
  Attribute* attribute = list->FindAttribute(*id);
  if (attribute && !unspecified) unspecified = !list->IsSpecified();
  return attribute;
}

ListOfValues* Settings::FindListOfValues(ListValue& root, SettingIdWithContext const& path, ItemIdVector& itemIds,
                                         AttributeValue::AttributeValueEnum itemType, bool& unspecified) const {
  ListValue* list = FindParentList(root, path, itemIds, true, unspecified);
  if (!list || list->GetAttributeValueType() != AttributeValue::AVTE_LISTOFVALUES) return nullptr;
  auto* values = static_cast<ListOfValues*>(list);
  AttributeValue::AttributeValueEnum const held = values->GetElementSyntax();
  if (held == AttributeValue::AVTE_UNSPECIFIED || held == itemType || itemType == AttributeValue::AVTE_UNSPECIFIED) {
    return values;
  }
  return nullptr;
}

AttributeValue const* Settings::FindListValue(SettingIdWithContext const& path) const {
  bool unspecified = false;
  return FindValue(*GetRootList(), path, unspecified);
}

// ---- Readers ----------------------------------------------------------------------------------

bool Settings::IsSettingSpecified(SettingIdWithContext const& path) const {
  bool unspecified = false;
  AttributeValue const* value = FindValue(*GetRootList(), path, unspecified);
  return value && !unspecified && value->IsSpecified();
}

unsigned int Settings::GetListValueCount(SettingIdWithContext const& path) const {
  bool unspecified = false;
  AttributeValue const* value = FindValue(*GetRootList(), path, unspecified);
  if (!value || !value->IsList()) return 0;
  return static_cast<unsigned int>(value->GetListValue().GetSize());
}

std::unique_ptr<AttributeValue> Settings::GetAttributeValueCopy(SettingIdWithContext const& path, int& state) const {
  AttributeValue const* value = FindValueWithState(path, state);
  return value ? value->Clone() : nullptr;
}

AttributeValue const* Settings::FindTypedValue(SettingIdWithContext const& path,
                                               AttributeValue::AttributeValueEnum syntax, int& state) const {
  bool unspecified = false;
  Attribute const* attribute = FindAttribute(*GetRootList(), path, unspecified);
  AttributeValue const* value = attribute ? attribute->GetValue() : nullptr;
  if (!value || value->GetAttributeValueType() != syntax) {
    state = SETTING_NOT_FOUND;
    return nullptr;
  }
  state = StateOf(unspecified, *value);
  return value;
}

std::unique_ptr<AttributeId> Settings::GetOptionAttributeId(SettingIdWithContext const& path, int& state) const {
  auto const* option = static_cast<OptionValue const*>(FindTypedValue(path, AttributeValue::AVTE_OPTION, state));
  return option ? option->GetValue().Clone() : nullptr;
}

int Settings::GetOptionValue(SettingIdWithContext const& path, ValueId& value) const {
  int state = SETTING_NOT_FOUND;
  auto const* option = static_cast<OptionValue const*>(FindTypedValue(path, AttributeValue::AVTE_OPTION, state));
  if (!option) return state;
  ValueId const* held = option->GetValueIdIfValue();
  if (!held) return SETTING_NOT_FOUND;
  value = ValueId(held->GetValueEnum());
  return state;
}

int Settings::GetIntegerValue(SettingIdWithContext const& path, int& value) const {
  int state = SETTING_NOT_FOUND;
  if (auto const* found = static_cast<IntegerValue const*>(FindTypedValue(path, AttributeValue::AVTE_INTEGER, state))) {
    value = static_cast<int>(found->GetInteger());
  }
  return state;
}

int Settings::GetDimensionValue(SettingIdWithContext const& path, Dimension& value) const {
  int state = SETTING_NOT_FOUND;
  auto const* found = static_cast<DimensionValue const*>(FindTypedValue(path, AttributeValue::AVTE_DIMENSION, state));
  if (found) value = found->GetDimension();
  return state;
}

int Settings::GetStringValue(SettingIdWithContext const& path, CXString& value) const {
  int state = SETTING_NOT_FOUND;
  if (auto const* found = static_cast<StringValue const*>(FindTypedValue(path, AttributeValue::AVTE_STRING, state))) {
    value = found->GetString();
  }
  return state;
}

int Settings::GetBooleanValue(SettingIdWithContext const& path, bool& value) const {
  int state = SETTING_NOT_FOUND;
  if (auto const* found = static_cast<BooleanValue const*>(FindTypedValue(path, AttributeValue::AVTE_BOOLEAN, state))) {
    value = found->GetBoolean();
  }
  return state;
}

int Settings::GetRangeValue(SettingIdWithContext const& path, int& low, int& high) const {
  int state = SETTING_NOT_FOUND;
  auto const* found =
      static_cast<RangeOfIntegerValue const*>(FindTypedValue(path, AttributeValue::AVTE_RANGEOFINTEGER, state));
  if (found) {
    low = static_cast<int>(found->GetLowerBound());
    high = static_cast<int>(found->GetUpperBound());
  }
  return state;
}

int Settings::GetRangeOfDimensionValue(SettingIdWithContext const& path, Dimension& low, Dimension& high) const {
  int state = SETTING_NOT_FOUND;
  auto const* found =
      static_cast<RangeOfDimensionValue const*>(FindTypedValue(path, AttributeValue::AVTE_RANGEOFDIMENSION, state));
  if (found) {
    low = found->GetLowerBound();
    high = found->GetUpperBound();
  }
  return state;
}

int Settings::GetDateTimeValue(SettingIdWithContext const& path, UtcTime& value) const {
  int state = SETTING_NOT_FOUND;
  if (auto const* found = static_cast<DateTimeValue const*>(FindTypedValue(path, AttributeValue::AVTE_DATETIME, state))) {
    value = found->GetUtcTime();
  }
  return state;
}

int Settings::GetValueIdList(SettingIdWithContext const& path, std::vector<ValueId>& values) const {
  int state = SETTING_NOT_FOUND;
  ListOfValuesSettingsReference reference = GetListOfValuesSettingsReference(path, state);
  if (state != SETTING_NOT_FOUND) reference.GetVectorOfValues(values);
  return state;
}

ListOfValuesSettingsReference Settings::GetListOfValuesSettingsReference(SettingIdWithContext const& path,
                                                                         int& state) const {
  ItemIdVector itemIds;
  bool unspecified = false;
  ListOfValues* list = FindListOfValues(*GetRootList(), path, itemIds, AttributeValue::AVTE_OPTION, unspecified);
  state = list ? StateOf(unspecified, *list) : SETTING_NOT_FOUND;
  return ListOfValuesSettingsReference(list, unspecified);
}

ListOfFeaturesSettingsReference Settings::GetListOfFeaturesSettingsReference(SettingIdWithContext const& path,
                                                                             int& state) const {
  ItemIdVector itemIds;
  bool unspecified = false;
  ListOfValues* list = FindListOfValues(*GetRootList(), path, itemIds, AttributeValue::AVTE_OPTION, unspecified);
  state = list ? StateOf(unspecified, *list) : SETTING_NOT_FOUND;
  return ListOfFeaturesSettingsReference(*this, path, list, unspecified);
}

int Settings::GetResolutionList(SettingIdWithContext const& path, std::vector<Resolution>& values) const {
  ItemIdVector itemIds;
  bool unspecified = false;
  ListOfValues* list = FindListOfValues(*GetRootList(), path, itemIds, AttributeValue::AVTE_RESOLUTION, unspecified);
  if (!list) return SETTING_NOT_FOUND;
  values.clear();
  for (std::uint32_t i = 0; i < list->GetSize(); ++i) {
    AttributeValue const& item = list->GetAttributeValueByIndex(i);
    if (item.GetAttributeValueType() != AttributeValue::AVTE_RESOLUTION) continue;
    auto const& resolution = static_cast<ResolutionValue const&>(item);
    values.emplace_back(static_cast<int>(resolution.GetCrossFeed()), static_cast<int>(resolution.GetFeedDirection()),
                        static_cast<int>(resolution.GetUnits()));
  }
  return StateOf(unspecified, *list);
}

int Settings::GetRangeOfIntegerList(SettingIdWithContext const& path, std::vector<RangeOfInteger>& values) const {
  ItemIdVector itemIds;
  bool unspecified = false;
  ListOfValues* list =
      FindListOfValues(*GetRootList(), path, itemIds, AttributeValue::AVTE_RANGEOFINTEGER, unspecified);
  if (!list) return SETTING_NOT_FOUND;
  values.clear();
  for (std::uint32_t i = 0; i < list->GetSize(); ++i) {
    AttributeValue const& item = list->GetAttributeValueByIndex(i);
    if (item.GetAttributeValueType() != AttributeValue::AVTE_RANGEOFINTEGER) continue;
    auto const& range = static_cast<RangeOfIntegerValue const&>(item);
    values.emplace_back(static_cast<int>(range.GetLowerBound()), static_cast<int>(range.GetUpperBound()));
  }
  return StateOf(unspecified, *list);
}

// ---- Child paths ------------------------------------------------------------------------------

void Settings::PlaceFeatureOnPath(SettingIdWithContext& path, FeatureId const& feature) {
  PlaceFeatureBelow(path, path.GetSetting(), feature);
}

void Settings::PlaceChildFeatureOnPath(SettingIdWithContext& path, FeatureId const& child, bool resolveContextFeature) {
  FeatureId const* feature = &child;
  std::unique_ptr<FeatureId> contextParent;
  if (resolveContextFeature && feature->GetParentFeatureTypeEnum() == DataModelIds::PFE_CPSS_CONTEXT_PARENT) {
    contextParent = feature->TryToGetParentFeatureCorrespondingToThisContextFeature();
    if (contextParent) feature = contextParent.get();
  }
  // The leaf is found once, and again only after "media-col" was placed.
  SettingId const* leaf = &path.GetSetting();
  if (IsMediaColMember(feature->GetFeatureEnum()) && !IsFeature(*leaf, DataModelIds::FE_MEDIA_COL)) {
    PlaceFeatureBelow(path, *leaf, FeatureId(DataModelIds::FE_MEDIA_COL));
    leaf = &path.GetSetting();
  }
  if (!(IsFeature(*leaf, DataModelIds::FE_MEDIA_COL) && feature->GetFeatureEnum() == DataModelIds::FE_MEDIA_COL)) {
    PlaceFeatureBelow(path, *leaf, *feature);
  }
}

std::unique_ptr<SettingIdWithContext> Settings::GetSettingIdWithContextForCapability(
    SettingIdWithContext const& parentPath, AttributeId const& childId, bool /*unusedFlag*/,
    bool resolveContextFeature) const {
  switch (childId.GetAttributeIdType()) {
    case AttributeId::AIE_FEATUREID: {
      std::unique_ptr<SettingIdWithContext> path = parentPath.Clone();
      PlaceChildFeatureOnPath(*path, static_cast<FeatureId const&>(childId), resolveContextFeature);
      return path;
    }
    case AttributeId::AIE_CAPABILITYID: {
      if (parentPath.GetPathKind() != AttributeId::AIE_FEATUREID) return nullptr;
      auto const& capability = static_cast<CapabilityId const&>(childId);
      if (GetSettingsInstanceId().GetSettingsEnum() == DataModelIds::SETTINGS_CBRS) {
        return CapabilityIdWithContext::CreateCapabilityIdWithContextWithNonZeroItemIds(parentPath, capability);
      }
      return std::make_unique<CapabilityIdWithContext>(parentPath, capability);
    }
    case AttributeId::AIE_LISTOFVALUESITEMID: {
      std::unique_ptr<SettingIdWithContext> path = parentPath.Clone();
      path->PushListOfValuesItemId(static_cast<ListOfValuesItemId const&>(childId));
      return path;
    }
    default:
      return nullptr;
  }
}

std::vector<Settings::SharedPath> Settings::GetSettingIdsInContext(SettingIdWithContext const& path) const {
  std::vector<SharedPath> paths;
  bool unspecified = false;
  AttributeValue const* value = FindValue(*GetRootList(), path, unspecified);
  if (!value || !value->IsList()) return paths;
  ListValue const& list = value->GetListValue();
  for (auto iterator = list.CreateValuesIterator(); list.IsValid(*iterator); list.Increment(*iterator)) {
    AttributeId const& childId = list.GetAttribute(*iterator).GetAttributeId();
    if (auto childPath = GetSettingIdWithContextForCapability(path, childId, true, false)) {
      paths.emplace_back(childPath.release());
    }
  }
  return paths;
}

void Settings::CollectChildSettingIds(SettingIdWithContext const& path, ListValue const& list,
                                      SetOfSettingIds& out) const {
  for (auto iterator = list.CreateValuesIterator(); list.IsValid(*iterator); list.Increment(*iterator)) {
    Attribute const& child = list.GetAttribute(*iterator);
    std::unique_ptr<SettingIdWithContext> childPath =
        GetSettingIdWithContextForCapability(path, child.GetAttributeId(), false, false);
    if (!childPath) continue;
    SharedPath shared(childPath.release());
    out.InsertSetting(shared);
    if (child.GetValue() && child.GetValue()->IsList()) {
      CollectChildSettingIds(*shared.Get(), child.GetValue()->GetListValue(), out);
    }
  }
}

// ---- Trackers and defaults --------------------------------------------------------------------

ListItemCountTracker* Settings::CreateListItemCountTracker(SettingIdWithContext const& path) {
  SharedPath key = path.SharedClone();
  auto found = m_trackers.find(key);
  if (found == m_trackers.end()) {
    SharedPtr<ListItemCountTracker> tracker(new ListItemCountTracker(path, std::vector<FeatureId>()));
    found = m_trackers.emplace(key, tracker).first;
  }
  ListItemCountTracker* tracker = found->second.Get();
  if (!tracker->IsComputed()) tracker->Update(*this);
  return tracker;
}

std::unique_ptr<AttributeValue> Settings::CreateAttributeValueForSetting(SettingIdWithContext const& path,
                                                                         SettingId const& setting,
                                                                         ItemIdVector const& itemIds,
                                                                         bool requireSpecifiedList) const {
  IDefaultValuesProvider const* provider = GetDefaultValuesProvider();
  if (provider && path.GetPathKind() == AttributeId::AIE_FEATUREID) {
    std::unique_ptr<AttributeValue> value =
        provider->GetFeatureDefaultAttributeValue(static_cast<FeatureIdWithContext const&>(path));
    if (value && (!requireSpecifiedList || !value->IsList() || value->IsSpecified())) return value;
  }
  AttributeValue::AttributeValueEnum syntax = setting.GetSyntax();
  if (setting.GetUniqueSyntax() == AttributeValue::AVTE_LISTOFVALUES && itemIds.empty()) {
    syntax = AttributeValue::AVTE_LISTOFVALUES;
  }
  std::unique_ptr<AttributeValue> value = AttributeValueFactory().CreateAttributeValue(syntax);
  if (!value->IsList()) value->SetIsSpecified(false);
  return value;
}

// ---- Comparing --------------------------------------------------------------------------------

bool Settings::AreSettingValuesEqual(SettingIdWithContext const& first, SettingIdWithContext const& second,
                                     std::vector<SharedAttributeId> const& ignored) const {
  bool firstUnspecified = false;
  bool secondUnspecified = false;
  AttributeValue const* a = FindValue(*GetRootList(), first, firstUnspecified);
  AttributeValue const* b = FindValue(*GetRootList(), second, secondUnspecified);
  bool const aSpecified = a && a->IsSpecified();
  bool const bSpecified = b && b->IsSpecified();
  if (!aSpecified && !bSpecified) return true;
  if (aSpecified != bSpecified) return false;
  if (a->GetAttributeValueType() != b->GetAttributeValueType()) return false;
  if (!a->IsList()) return a->IsEqual(*b);
  return a->GetListValue().IsEqualExcluding(b->GetListValue(), ignored, false);
}
