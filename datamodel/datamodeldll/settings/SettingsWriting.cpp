// Settings: every change of the tree (the setter and its entry points, the list operations,
// copying between paths and trees) and the feature changes each one announces.
#include "Settings.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <utility>

#include "AttributeFilter.h"
#include "AttributeFilterCreator.h"
#include "AttributeValueFactory.h"
#include "BasicExecutionContext.h"
#include "BooleanValue.h"
#include "CapabilityIdWithContext.h"
#include "CustomAttributeFilter.h"
#include "DeferSettingsNotifications.h"
#include "DimensionValue.h"
#include "ExecutionContextLifetime.h"
#include "FeatureIdWithContext.h"
#include "IAttributeFilterCreator.h"
#include "IListOfFeaturesNotifier.h"
#include "IntegerValue.h"
#include "ListOfAttributes.h"
#include "ListOfFeaturesSettingsReference.h"
#include "OptionValue.h"
#include "RangeOfDimensionValue.h"
#include "RangeOfInteger.h"
#include "RangeOfIntegerValue.h"
#include "Resolution.h"
#include "ResolutionValue.h"
#include "SettingsImporter.h"
#include "SettingsIntersecter.h"
#include "StringValue.h"
#include "SupportedFeatureNotificationManager.h"

namespace {

// Passed as the source file of the execution context that spans the collecting and announcing of a
// list's children.
constexpr WCHAR kSourceFile[] = u"datamodel\\datamodeldll\\settings";
// The trace context of the second announcing pass: its fixed id and source line.
constexpr int kNotifySecondPassContextId = 31634;
constexpr int kNotifySecondPassLine = 6372;

// The two kinds of change announced from here: a value that differs from before, and a list that
// was created or became specified.
constexpr DataModelIds::FeatureChangeEnum kValueChanged = DataModelIds::FEAT_CHANGE_VALUE_CHANGED;
constexpr DataModelIds::FeatureChangeEnum kParentSpecified = DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED;

// The value that an option holds when nothing is chosen.
bool IsUnspecifiedOption(AttributeValue const& value) {
  // The type tags are tested before each cast. An option whose id is not a value id gives false,
  // as does a value that is not an option.
  if (value.GetAttributeValueType() != AttributeValue::AVTE_OPTION) return false;
  AttributeId const& id = static_cast<OptionValue const&>(value).GetValue();
  return id.GetAttributeIdType() == AttributeId::AIE_VALUEID &&
         static_cast<ValueId const&>(id).GetValueEnum() == DataModelIds::VE_UNSPECIFIED_5001;
}

// The path's trailing list item ids.
Settings::ItemIdVector TrailingItems(SettingIdWithContext const& path) {
  // An empty result means that the path names the whole setting and no single item, and several
  // branches below turn on that difference.
  Settings::ItemIdVector items;
  path.GetSetting(items);
  return items;
}

// Gives the path of the list that an item belongs to, so that a change to one item can be
// announced on its list. The item ids that were cut off are thrown away.
std::unique_ptr<SettingIdWithContext> WithoutTrailingItems(SettingIdWithContext const& path) {
  Settings::ItemIdVector ignored;
  return path.GetWithoutLeafListOfValuesItemIds(ignored);
}

// Whether the path addresses a list of attributes: a collection setting, or an item of a list
// of collections.
bool AddressesListOfAttributes(SettingIdWithContext const& path) {
  // The unique syntax describes the whole setting and the plain syntax one item of it. For a list
  // whose items are collections, the path without item ids gives false, since the whole is a list
  // of values, while the same path with an item id gives true.
  Settings::ItemIdVector items;
  SettingId const& setting = path.GetSetting(items);
  if (items.empty()) return setting.GetUniqueSyntax() == AttributeValue::AVTE_LISTOFATTRIBUTES;
  return setting.GetSyntax() == AttributeValue::AVTE_LISTOFATTRIBUTES;
}

// The list of values at `path` for a whole-list write, made with the lists above it where
// missing; null when something else stands there. Its flag becomes `*specified` when that is
// given, and `changed` turns true when that flips the flag below no unspecified list.
ListOfValues* ListOfValuesToWrite(Settings& settings, SettingIdWithContext const& path, bool const* specified,
                                  bool& changed) {
  // The fifth argument makes the walk go into the list at the end of the path instead of stopping
  // at the list that holds it, so the value found is the list to write.
  Settings::ItemIdVector itemIds;
  bool created = false;
  bool unspecified = false;
  ListValue* found = settings.CreateParentLists(*settings.GetRootList(), path, itemIds, true, created, unspecified);
  if (found->GetAttributeValueType() != AttributeValue::AVTE_LISTOFVALUES) return nullptr;
  auto& list = static_cast<ListOfValues&>(*found);
  // The flag is written even below an unspecified list, but it does not count as a change there,
  // because nothing under such a list is in effect. Callers must pass in a `changed` that they
  // have initialized, since this function never sets it to false.
  if (specified && *specified != list.IsSpecified()) {
    list.SetIsSpecified(*specified);
    if (!unspecified) changed = true;
  }
  return &list;
}

}  // namespace

// ---- Reporting --------------------------------------------------------------------------------

void Settings::ReportValueChanged(SettingIdWithContext const& path) {
  // With the gate closed nothing is sent and the caller is not told, so the result of a setter
  // says whether the tree changed and not whether observers heard of it.
  if (IsNotificationGateOpen()) NotifyObserversOfPathChange(path, kValueChanged);
}

void Settings::ReportValueChanges(SetOfSettingIds const& paths) {
  if (IsNotificationGateOpen() && !paths.IsEmpty()) NotifyObserversOfChange(paths, kValueChanged);
}

// The bookkeeping applies the gate to what it records; the list-item events go out regardless.
void Settings::ReportListItemsDeleted(SettingIdWithContext const& listPath, ItemIdVector const& deleted,
                                      unsigned int countBefore) {
  // countBefore is the size the list had before the deletion. The caller has to work it out, since
  // the list has already shrunk when this is called.
  ListItemsDeleted(listPath, deleted, countBefore);
}

void Settings::ReportListItemsReordered(SettingIdWithContext const& listPath, ItemIdPairs const& pairs) {
  ListItemsReordered(listPath, pairs);
}

// Announces what a list's new state means for the values below it. SetValueHelper calls it with
// both flags false when an existing list's specified flag flips, and with both true when it has
// just added a list. All paths are collected first and announced afterwards, so the walk over the
// children has ended before an observer runs.
void Settings::ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(SettingIdWithContext const& path,
                                                                                    ListValue& list, bool created,
                                                                                    bool parentSpecifiedOrCreated) {
  // Stays in place until the method returns, so the collecting and the notifications both run
  // inside this context.
  ExecutionContextLifetime context(std::make_unique<BasicExecutionContext>(
      kNotifySecondPassContextId, CXString(kSourceFile),
      CXString(u"Settings::ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren"),
      kNotifySecondPassLine, false, CXString()));
  SetOfSettingIds valueChanged;
  SetOfSettingIds parentSpecified;
  bool const specified = list.IsSpecified();
  SupportedFeatureNotificationManager* manager = GetSupportedFeatureNotificationManager();
  // An empty list has no children to walk, but a manager is still asked about it, so the
  // collecting is skipped only when the list is empty and there is no manager.
  if (!list.IsEmpty() || manager) {
    std::unique_ptr<AttributeFilter> filter = CreateFilter(DataModelIds::FPE_ALL_FEATURES, DataModelIds::IOEFE_INCLUSIVE);
    // The negated flag becomes becameUnspecified: a list that is unspecified now makes its
    // specified children report a value change and none of them a newly specified parent.
    CollectLogicalSpecifiedStateChanges(path, list, filter.get(), !specified, valueChanged, parentSpecified, false);
  }
  // Stays empty unless the manager branch fills it. That branch announces the path itself before
  // the deferral begins, while the two announcements at the end fall within the deferral. Creating
  // the object earlier would put the path's own announcement under it too.
  std::optional<DeferSettingsNotifications> defer;
  if (parentSpecifiedOrCreated && manager) {
    NotifyObserversOfPathChange(path, kParentSpecified);
    defer.emplace(*this);
  } else if (created || specified) {
    // Without a manager, the path joins its child lists in one set and is announced together with
    // them. A list that was neither created nor is specified now has no such event of its own.
    parentSpecified.InsertSetting(path);
  }
  if (!valueChanged.IsEmpty()) ReportValueChanges(valueChanged);
  if (!parentSpecified.IsEmpty() && IsNotificationGateOpen()) NotifyObserversOfChange(parentSpecified, kParentSpecified);
}

// Walks the specified values below `list` and sorts their paths into the two sets. Without a
// manager, or when the list became unspecified, each of them counts as a value change. Otherwise
// the manager decides that by filling valueChanged itself. Lists that did not become unspecified
// also enter parentSpecified.
void Settings::CollectLogicalSpecifiedStateChanges(SettingIdWithContext const& path, ListValue& list,
                                                   AttributeFilter const* filter, bool becameUnspecified,
                                                   SetOfSettingIds& valueChanged, SetOfSettingIds& parentSpecified,
                                                   bool managerDone) {
  SupportedFeatureNotificationManager* manager = GetSupportedFeatureNotificationManager();
  bool handled = false;
  // The manager is asked only for a list that did not become unspecified, that the level above has
  // not marked as handled, and whose path the filter lets through. Without a filter it is not
  // asked at all.
  if (manager && filter && !becameUnspecified && !managerDone &&
      (filter->PassesEverySetting() || filter->IsParticipatingInImport(path, true))) {
    manager->ProcessParentListChanges(path, list.IsSpecified(), list, *filter, valueChanged, handled);
  }
  for (auto iterator = list.CreateValuesIterator(); list.IsValid(*iterator); list.Increment(*iterator)) {
    Attribute& child = list.GetAttribute(*iterator);
    AttributeValue* value = child.GetValue();
    // An unspecified child also ends the descent. If list A holds an unspecified list B with a
    // specified value C, C is not collected, because B keeps it out of effect both before and
    // after the change to A.
    if (!value || !value->IsSpecified()) continue;
    std::unique_ptr<SettingIdWithContext> childPath =
        GetSettingIdWithContextForCapability(path, child.GetAttributeId(), true, false);
    if (!childPath) continue;
    // Ownership moves from the unique pointer into one shared path, which can then be put into
    // both sets and still be used for the recursion.
    SharedPath shared(childPath.release());
    if (!manager || becameUnspecified) valueChanged.InsertSetting(shared);
    if (!value->IsList()) continue;
    if (!becameUnspecified) parentSpecified.InsertSetting(shared);
    // `handled` is what the manager answered for this list. The lists directly below receive it as
    // managerDone and then skip their own call.
    CollectLogicalSpecifiedStateChanges(*shared.Get(), value->GetListValue(), filter, becameUnspecified, valueChanged,
                                        parentSpecified, handled);
  }
}

// ---- Filters and imports ----------------------------------------------------------------------

std::unique_ptr<AttributeFilter> Settings::CreateFilter(DataModelIds::FeaturesParticipatingInFormatEnum features,
                                                        DataModelIds::IncludeOrExcludeFeaturesEnum meaning) const {
  // A creator that has been set takes precedence. Only without one is the filter built from this
  // object's feature policies, for the document and device mode.
  if (IAttributeFilterCreator* creator = GetAttributeFilterCreator()) {
    return creator->CreateAttributeFilter(features, GetContextsMode(), meaning);
  }
  return AttributeFilterCreator::Create(GetFeaturePolicies(), DataModelIds::DM_MODE_DOC_AND_DEVICE, features,
                                        GetContextsMode(), meaning);
}

void Settings::ImportIntoList(SettingIdWithContext const& path, ListValue& list, ListValue const& value,
                              bool unspecified, std::unique_ptr<AttributeFilter> filter, bool skipPreparation) {
  // The importer takes over the filter and works directly on `list`, which must already be part of
  // the tree under `path`. `unspecified` tells it that the value lies under an unspecified list.
  SettingsImporter importer(std::move(filter), *this, path, unspecified, list);
  importer.ImportSettings(value, skipPreparation);
}

// ---- The setter -------------------------------------------------------------------------------

void Settings::SetValueHelper(SettingIdWithContext const& path, std::unique_ptr<AttributeValue> value,
                              bool const* specified, bool itemSyntax, bool onlyIfSpecified,
                              SettingsList const* settingsList) {
  // Either a value is stored or only the specified flag is changed, and with neither there is
  // nothing to do. The later code relies on this: wherever value is null, `specified` is
  // dereferenced without another test. The work runs in stages: find or create the parent list,
  // find the node, write or add it, import list contents, then announce.
  if (!value && !specified) return;
  ItemIdVector const trailing = TrailingItems(path);
  SettingId const& setting = path.GetSetting();
  AttributeId const& leafId = path.GetLeafAttributeId();
  AttributeValue::AttributeValueEnum const syntax = setting.GetSyntax();
  AttributeValue::AttributeValueEnum const uniqueSyntax = setting.GetUniqueSyntax();
  bool const wholeSetting = trailing.empty();
  // For a list of options, a path without item ids expects a list of values and a path with an
  // item id expects an option. With itemSyntax set, the item's syntax is required in both cases.
  AttributeValue::AttributeValueEnum const expected = wholeSetting ? uniqueSyntax : syntax;

  // A value of another syntax than the path expects is dropped without a trace.
  if (value && value->GetAttributeValueType() != (itemSyntax ? syntax : expected)) return;

  // False only when a value is written to a whole list of values. The walk then stops at the
  // parent, where the list can be found as an attribute. When only the flag is set, the walk
  // enters the list, so the parent returned can be the very value whose flag is meant.
  bool const enterTrailingList =
      !(!itemSyntax && uniqueSyntax == AttributeValue::AVTE_LISTOFVALUES && !specified && wholeSetting);
  ItemIdVector items;
  bool created = false;
  bool unspecified = false;
  ListValue* parent = CreateParentLists(*GetRootList(), path, items, enterTrailingList, created, unspecified);

  Attribute* attribute = nullptr;
  AttributeValue* node = nullptr;
  std::unique_ptr<AttributeId> resolved;
  AttributeId const* id = nullptr;  // the id a new value is stored under: resolved, or the path's own
  // Three ways to the node. A value in item syntax is looked up by the setting's own id, a flag
  // change uses FindValueInList, and any other value uses the path's leaf id. Only the first and
  // last give an attribute, which is what replacing a value needs.
  if (itemSyntax) {
    resolved = setting.GetAttributeId().ResolveToSpecificAttributeId(items);
    id = resolved.get();
    attribute = parent->FindAttribute(*id);
  } else if (specified) {
    // If no node is found and `id` is still null afterwards, the creating branch further down is
    // skipped and the flag is not stored anywhere.
    node = FindValueInList(*parent, setting, items, id);
  } else {
    resolved = leafId.ResolveToSpecificAttributeId(items);
    id = resolved.get();
    attribute = parent->FindAttribute(*id);
  }
  if (attribute) node = attribute->GetValue();
  // Adds the direct parent's flag to what the walk found. The exception is a flag change aimed at
  // the parent itself: its old flag is about to be overwritten and must not make the change look
  // hidden.
  if (!unspecified && (!specified || itemSyntax || node != parent)) unspecified = !parent->IsSpecified();

  std::unique_ptr<AttributeValue> held;  // a list value to import below
  bool changed = false;
  if (node && value) {
    if (node->IsList()) {
      // Existing lists are never swapped for the new value. It is kept aside and imported further
      // down, so the list stays the same object in the tree.
      held = std::move(value);
    } else if (attribute && !node->IsEqual(*value) && !(onlyIfSpecified && !value->IsSpecified())) {
      // `node` still points to the value that was just replaced. It is not read again, because
      // `held` is empty on this path and the import below tests `held` first.
      attribute->ReplaceValue(std::move(value));
      changed = true;
    }
  } else if (node) {
    if (node->IsSpecified() != *specified) {
      // An option with nothing chosen cannot sensibly become specified as it is, so it first takes
      // over a default if that is an option too. The node is assigned in place and remains part of
      // the tree.
      if (*specified && IsUnspecifiedOption(*node)) {
        std::unique_ptr<AttributeValue> defaultValue = CreateAttributeValueForSetting(path, setting, trailing, false);
        if (defaultValue && defaultValue->GetAttributeValueType() == AttributeValue::AVTE_OPTION) {
          static_cast<OptionValue&>(*node) = static_cast<OptionValue const&>(*defaultValue);
        }
      }
      // Written after the default is copied in, so that the requested flag holds whatever flag the
      // copied option carried.
      node->SetIsSpecified(*specified);
      // Under an unspecified list the flip has no effect on the values below, so only the path
      // itself is announced, at the end.
      if (!unspecified && node->IsList()) {
        ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(path, node->GetListValue(), false, false);
      }
      changed = true;
    }
  } else if (id) {
    // A flag change on a missing value creates one with that flag. A plain value is stored
    // directly. For a list, an empty one goes into the tree first and the contents are imported
    // later, because the importer needs a target that is already in place.
    std::unique_ptr<AttributeValue> stored;
    if (!value) {
      stored = CreateAttributeValueForSetting(path, setting, trailing, true);
      stored->SetIsSpecified(*specified);
    } else if (!value->IsList()) {
      stored = std::move(value);
    } else {
      stored = AttributeValueFactory().CreateAttributeValue(itemSyntax ? syntax : expected);
      held = std::move(value);
    }
    // With onlyIfSpecified, a missing value is not created just to be unspecified.
    if (!(onlyIfSpecified && !stored->IsSpecified())) {
      // If the parent does not take the attribute, `node` stays null. Then nothing is imported and
      // no change is counted.
      Attribute* added = parent->AddNewAttribute(*id, std::move(stored));
      if (added) {
        changed = true;
        node = added->GetValue();
        if (node->IsList()) {
          ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(path, node->GetListValue(), true, true);
        }
        // A new item changes the list around it as well, so the list is announced under the path
        // without the item ids.
        if (parent->GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES) {
          ReportValueChanged(*WithoutTrailingItems(path));
        }
      }
    }
  }

  // Both sides must be lists. A plain value written over a stored list ends here without effect.
  if (held && held->IsList() && node && node->IsList()) {
    std::unique_ptr<AttributeFilter> filter;
    if (settingsList) {
      filter = CreateFilter(DataModelIds::FPE_CUSTOM_FEATURES, DataModelIds::IOEFE_EXCLUSIVE);
      // The listed settings are applied only if the creator really returned a custom filter. Any
      // other filter is used as it came.
      if (auto* custom = dynamic_cast<CustomAttributeFilter*>(filter.get())) {
        // The listed settings are matched by their leaf setting.
        std::vector<CustomAttributeFilter::SharedAttributeId> ids;
        // Each id is cloned and handed to a shared owner, so the filter does not depend on how
        // long the caller's list lives.
        for (SharedPath const& listed : *settingsList) ids.emplace_back(listed.Get()->GetSetting().Clone().release());
        custom->SetExportAttributes(ids, CustomAttributeFilter::MATCH_LEAF, 1);
        custom->SetImportAttributes(ids, CustomAttributeFilter::MATCH_LEAF, 1);
      }
    } else {
      filter = CreateFilter(DataModelIds::FPE_ALL_FEATURES, DataModelIds::IOEFE_INCLUSIVE);
    }
    filter->SetKindOfData(onlyIfSpecified ? 1 : 3);
    // onlyIfSpecified is also passed as skipPreparation, so such a call makes the importer leave
    // out its preparation. An import counts as a change even if it happens to bring in the same
    // values.
    ImportIntoList(path, node->GetListValue(), held->GetListValue(), unspecified, std::move(filter), onlyIfSpecified);
    changed = true;
  }

  // A write that changes nothing is still announced when a change of this path was put off earlier
  // and no deferral is active any more. Otherwise the put-off change would go unannounced by this
  // call.
  if (changed) {
    ReportValueChanged(path);
  } else if (GetDeferralCount() == 0 && IsChangeDeferred(path, kValueChanged)) {
    ReportValueChanged(path);
    changed = true;
  }
  // Changing an item of a list of plain values, such as one option among several, is announced for
  // the list too. Items that are themselves lists are left out, and so are calls that had to
  // create lists on the way.
  if (changed && !created && !trailing.empty() && uniqueSyntax == AttributeValue::AVTE_LISTOFVALUES &&
      syntax != AttributeValue::AVTE_LISTOFVALUES && syntax != AttributeValue::AVTE_LISTOFATTRIBUTES) {
    ReportValueChanged(*WithoutTrailingItems(path));
  }
}

void Settings::SetAttributeValue(SettingIdWithContext const& path, std::unique_ptr<AttributeValue> value) {
  // The common entry for writing a value. It filters out options of a foreign feature, sends lists
  // of plain values to the whole-list setters and passes everything else to SetValueHelper.
  if (!value) return;
  SettingId const& setting = path.GetSetting();
  if (value->GetAttributeValueType() == AttributeValue::AVTE_OPTION) {
    AttributeId const& held = static_cast<OptionValue const&>(*value).GetValue();
    // Only value ids are checked against the feature. An option holding another kind of id goes on
    // unchecked.
    if (held.GetAttributeIdType() == AttributeId::AIE_VALUEID) {
      auto const& valueId = static_cast<ValueId const&>(held);
      // A value of another feature is dropped.
      if (!valueId.IsAssociatedWithAnyFeature() && !valueId.IsAssociatedWithThisFeature(FeatureId(setting.GetFeatureEnum()))) {
        return;
      }
    }
  }
  AttributeValue::AttributeValueEnum const syntax = setting.GetSyntax();
  if (value->GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES && syntax != AttributeValue::AVTE_LISTOFVALUES &&
      syntax != AttributeValue::AVTE_LISTOFATTRIBUTES) {
    auto& list = static_cast<ListOfValues&>(*value);
    // The first item decides which way the list goes. An empty list counts as one of plain values,
    // so writing it clears the stored list.
    AttributeValue const* first = list.IsEmpty() ? nullptr : list.GetAttributeByIndex(0).GetValue();
    if (!first || !first->IsList()) {
      // The items are taken out of the list before they are passed on, so the list's own flag has
      // to travel separately.
      bool const flag = list.IsSpecified();
      // Lists of features need their own setter, because it keeps the cached feature set in step
      // with the tree.
      if (SettingIdWithContext::IsFeatureListSetting(path)) {
        ListOfValues::SharedFeatureIdOrderedSet extracted;
        list.ExtractFeatureIds(extracted);
        SetListOfFeatures(path, SharedFeatureIdOrderedSet(extracted.begin(), extracted.end()), false, &flag);
      } else {
        SharedAttributeValueVector items;
        list.ExtractValues(items);
        SetListOfValues(path, std::move(items), false, &flag);
      }
      return;
    }
  }
  // Everything but a list of values is treated as an item, so its type must equal the setting's
  // syntax or SetValueHelper drops it.
  bool const itemSyntax = value->GetAttributeValueType() != AttributeValue::AVTE_LISTOFVALUES;
  SetValueHelper(path, std::move(value), nullptr, itemSyntax, false, nullptr);
}

void Settings::SetListOfAttributesValue(SettingIdWithContext const& path, AttributeValue const& value) {
  // SetAttributeValue takes ownership, so the caller's value is cloned and stays untouched. This
  // works for a value of any type.
  SetAttributeValue(path, value.Clone());
}

void Settings::SetIsSpecified(SettingIdWithContext const& path, bool specified) {
  // A null value together with a flag asks SetValueHelper for a pure flag change.
  SetValueHelper(path, nullptr, &specified, false, false, nullptr);
}

// ---- Typed setters ----------------------------------------------------------------------------

void Settings::SetOptionValue(SettingIdWithContext const& path, AttributeId const& id, bool specified) {
  auto value = std::make_unique<OptionValue>(id);
  if (!specified) value->SetIsSpecified(false);
  SetAttributeValue(path, std::move(value));
}

// Like its neighbours, this wraps the plain value and relies on SetAttributeValue for the checks.
// An integer written to an option setting is dropped without an error and leaves the tree as it
// was.
void Settings::SetIntegerValue(SettingIdWithContext const& path, int value) {
  SetAttributeValue(path, std::make_unique<IntegerValue>(static_cast<LONG>(value)));
}

void Settings::SetDimensionValue(SettingIdWithContext const& path, Dimension const& value) {
  SetAttributeValue(path, std::make_unique<DimensionValue>(value));
}

void Settings::SetStringValue(SettingIdWithContext const& path, CXString const& value) {
  SetAttributeValue(path, std::make_unique<StringValue>(value));
}

void Settings::SetBooleanValue(SettingIdWithContext const& path, bool value) {
  SetAttributeValue(path, std::make_unique<BooleanValue>(value));
}

void Settings::SetRangeValue(SettingIdWithContext const& path, int low, int high) {
  // The bounds are passed on as given; this setter does not compare or reorder them.
  SetAttributeValue(path, std::make_unique<RangeOfIntegerValue>(static_cast<LONG>(low), static_cast<LONG>(high)));
}

void Settings::SetRangeOfDimensionValue(SettingIdWithContext const& path, Dimension const& low, Dimension const& high) {
  SetAttributeValue(path, std::make_unique<RangeOfDimensionValue>(low, high));
}

void Settings::SetResolutionValue(SettingIdWithContext const& path, int crossFeed, int feed, int units) {
  SetAttributeValue(path, std::make_unique<ResolutionValue>(static_cast<LONG>(crossFeed), static_cast<LONG>(feed),
                                                            static_cast<LONG>(units)));
}

// ---- List setters -----------------------------------------------------------------------------

namespace {

// Keeps the order of the ids and any duplicates.
Settings::SharedAttributeValueVector OptionItems(std::vector<ValueId> const& values) {
  Settings::SharedAttributeValueVector items;
  for (ValueId const& value : values) items.push_back(ListOfValues::SharedAttributeValue::Make<OptionValue>(value));
  return items;
}

}  // namespace

bool Settings::SetValueIdList(SettingIdWithContext const& path, std::vector<ValueId> const& values) {
  return SetListOfValues(path, OptionItems(values), false, nullptr);
}

bool Settings::SetValueIdListFromCapabilities(SettingIdWithContext const& path, std::vector<ValueId> const& values) {
  // Unlike SetValueIdList, this only adds what is missing; items already in the list stay.
  return SetListOfValues(path, OptionItems(values), true, nullptr);
}

bool Settings::SetResolutionList(SettingIdWithContext const& path, std::vector<Resolution> const& values) {
  SharedAttributeValueVector items;
  for (Resolution const& value : values) {
    items.push_back(ListOfValues::SharedAttributeValue::Make<ResolutionValue>(value.GetCrossFeedValue(), value.GetFeedValue(),
                                                                value.GetUnits()));
  }
  return SetListOfValues(path, std::move(items), false, nullptr);
}

bool Settings::SetRangeOfIntegerList(SettingIdWithContext const& path, std::vector<RangeOfInteger> const& values) {
  SharedAttributeValueVector items;
  for (RangeOfInteger const& value : values) {
    items.push_back(ListOfValues::SharedAttributeValue::Make<RangeOfIntegerValue>(value.GetLowerBound(), value.GetUpperBound()));
  }
  return SetListOfValues(path, std::move(items), false, nullptr);
}

bool Settings::SetFeatureIdList(SettingIdWithContext const& path, std::vector<FeatureId> const& features) {
  // The numbers are sorted here because the comparison with the cached set walks both in ascending
  // order.
  return SetListOfFeatures(path, SharedFeatureIdSet::SortedNumbers(features), false, nullptr);
}

bool Settings::SetFeatureIdListFromSet(SettingIdWithContext const& path, std::vector<FeatureId> const& features) {
  // Adds the features to those already listed and removes none.
  return SetListOfFeatures(path, SharedFeatureIdSet::SortedNumbers(features), true, nullptr);
}

bool Settings::SetListOfValues(SettingIdWithContext const& path, SharedAttributeValueVector items, bool addMissing,
                               bool const* specified) {
  SettingId const& setting = path.GetSetting();
  // Only a setting that is a list of values as a whole can be written here. Returning before the
  // list is looked up also means that no parent lists are created for a refused call.
  if (setting.GetUniqueSyntax() != AttributeValue::AVTE_LISTOFVALUES) return false;
  // Every item, not only the first, is checked before the list is touched: a list emptied and
  // then refused an item half-way would lose its old items.
  for (auto const& item : items) {
    if (!item.Get() || item.Get()->GetAttributeValueType() != setting.GetSyntax() || item.Get()->IsList()) return false;
  }
  bool changed = false;
  ListOfValues* found = ListOfValuesToWrite(*this, path, specified, changed);
  if (!found) return false;
  ListOfValues& list = *found;
  if (addMissing) {
    // ApplyValueList answers whether it altered the list, so adding nothing new is not announced.
    if (list.ApplyValueList(items)) changed = true;
  } else {
    auto const count = static_cast<std::uint32_t>(list.GetSize());
    if (count > 0) {
      list.DeleteAllAttributes();
      // Only the positions past the new length are reported as deleted. Going from five items to
      // three reports items 3 and 4 with a count of 5; positions 0 to 2 are covered by the value
      // change announced at the end.
      if (items.size() < count) {
        ItemIdVector deleted;
        for (auto index = static_cast<std::uint32_t>(items.size()); index < count; ++index) deleted.emplace_back(index);
        ReportListItemsDeleted(path, deleted, count);
      }
      // The old and new items are not compared, so replacing a filled list with equal items still
      // counts as a change. Writing an empty list over an empty one does not, unless the specified
      // flag flipped.
      changed = true;
    }
    if (!items.empty()) {
      list.AddSharedAttributeValues(items);
      changed = true;
    }
  }
  if (changed) ReportValueChanged(path);
  return changed;
}

bool Settings::SetListOfFeatures(SettingIdWithContext const& path, SharedFeatureIdOrderedSet const& features,
                                 bool addMissing, bool const* specified) {
  SharedFeatureIdSet::FeatureEnums numbers;
  numbers.reserve(features.size());
  // Reduces the shared ids to numbers. The overload below sorts them, so the order of the incoming
  // set does not matter.
  for (auto const& feature : features) numbers.push_back(feature.Get()->GetFeatureEnum());
  return SetListOfFeatures(path, std::move(numbers), addMissing, specified);
}

bool Settings::SetListOfFeatures(SettingIdWithContext const& path, SharedFeatureIdSet::FeatureEnums features,
                                 bool addMissing, bool const* specified) {
  // The walks below read both sides in ascending order; numbers given otherwise are sorted.
  SharedFeatureIdSet::SortNumbers(features);
  SettingId const& setting = path.GetSetting();
  if (setting.GetUniqueSyntax() != AttributeValue::AVTE_LISTOFVALUES) return false;
  // From here the list, the cached set and the notifier are brought up to date together. The
  // differences must be worked out first, because they need the old cached numbers and `features`,
  // which is later moved into the list.
  bool changed = false;
  ListOfValues* found = ListOfValuesToWrite(*this, path, specified, changed);
  if (!found) return false;
  ListOfValues& list = *found;
  // The cached set's numbers, read before the cache changes below: a set kept as numbers lends
  // its own (the held set keeps them alive), an expanded one answers a copy.
  SharedFeatureIdSet const cached = m_featureListCache.GetFeatureIdSet(*this, path, &list);
  SharedFeatureIdSet::FeatureEnums expanded;
  SharedFeatureIdSet::FeatureEnums const* compact = cached.GetCompactFeatureEnums();
  if (!compact) expanded = cached.GetFeatureEnums();
  SharedFeatureIdSet::FeatureEnums const& current = compact ? *compact : expanded;
  IListOfFeaturesNotifier* notifier = GetListOfFeaturesNotifier();
  // Both are in ascending order: one walk over the two, each difference appended at the end.
  // The added features stay numbers: the list, the cache and the report read them as such.
  SharedFeatureIdSet::FeatureEnums addedNumbers;
  {
    // With current {2, 5, 9} and features {5, 7}: 2 is skipped for 5, which matches; for 7 the
    // walk moves on to 9, finds no match and adds 7.
    auto own = current.begin();
    for (DataModelIds::tagFeatureEnum const number : features) {
      while (own != current.end() && *own < number) ++own;
      if (own == current.end() || *own != number) addedNumbers.push_back(number);
    }
  }
  SharedFeatureIdSet const added(std::move(addedNumbers));
  SharedFeatureIdSet removed;
  if (!addMissing) {
    if (!list.IsEmpty()) {
      list.DeleteAllAttributes();
      changed = true;
    }
    // The removed features are needed only for the notifier's report, so they are not worked out
    // without one. With current {2, 5, 9} and features {5, 7} they are 2 and 9.
    if (notifier) {
      SharedFeatureIdOrderedSet& gone = removed.GetSetRef();
      auto wanted = features.begin();
      for (DataModelIds::tagFeatureEnum number : current) {
        while (wanted != features.end() && *wanted < number) ++wanted;
        if (wanted == features.end() || number < *wanted)
          gone.insert(gone.end(), SharedFeatureIdSet::SharedFeatureId::Make<FeatureId>(number));
      }
    }
    // The cache copies the numbers before the list takes them over.
    m_featureListCache.ReplaceFeatureIds(path, features);
    if (!features.empty()) {
      // The list keeps the features' numbers and makes its items only when one is read.
      list.AddFeatureOptions(std::move(features));
      changed = true;
    }
  } else if (!added.IsEmpty()) {
    // Only the missing features are appended. The pointer is used without a test, which relies on
    // `added` still being in number form, as it was built above.
    list.AddFeatureOptions(*added.GetCompactFeatureEnums());
    changed = true;
    m_featureListCache.AddFeatureIds(path, *added.GetCompactFeatureEnums());
  }

  if (changed) {
    // Cached support answers depend on every list of features of the capabilities.
    if (notifier) notifier->ClearSupportCache();
    // Comes after the list, the cached set and the support cache have been updated, so an observer
    // that reads the settings from its callback meets the new state.
    ReportValueChanged(path);
    // The kind is tested because the cast holds only for capability paths. Other paths get the
    // plain value change and no report of single features.
    if (notifier && path.GetPathKind() == AttributeId::AIE_CAPABILITYID) {
      notifier->ReportListOfFeaturesChanges(static_cast<CapabilityIdWithContext const&>(path), added, removed);
    }
    return true;
  }
  // The result stays false here although an announcement may go out, because this call itself
  // changed nothing.
  if (GetDeferralCount() == 0 && IsChangeDeferred(path, kValueChanged)) ReportValueChanged(path);
  return false;
}

bool Settings::RemoveFeatureFromList(SettingIdWithContext const& path, FeatureId const& feature,
                                     ListOfFeaturesSettingsReference& reference) {
  // The reference does the actual removal. When it removes nothing, the cache stays as it is and
  // no one is notified.
  if (!reference.RemoveFeatureIdFromList(feature)) return false;
  // The cached set is computed again from the list, which no longer names the feature.
  m_featureListCache.Invalidate(path);
  m_featureListCache.GetFeatureIdSet(*this, path);
  m_featureListCache.RemoveFeatureId(path, feature);
  ReportValueChanged(path);
  IListOfFeaturesNotifier* notifier = GetListOfFeaturesNotifier();
  if (notifier && path.GetPathKind() == AttributeId::AIE_CAPABILITYID) {
    // The report has the same form as in SetListOfFeatures, here with an empty added set and
    // exactly one removed feature.
    SharedFeatureIdSet removed;
    removed.GetSetRef().insert(SharedFeatureIdSet::SharedFeatureId(new FeatureId(feature)));
    notifier->ReportListOfFeaturesChanges(static_cast<CapabilityIdWithContext const&>(path), SharedFeatureIdSet(),
                                          removed);
  }
  return true;
}

// ---- Deleting and swapping items --------------------------------------------------------------

void Settings::DeleteListItem(SettingIdWithContext const& path) {
  ItemIdVector items;
  bool unspecified = false;
  ListOfValues* list = FindListOfValues(*GetRootList(), path, items, AttributeValue::AVTE_UNSPECIFIED, unspecified);
  // Where no list of values is found, the call ends without a report.
  if (!list) return;
  ItemIdVector const trailing = TrailingItems(path);
  std::uint32_t const item = trailing.empty() ? 0 : trailing.front().GetItemIndex();
  list->DeleteAttributeByIndex(item);
  std::unique_ptr<SettingIdWithContext> listPath = WithoutTrailingItems(path);
  // The report takes the size before the deletion, hence the one added to the size read after it.
  ReportListItemsDeleted(*listPath, {ListOfValuesItemId(item)}, static_cast<unsigned int>(list->GetSize()) + 1);
  ReportValueChanged(*listPath);
}

void Settings::DeleteListItems(SettingIdWithContext const& path, ItemIdVector const& items) {
  ItemIdVector walked;
  bool unspecified = false;
  ListOfValues* list = FindListOfValues(*GetRootList(), path, walked, AttributeValue::AVTE_UNSPECIFIED, unspecified);
  if (!list || items.empty()) return;
  // The set puts the indices in order and drops repeats. For 4, 1, 4 it deletes 4 and then 1;
  // deleting 4 twice would also take the item that had moved into its place.
  std::set<std::uint32_t> indices;
  for (ListOfValuesItemId const& item : items) indices.insert(item.GetItemIndex());
  // Read before the loop, because each deletion makes the list smaller.
  auto const countBefore = static_cast<unsigned int>(list->GetSize());
  // From the highest down, so that a removal shifts none of the items still to go.
  for (auto index = indices.rbegin(); index != indices.rend(); ++index) list->DeleteAttributeByIndex(*index);
  std::unique_ptr<SettingIdWithContext> listPath = WithoutTrailingItems(path);
  ReportListItemsDeleted(*listPath, items, countBefore);
  ReportValueChanged(*listPath);
}

void Settings::DeleteAllListItems(SettingIdWithContext const& path) {
  ItemIdVector items;
  bool unspecified = false;
  ListOfValues* list = FindListOfValues(*GetRootList(), path, items, AttributeValue::AVTE_UNSPECIFIED, unspecified);
  if (!list || list->IsEmpty()) return;
  // The count has to be saved before the list is emptied, since the list event carries the number
  // of items that were there.
  auto const count = static_cast<std::uint32_t>(list->GetSize());
  list->DeleteAllAttributes();
  std::unique_ptr<SettingIdWithContext> listPath = WithoutTrailingItems(path);
  if (IsNotificationGateOpen()) NotifyObserversOfListChange(*listPath, count);
  ReportValueChanged(*listPath);
}

void Settings::SwapListItems(SettingIdWithContext const& path, ListOfValuesItemId const& first,
                             ListOfValuesItemId const& second) {
  ItemIdVector items;
  bool unspecified = false;
  ListOfValues* list = FindListOfValues(*GetRootList(), path, items, AttributeValue::AVTE_UNSPECIFIED, unspecified);
  if (!list) return;
  std::uint32_t const a = first.GetItemIndex();
  std::uint32_t const b = second.GetItemIndex();
  // Both indices are checked before either item moves. In a list of three, 0 to 2 are accepted,
  // and one index outside that range leaves the order unchanged and unreported.
  if (a >= list->GetSize() || b >= list->GetSize()) return;
  list->SwapItems(a, b);
  // The swap is described as two moves, one in each direction. The path is announced as given,
  // with no item ids cut off.
  ReportListItemsReordered(path, {{first, second}, {second, first}});
  ReportValueChanged(path);
}

// ---- Copying ----------------------------------------------------------------------------------

void Settings::CopySettingValue(SettingIdWithContext const& source, SettingIdWithContext const& destination) {
  // The state is not looked at. A source without a value gives a null copy, which makes the next
  // method clear the destination.
  int state = SETTING_NOT_FOUND;
  CopyValueFromDefaults(GetAttributeValueCopy(source, state), source, destination);
}

void Settings::CopyValueFromDefaults(std::unique_ptr<AttributeValue> value, SettingIdWithContext const&,
                                     SettingIdWithContext const& destination) {
  // A missing value means that the destination is to be cleared, and how depends on what it
  // addresses: a whole list of values becomes empty, a collection receives an empty one, and
  // another setting on a feature path only loses its specified flag. Anything else is left as it
  // is.
  if (value) {
    SetListOfAttributesValue(destination, *value);
    return;
  }
  ItemIdVector const trailing = TrailingItems(destination);
  SettingId const& setting = destination.GetSetting();
  if (trailing.empty() && setting.GetUniqueSyntax() == AttributeValue::AVTE_LISTOFVALUES) {
    if (SettingIdWithContext::IsFeatureListSetting(destination)) {
      SetListOfFeatures(destination, SharedFeatureIdOrderedSet(), false, nullptr);
    } else {
      SetListOfValues(destination, SharedAttributeValueVector(), false, nullptr);
    }
  } else if (AddressesListOfAttributes(destination)) {
    // The empty collection is not put in place of an existing one; SetValueHelper imports it there
    // like any other list value.
    SetAttributeValue(destination, std::make_unique<ListOfAttributes>());
  } else if (destination.GetPathKind() == AttributeId::AIE_FEATUREID) {
    SetIsSpecified(destination, false);
  }
}

void Settings::CopySettingsSubtree(SettingIdWithContext const& source, SettingIdWithContext const& destination,
                                   SettingsList const* settingsList) {
  int state = SETTING_NOT_FOUND;
  std::unique_ptr<AttributeValue> value = GetAttributeValueCopy(source, state);
  // A source that is not there counts as an empty collection, so the copy still runs and the
  // destination receives empty contents. ReplaceListItems, in contrast, returns in that case.
  if (!value) value = std::make_unique<ListOfAttributes>();
  if (value->GetAttributeValueType() != AttributeValue::AVTE_LISTOFATTRIBUTES) return;
  // Both ends must be collections, either a setting or one item of a list. Otherwise the
  // destination stays unchanged.
  if (!AddressesListOfAttributes(source) || !AddressesListOfAttributes(destination)) return;
  SetValueHelper(destination, std::move(value), nullptr, true, false, settingsList);
}

void Settings::ReplaceListItems(SettingIdWithContext const& source, SettingIdWithContext const& destination,
                                SettingsList const& settingsList) {
  int state = SETTING_NOT_FOUND;
  std::unique_ptr<AttributeValue> value = GetAttributeValueCopy(source, state);
  if (!value) return;
  if (value->GetAttributeValueType() == AttributeValue::AVTE_LISTOFATTRIBUTES) {
    // Here onlyIfSpecified is true, so unspecified values of the source do not replace what the
    // destination has. An empty settingsList is passed as null and therefore means no restriction,
    // not an empty selection.
    SetValueHelper(destination, std::move(value), nullptr, true, true, settingsList.empty() ? nullptr : &settingsList);
  } else if (value->IsSpecified()) {
    SetListOfAttributesValue(destination, *value);
  }
}

void Settings::InitializeTemporaryCollection(SettingIdWithContext const& source, SettingIdWithContext const& destination) {
  bool unspecified = false;
  AttributeValue* target = FindValue(*GetRootList(), destination, unspecified);
  // Only an existing destination is adjusted; none is created here.
  if (!target) return;
  bool sourceUnspecified = false;
  AttributeValue const* from = FindValue(*GetRootList(), source, sourceUnspecified);
  if (target->IsList()) {
    // A missing source is accepted and goes to the intersecter as null. A source that is not a
    // list cannot be intersected with one, and without feature policies the intersecter cannot be
    // built.
    if ((from && !from->IsList()) || !GetFeaturePolicies()) return;
    // Source and destination lie in the same tree, which the intersecter works on, so it compares
    // against a copy that its own changes cannot reach.
    std::unique_ptr<AttributeValue> copy = from ? from->Clone() : nullptr;
    SettingsIntersecter intersecter(CreateFilter(DataModelIds::FPE_ALL_FEATURES, DataModelIds::IOEFE_INCLUSIVE),
                                    *GetFeaturePolicies(), *this, destination, false, target->GetListValue());
    intersecter.IntersectSettings(copy ? &copy->GetListValue() : nullptr);
    return;
  }
  // A plain value that is missing from the source or differs there loses only its specified flag;
  // the value itself stays stored.
  if (target->IsSpecified() && (!from || !from->IsEqual(*target))) SetIsSpecified(destination, false);
}

Settings& Settings::operator=(Settings const& other) {
  // Assigning an object to itself would import the tree into itself, so it ends here.
  if (this == &other) return *this;
  m_featureListCache = other.m_featureListCache;
  // The tree is imported under a filter for all features rather than copied node by node in this
  // method, so the importer decides how the existing values are treated.
  SettingsImporter importer(CreateFilter(DataModelIds::FPE_ALL_FEATURES, DataModelIds::IOEFE_INCLUSIVE), *this);
  importer.ImportSettings(other);
  return *this;
}
