// CapabilityIdWithContext: building capability paths from feature paths and back.
#include "CapabilityIdWithContext.h"

#include <algorithm>

#include "CoreDllPerThreadStorage.h"

namespace {

/// "media-col", the collection of the output media.
constexpr LONG kMediaCol = 210;

/// The members of "media-col" whose capabilities may be stored beside it without its level.
constexpr LONG kMediaMembers[] = {163, 164, 168, 174, 175, 176, 177, 178, 179, 180, 181, 182,
                                  183, 184, 185, 193, 238, 443, 444, 483, 578, 711, 732};

// GetFeatureIdWithContext asks this to decide whether a path needs the collection level put back.
bool IsMediaMember(LONG feature) {
  return std::find(std::begin(kMediaMembers), std::end(kMediaMembers), feature) != std::end(kMediaMembers);
}

}  // namespace

CapabilityIdWithContext::CapabilityIdWithContext(FeatureIdWithContext const& feature,
                                                 DataModelIds::CapabilityTypeEnum type)
    : CapabilityIdWithContext() {
  // The copy must come first, because the next line sets the capability id on the copied path. The
  // feature's number survives inside that id, from which GetFeatureIdWithContext reads it back.
  CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(feature);
  SetSettingId(CapabilityId(feature.GetFeatureId().GetFeatureEnum(), type));
}

// Unlike the constructor from a feature, this one appends the id below the whole path, so the
// path's last setting stays as the parent level.
CapabilityIdWithContext::CapabilityIdWithContext(SettingIdWithContext const& path, CapabilityId const& id)
    : CapabilityIdWithContext() {
  if (path.GetPathKind() == AttributeId::AIE_FEATUREID) {
    CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(path);
  } else if (&path != this) {
    SettingIdWithContext::operator=(path);
  }
  PushSetting(id);
  // Done after the push, when the path's former last level already counts as a parent.
  EnsureParentListOfValuesHaveItemIds();
}

CapabilityIdWithContext::~CapabilityIdWithContext() = default;

// Returns null for a path that is neither a feature nor a capability path, so callers must check
// the result. Feature paths are copied here without the zero item ids that the constructors ask
// for.
std::unique_ptr<CapabilityIdWithContext> CapabilityIdWithContext::CreateCapabilityIdWithContextWithNonZeroItemIds(
    SettingIdWithContext const& path, CapabilityId const& id) {
  std::unique_ptr<CapabilityIdWithContext> result(new CapabilityIdWithContext());
  if (path.GetPathKind() == AttributeId::AIE_FEATUREID) {
    // The cast is unchecked and relies on the path kind tested just above.
    static_cast<FeatureIdWithContext const&>(path).GetCopy(*result);
    result->PushSetting(id);
  } else if (path.GetPathKind() == AttributeId::AIE_CAPABILITYID) {
    result->SettingIdWithContext::operator=(path);
    result->PushSetting(id);
    result->EnsureParentListOfValuesHaveItemIds();
  } else {
    return nullptr;
  }
  return result;
}

std::unique_ptr<CapabilityIdWithContext> CapabilityIdWithContext::CreateCapabilityIdWithContextWithoutImpliedParents(
    FeatureIdWithContext const& feature, CapabilityId const& id) {
  // Works on a clone, so the caller's path is untouched. The climb starts at the feature itself
  // and ends at the job at the latest, so there is always a path left to append the id to.
  std::unique_ptr<FeatureIdWithContext> path = feature.CloneFeature();
  while (!path->IsFeatJob() && path->GetFeatureId().IsImpliedParentFeature()) path = path->GetContext();
  return std::make_unique<CapabilityIdWithContext>(*path, id);
}

// Rebuilds the feature path from the parent levels and the number inside the capability id. The
// job is never pushed, neither as parent nor as feature, so a capability of the job itself yields
// the default-constructed path.
SharedPtr<FeatureIdWithContext> CapabilityIdWithContext::GetFeatureIdWithContext() const {
  SharedPtr<FeatureIdWithContext> result(new FeatureIdWithContext());
  std::unique_ptr<SettingIdWithContext> parent = GetSettingParent();
  if (parent && parent->GetSetting().GetFeatureEnum() != FeatureId::kJobFeature) {
    result->PushSettingIdWithContext(*parent);
  }
  const DataModelIds::tagFeatureEnum feature = GetCapabilityId().GetFeatureEnum();
  if (feature != FeatureId::kJobFeature) {
    // Restores the level that storage may have left out. A capability of 163 directly under the
    // job becomes 210 and then 163; if the parent already ends in 210, only 163 is added.
    if (IsMediaMember(feature) && result->GetSetting().GetFeatureEnum() != kMediaCol) {
      result->PushSetting(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kMediaCol)));
    }
    result->PushSetting(FeatureId(feature));
  }
  return result;
}

CapabilityIdWithContext const& CapabilityIdWithContext::GetConstantCapabilityIdWithContext(
    DataModelIds::tagFeatureEnum feature, DataModelIds::CapabilityTypeEnum type) {
  // The reference belongs to the per-thread storage object, not to the caller, and should not be
  // kept beyond that object's life.
  return CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetConstantCapabilityIdWithContext(feature, type);
}
