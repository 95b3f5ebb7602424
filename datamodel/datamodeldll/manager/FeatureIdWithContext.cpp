// FeatureIdWithContext: the feature and context accessors of feature paths and their copies
// with changed item ids.
#include "FeatureIdWithContext.h"

#include "CoreDllPerThreadStorage.h"

namespace {

bool IsItem(AttributeId const& id) { return id.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID; }

// Hands out the constant object by reference, which lets GetFeatureId fall back to it without
// returning a temporary.
FeatureId const& JobFeature() {
  return FeatureId::GetConstantFeatureId(static_cast<DataModelIds::tagFeatureEnum>(FeatureId::kJobFeature));
}

/// Pushes `id` onto `target`: settings as settings, items as items.
void PushElement(SettingIdWithContext& target, AttributeId const& id) {
  // The type tag decides the cast, and nothing checks it again at run time. Every element that is
  // not an item id takes the SettingId branch, so features and capabilities are pushed the same
  // way.
  if (IsItem(id)) {
    target.PushListOfValuesItemId(static_cast<ListOfValuesItemId const&>(id));
  } else {
    target.PushSetting(static_cast<SettingId const&>(id));
  }
}

}  // namespace

FeatureIdWithContext::FeatureIdWithContext(FeatureIdWithContext const& context, FeatureId const& feature)
    : FeatureIdWithContext(context) {
  PushSetting(feature);
}

FeatureIdWithContext::FeatureIdWithContext(SettingIdWithContext const& path)
    : SettingIdWithContext(AttributeId::AIE_FEATUREID) {
  SettingIdWithContext::operator=(path);
}

FeatureIdWithContext::~FeatureIdWithContext() = default;

FeatureId const& FeatureIdWithContext::GetFeatureId() const {
  // A leaf setting that is no feature (a capability) steps up to a feature above it.
  std::size_t leaf = GetLeafSettingIdIterator();
  // The validity test has to come first because the second test indexes the element vector with
  // `leaf`. Each round resumes the search from the setting just rejected, so the loop ends at a
  // feature or at an invalid position.
  while (IsValidSettingIdIterator(leaf) &&
         GetElements()[leaf].Get()->GetAttributeIdType() != AttributeId::AIE_FEATUREID) {
    leaf = GetLeafSettingIdIterator(leaf);
  }
  if (!IsValidSettingIdIterator(leaf)) return JobFeature();
  return static_cast<FeatureId const&>(*GetElements()[leaf].Get());
}

FeatureId const& FeatureIdWithContext::GetFeatureId(std::vector<ListOfValuesItemId>& items) const {
  // Called only to fill `items`; the setting it returns is ignored because it may be a capability.
  // For the job the list is emptied afterwards, so callers get no item ids with the job feature.
  GetSetting(items);
  if (IsFeatJob()) items.clear();
  return GetFeatureId();
}

std::unique_ptr<FeatureIdWithContext> FeatureIdWithContext::GetContext() const {
  std::unique_ptr<SettingIdWithContext> parent = GetSettingParent();
  if (!parent) return std::make_unique<FeatureIdWithContext>();
  // Uses plain new because the constructor from SettingIdWithContext is private and
  // std::make_unique could not reach it.
  return std::unique_ptr<FeatureIdWithContext>(new FeatureIdWithContext(*parent));
}

std::unique_ptr<FeatureIdWithContext> FeatureIdWithContext::GetImmediateParentContext() const {
  std::unique_ptr<SettingIdWithContext> parent = GetSettingParent();
  std::unique_ptr<FeatureId> parentFeature = GetFeatureId().GetParentFeature();
  std::unique_ptr<FeatureIdWithContext> result =
      parent ? std::unique_ptr<FeatureIdWithContext>(new FeatureIdWithContext(*parent))
             : std::make_unique<FeatureIdWithContext>();
  // A leaf without an enclosing collection feature leaves the result equal to that of GetContext.
  if (parentFeature) result->PushSetting(*parentFeature);
  return result;
}

// Items belong to the feature directly before them. The path F1, 3, 5, F2 gives two components: F1
// with items 3 and 5, then F2 without items. Other settings are skipped, along with any items that
// follow them.
void FeatureIdWithContext::GetComponents(std::vector<FeatureIdWithContext>& components) const {
  components.clear();
  ElementVector const& elements = GetElements();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    AttributeId const& id = *elements[i].Get();
    if (id.GetAttributeIdType() != AttributeId::AIE_FEATUREID) continue;
    FeatureIdWithContext component(static_cast<FeatureId const&>(id));
    for (std::size_t k = i + 1; k < elements.size() && IsItem(*elements[k].Get()); ++k) {
      component.PushListOfValuesItemId(static_cast<ListOfValuesItemId const&>(*elements[k].Get()));
    }
    components.push_back(component);
  }
}

std::unique_ptr<FeatureIdWithContext> FeatureIdWithContext::GetFeatureWithoutCpssContextSettings() const {
  return std::unique_ptr<FeatureIdWithContext>(new FeatureIdWithContext(*GetWithoutCpssContextSettings()));
}

// `target` must be a separate object: it is cleared before this path is read, so passing the path
// itself would lose its elements. The three variants below follow the same order.
void FeatureIdWithContext::GetCopy(SettingIdWithContext& target) const {
  target.Clear();
  target.PushSettingIdWithContext(*this);
}

void FeatureIdWithContext::GetCopyWithoutListOfValueItemIds(SettingIdWithContext& target) const {
  target.Clear();
  for (SharedAttributeId const& element : GetElements()) {
    if (!IsItem(*element.Get())) PushElement(target, *element.Get());
  }
}

// Keeps the number and order of elements: F1, 3, F2, 5 becomes F1, 0, F2, 0. Paths that differ
// only in their item ids therefore give the same copy.
void FeatureIdWithContext::GetCopyWithZeroedListOfValueItemIds(SettingIdWithContext& target) const {
  target.Clear();
  for (SharedAttributeId const& element : GetElements()) {
    if (IsItem(*element.Get())) {
      target.PushListOfValuesItemId(ListOfValuesItemId(0));
    } else {
      PushElement(target, *element.Get());
    }
  }
}

void FeatureIdWithContext::GetCopyWithWildcardedListOfValueItemIds(SettingIdWithContext& target) const {
  target.Clear();
  for (SharedAttributeId const& element : GetElements()) {
    if (IsItem(*element.Get())) {
      // The replacement is a setting, not an item id, so IsItem is false for that element in the
      // copy although its position is unchanged.
      target.PushSetting(FeatureId());
    } else {
      PushElement(target, *element.Get());
    }
  }
}

// The reference belongs to the thread that asked for it; copy the path before handing it to
// another thread.
FeatureIdWithContext const& FeatureIdWithContext::GetConstantFeatureIdWithContext(DataModelIds::tagFeatureEnum feature) {
  return CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetConstantFeatureIdWithContext(feature);
}
