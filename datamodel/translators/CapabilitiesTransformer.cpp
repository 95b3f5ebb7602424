// CapabilitiesTransformer: the walk over the contexts of a capabilities tree that copies what a
// context lacks from the nearest enclosing context and prunes its lists of required and
// user-definable features to what it supports.
#include "CapabilitiesTransformer.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>

#include "AllFeaturesAttributeFilter.h"
#include "Attribute.h"
#include "CapabilityId.h"
#include "IListOfFeaturesNotifier.h"
#include "ListOfAttributes.h"
#include "ListOfValues.h"
#include "ListOfValuesItemId.h"
#include "OptionValue.h"
#include "Settings.h"
#include "SingleSettingsImportState.h"
#include "XmlTranslatorSupport.h"

using namespace DataModelIds;

namespace {

// The job feature serves two ends in the walk: it is the id of the root context, and it keys the
// required and user-definable lists in nested contexts as well as in the root.
const FeatureId kJob(static_cast<tagFeatureEnum>(FeatureId::kJobFeature));

CapabilityId Capability(FeatureId const& feature, CapabilityTypeEnum type) {
  return CapabilityId(feature.GetFeatureEnum(), type);
}

/// The list of attributes a context's attribute holds: the collection itself, or the first item
/// of a list of collections.
ListValue* ContextListOf(Attribute& attribute) {
  // The type tag is tested before the downcast. A list of collections is represented by its item 0
  // alone, matching the path that FullyPopulateContext builds with ListOfValuesItemId(0). No
  // value, an empty list or a first item of another type gives null, and the caller then leaves
  // that context as it is.
  AttributeValue* value = attribute.GetValue();
  if (!value) return nullptr;
  if (value->GetAttributeValueType() == AttributeValue::AVTE_LISTOFATTRIBUTES) return static_cast<ListValue*>(value);
  auto* items = dynamic_cast<ListOfValues*>(value);
  if (!items || items->IsEmpty()) return nullptr;
  AttributeValue& first = items->GetAttributeValueByIndex(0);
  return first.GetAttributeValueType() == AttributeValue::AVTE_LISTOFATTRIBUTES ? static_cast<ListValue*>(&first)
                                                                                : nullptr;
}

bool Contains(std::vector<FeatureId> const& features, FeatureId const& feature) {
  return std::find(features.begin(), features.end(), feature) != features.end();
}

}  // namespace

CapabilitiesTransformer::CapabilitiesTransformer(FeaturePolicies const& policies, Settings& capabilities)
    : m_policies(policies), m_settings(capabilities) {}

CapabilitiesTransformer::~CapabilitiesTransformer() = default;

// The walk edits the tree directly while the import state gathers which settings were touched, so
// the report comes last, once the lists have been filled and pruned. The state and the walk both
// start at the root list.
void CapabilitiesTransformer::FullyPopulateCapabilities() {
  auto trace = xml_translator::Trace(u"CapabilitiesTransformer::FullyPopulateCapabilities", __LINE__);
  ListOfAttributes* root = m_settings.GetRootList();
  SingleSettingsImportState state(
      nullptr, std::make_unique<AllFeaturesAttributeFilter>(&m_policies, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE, true),
      m_settings, *root, *root);
  const bool observed = m_settings.HasObservers();
  const bool deferred = m_settings.GetDisableCount() != 0;
  // Neither flag is set without observers. With observers and no hold on notifications both are
  // set. While notifications are held, only listItems can be set, and only if the settings pass
  // changes during a hold. Example: observers present, disable count 2 and the pass flag true give
  // {false, true}.
  const ReportFlags flags{observed && !deferred, observed && (!deferred || m_settings.GetPassWhileHeldFlag())};
  // The walk starts with no enclosing contexts and an empty path, so the root can inherit nothing;
  // it may create contexts because its list is the tree's own.
  FullyPopulateContext(state, {}, FeatureIdWithContext(), *root, kJob, flags, nullptr, true);
  ReportImportChanges(state);
}

// The steps are: find or make the context's list, settle its supported features, borrow missing
// required and user-definable lists, complete what lies inside, then prune those two lists.
// Parents come by value, so what a nested call appends to them does not reach its caller.
void CapabilitiesTransformer::FullyPopulateContext(SingleSettingsImportState& state, ParentLists parents,
                                                   FeatureIdWithContext const& context, ListValue& list,
                                                   FeatureId const& id, ReportFlags flags, FeatureSet* seen,
                                                   bool mayCreate) {
  auto trace = xml_translator::Trace(u"CapabilitiesTransformer::FullyPopulateContext", __LINE__);
  // The job is the root context: a list naming it names no context nested anywhere.
  if (id == kJob && !parents.empty()) return;
  FeatureIdWithContext path = context;
  ListValue* contextList = &list;
  bool created = false;
  if (!(id == kJob)) {
    // A context counts as a list of collections when its unique syntax is a list of values while
    // its syntax is still a list of attributes. Its path then names item 0, since that is the item
    // whose attributes are read and filled.
    const bool listOfCollections = id.GetUniqueSyntax() == AttributeValue::AVTE_LISTOFVALUES;
    if (id.GetSyntax() != AttributeValue::AVTE_LISTOFATTRIBUTES) return;
    if (listOfCollections) {
      path.PushFeature(id, ListOfValuesItemId(0));
    } else {
      path.PushFeature(id);
    }
    Attribute* attribute = list.FindAttribute(id);
    if (!attribute) {
      // Contexts may name one another: only a list the tree held gets contexts made inside it,
      // so the walk ends with the tree's own depth whatever the lists name.
      if (!mayCreate) return;
      // This is remembered so that contexts inside the new one are not made in turn. Example: the
      // job lacks M, M is made, and M's supported list names N; N is looked up in M, is missing,
      // and the walk returns there.
      created = true;
      // A context the tree does not hold yet is made, so that it can receive what it inherits.
      std::unique_ptr<AttributeValue> value;
      if (listOfCollections) {
        auto items = std::make_unique<ListOfValues>();
        // The new list of collections gets one empty item at once, because ContextListOf answers
        // null for an empty list and the context could then receive nothing.
        items->AddAttributeValue(std::make_unique<ListOfAttributes>());
        value = std::move(items);
      } else {
        value = std::make_unique<ListOfAttributes>();
      }
      attribute = list.AddAttribute(std::make_unique<Attribute>(id, std::move(value)));
      if (flags.listItems) {
        if (listOfCollections) {
          // A new list of collections is recorded under two paths, one for the list as a whole and
          // one for its item 0.
          FeatureIdWithContext whole = context;
          whole.PushFeature(id);
          Record(state, whole, flags);
        }
        Record(state, path, flags);
        // Record may turn the path down when only listItems is set. This insertion marks the new
        // context as changed even then, though not as specified or created by a parent.
        state.valueChangedSettings->InsertSetting(path);
      }
    }
    contextList = attribute ? ContextListOf(*attribute) : nullptr;
  }
  if (!contextList || contextList->GetAttributeValueType() != AttributeValue::AVTE_LISTOFATTRIBUTES) return;

  // The context's supported features: its own, or the nearest enclosing context's.
  std::vector<FeatureId> supported;
  // The supported list is keyed by the context's own id. An enclosing list can therefore supply it
  // only through an entry for this same context; the enclosing context's own supported list is
  // under another id and is not taken.
  const CapabilityId supportedId = Capability(id, CAPTYPE_SUPPORTED_FEATURES);
  if (!GetFeatureListCapability(*contextList, supportedId, supported)) {
    // An attribute that is present but is not a list of values is the context's own statement: it
    // is not overwritten by an inherited one, and the context is left there. After inheriting, the
    // list is read again, since the copy may have that same form.
    if (contextList->FindAttribute(supportedId)) return;
    if (!InheritCapability(state, parents, path, *contextList, supportedId, flags)) return;
    if (!GetFeatureListCapability(*contextList, supportedId, supported)) return;
  }
  const CapabilityId requiredId = Capability(kJob, CAPTYPE_REQUIRED_FEATURES);
  const CapabilityId definableId = Capability(kJob, CAPTYPE_USER_DEFINABLE);
  // The two lists share one id across contexts, so a nested context finds them directly in the
  // enclosing lists. An own list that is empty still counts as present and blocks inheritance.
  for (CapabilityId const* listId : {&requiredId, &definableId}) {
    std::vector<FeatureId> ignored;
    if (!GetFeatureListCapability(*contextList, *listId, ignored) && !contextList->FindAttribute(*listId))
      InheritCapability(state, parents, path, *contextList, *listId, flags);
  }

  // Nested contexts are completed in here, before this context's lists are pruned, so they inherit
  // the unpruned lists. Example: the job requires {A, B} but supports only A and context M, and M
  // supports B. M copies {A, B} and keeps B; the job then keeps A. Pruning the job first would
  // lose B for M.
  std::vector<FeatureId> supportedAll =
      PopulateSupportedFeatures(state, parents, path, *contextList, supported, flags, seen, !created);
  if (seen) seen->insert(supportedAll.begin(), supportedAll.end());
  CompleteFeatureListCapability(state, path, supportedAll, requiredId, *contextList, flags);
  CompleteFeatureListCapability(state, path, supportedAll, definableId, *contextList, flags);
}

std::vector<FeatureId> CapabilitiesTransformer::PopulateSupportedFeatures(
    SingleSettingsImportState& state, ParentLists parents, FeatureIdWithContext const& context, ListValue& list,
    std::vector<FeatureId> const& supported, ReportFlags flags, FeatureSet* seen, bool mayCreate) {
  // The queue starts with the listed features and grows with the members of implied parents. A
  // member already in `all` is not queued again, which ends the loop even if implied parents name
  // each other. Example: supported {P, A}, where P lists {A, B}, gives all = {P, A, B} and plain =
  // {A, B}.
  std::deque<FeatureId> work(supported.begin(), supported.end());
  std::vector<FeatureId> all = supported;
  std::vector<FeatureId> plain;
  std::vector<FeatureId> contexts;
  while (!work.empty()) {
    const FeatureId feature = work.front();
    work.pop_front();
    switch (feature.GetParentFeatureTypeEnum()) {
      case PFE_NOT_A_PARENT:
        plain.push_back(feature);
        break;
      case PFE_IMPLIED_PARENT: {
        // The members of an implied parent belong to the context itself; each joins once.
        const CapabilityId members = Capability(feature, CAPTYPE_SUPPORTED_FEATURES);
        if (!list.FindAttribute(members)) InheritCapability(state, parents, context, list, members, flags);
        std::vector<FeatureId> listed;
        // The result is not needed: when the member list is still missing or of another form,
        // `listed` is empty and the parent adds no members.
        GetFeatureListCapability(list, members, listed);
        for (FeatureId const& member : listed) {
          if (Contains(all, member)) continue;
          all.push_back(member);
          work.push_back(member);
        }
        break;
      }
      case PFE_CONTEXT_PARENT:
        contexts.push_back(feature);
        break;
      default:  // a job-ticket context companion carries no capabilities of its own
        break;
    }
  }
  for (FeatureId const& feature : plain) {
    for (CapabilityTypeEnum type : CapabilityId::GetCapabilityTypes(feature.GetFeatureEnum())) {
      // Lists of supported features are handled by the walk itself, for contexts and implied
      // parents, so they are not borrowed here.
      if (type == CAPTYPE_SUPPORTED_FEATURES) continue;
      const CapabilityId capability = Capability(feature, type);
      // Only an absent capability is filled in; a value the context states itself wins over an
      // enclosing one.
      if (!list.FindAttribute(capability)) InheritCapability(state, parents, context, list, capability, flags);
    }
  }
  // From here on this list is the innermost one that nested contexts search. The vector is this
  // call's own copy, so the entry is gone once the call returns.
  parents.push_back(ParentList{context, &list});
  for (FeatureId const& feature : contexts)
    FullyPopulateContext(state, parents, context, list, feature, flags, seen, mayCreate);
  return all;
}

// Searches from the innermost enclosing context outwards and stops at the first that holds the
// capability. With parents {job, M} both holding it, M's value is copied. With no parents the
// answer is false.
bool CapabilitiesTransformer::InheritCapability(SingleSettingsImportState& state, ParentLists const& parents,
                                                FeatureIdWithContext const& context, ListValue& list,
                                                CapabilityId const& capability, ReportFlags flags) {
  for (auto parent = parents.rbegin(); parent != parents.rend(); ++parent) {
    if (parent->list->GetAttributeValueType() != AttributeValue::AVTE_LISTOFATTRIBUTES) continue;
    Attribute const* found = parent->list->FindAttribute(capability);
    if (!found) continue;
    std::unique_ptr<SettingIdWithContext> path = m_settings.GetSettingIdWithContextForCapability(context, capability, true, false);
    // Without a path the change could not be recorded, so nothing is copied and outer contexts are
    // not tried.
    if (!path) return false;
    const bool featureList =
        m_settings.GetListOfFeaturesNotifier() && SettingIdWithContext::IsFeatureListSetting(*path);
    // The original is stored only once per path, as an empty set, so a later pass cannot replace
    // the starting point against which the new list stands.
    if (featureList && !state.originalFeatureLists.Contains(*path)) {
      // The context had no list of its own: it starts from none.
      SetOfSettingIds::SharedPath shared(path->Clone().release());
      state.originalFeatureLists.Store(shared, SharedFeatureIdSet());
      state.originalFeatureListIds.push_back(shared);
    }
    Attribute const* copied = list.AddAttribute(*found);
    if (featureList && copied && copied->GetValue()) {
      // The features are read back from the list just filled rather than from the parent, so the
      // state and the cache describe what this context now holds. The state receives a deep copy,
      // the cache the set itself.
      std::vector<FeatureId> features;
      GetFeatureListCapability(list, capability, features);
      SharedFeatureIdSet added;
      for (FeatureId const& feature : features)
        added.GetSetRef().insert(SharedFeatureIdSet::SharedFeatureId(new FeatureId(feature)));
      SetOfSettingIds::SharedPath shared(path->Clone().release());
      state.newFeatureLists.Store(shared, SharedFeatureIdSet::CreateDeepCopy(added));
      m_settings.GetFeatureListCache().Store(shared, added);
    }
    Record(state, *path, flags);
    return true;
  }
  return false;
}

bool CapabilitiesTransformer::GetFeatureListCapability(ListValue const& list, CapabilityId const& capability,
                                                       std::vector<FeatureId>& features) {
  // The output is cleared first, so a false answer leaves it empty. True with no features means a
  // list that is there but names none, which callers treat differently from an absent list.
  features.clear();
  Attribute const* attribute = list.FindAttribute(capability);
  if (!attribute) return false;
  auto const* items = dynamic_cast<ListOfValues const*>(attribute->GetValue());
  if (!items) return false;
  for (std::uint32_t index = 0; index < items->GetSize(); ++index) {
    auto const* option = dynamic_cast<OptionValue const*>(&items->GetAttributeValueByIndex(index));
    // Items that are not options or do not hold a feature id are skipped; the id type check is
    // what permits the cast below. Items {A, a non-feature, B} give {A, B}.
    if (!option || option->GetValue().GetAttributeIdType() != AttributeId::AIE_FEATUREID) continue;
    features.push_back(static_cast<FeatureId const&>(option->GetValue()));
  }
  return true;
}

void CapabilitiesTransformer::CompleteFeatureListCapability(SingleSettingsImportState& state,
                                                            FeatureIdWithContext const& context,
                                                            std::vector<FeatureId> const& supportedAll,
                                                            CapabilityId const& listId, ListValue& list,
                                                            ReportFlags flags) {
  std::unique_ptr<SettingIdWithContext> path = m_settings.GetSettingIdWithContextForCapability(context, listId, true, false);
  if (!path) return;
  Attribute const* attribute = list.FindAttribute(listId);
  if (!attribute || !attribute->GetValue() || !attribute->GetValue()->IsList()) return;
  // The preparation sees the list as it stood before pruning, so it must precede the replacement
  // below. Its answer decides how the collected features are finished at the end.
  const bool prepared =
      PrepareToImportListOfFeatures(m_settings, state, *path, static_cast<ListValue const&>(*attribute->GetValue()));
  std::vector<FeatureId> features;
  GetFeatureListCapability(list, listId, features);
  // Kept features retain their order. Example: supported {A, B} and list {A, C, B} give {A, B}.
  // The new list enters the tree only if something was dropped; otherwise the old one stays and no
  // change is recorded. If nothing is supported, an empty list is stored and the attribute
  // remains.
  auto kept = std::make_unique<ListOfValues>();
  bool dropped = false;
  for (FeatureId const& feature : features) {
    if (!Contains(supportedAll, feature)) {
      dropped = true;
      continue;
    }
    kept->AddAttributeValue(std::make_unique<OptionValue>(feature));
    state.collectedFeatures.GetSetRef().insert(SharedFeatureIdSet::SharedFeatureId(new FeatureId(feature)));
  }
  if (dropped) {
    Record(state, *path, flags);
    list.AddAttributeWithValue(listId, std::move(kept));
  }
  // Without preparation there is no post-processing, and the collected set is emptied so that this
  // list's features do not carry over into the next list.
  if (prepared) DoPostProcessingForImportOfListOfFeatures(state, *path);
  else state.collectedFeatures = SharedFeatureIdSet();
}

void CapabilitiesTransformer::Record(SingleSettingsImportState& state, SettingIdWithContext const& path,
                                     ReportFlags flags) {
  // With `all` set, each path passes; with only listItems, just those that are lists of
  // collections pass; with neither, nothing is recorded although the tree is still changed.
  if (!flags.all && !(flags.listItems && path.IsListOfValuesOfListOfAttributes())) return;
  state.valueChangedSettings->InsertSetting(path);
  state.parentSpecifiedOrCreatedSettings->InsertSetting(path);
}
