// CapabilityIdWithContext: the address of one capability in the capability settings: a setting
// path whose leaf is a capability id (feature plus capability type).
#pragma once

#include <memory>

#include "CapabilityId.h"
#include "FeatureIdWithContext.h"
#include "SettingIdWithContext.h"

/// A capability path.
class CapabilityIdWithContext : public SettingIdWithContext {
 public:
  /// The feature path with every parent item id 0 and the leaf replaced by the capability.
  CapabilityIdWithContext(FeatureIdWithContext const& feature, DataModelIds::CapabilityTypeEnum type);
  /// A feature path with parent item ids 0, or a capability path as it is, with `id` appended.
  CapabilityIdWithContext(SettingIdWithContext const& path, CapabilityId const& id);
  CapabilityIdWithContext(CapabilityIdWithContext const& other) = default;
  CapabilityIdWithContext& operator=(CapabilityIdWithContext const& other) {
    SettingIdWithContext::operator=(other);
    return *this;
  }
  ~CapabilityIdWithContext() override;

  std::unique_ptr<SettingIdWithContext> Clone() const override {
    return std::make_unique<CapabilityIdWithContext>(*this);
  }

  /// As the path constructor, but a feature path keeps its item ids; none for other kinds.
  static std::unique_ptr<CapabilityIdWithContext> CreateCapabilityIdWithContextWithNonZeroItemIds(
      SettingIdWithContext const& path, CapabilityId const& id);
  /// As the path constructor, after the implied-parent features at the end of the path are dropped.
  static std::unique_ptr<CapabilityIdWithContext> CreateCapabilityIdWithContextWithoutImpliedParents(
      FeatureIdWithContext const& feature, CapabilityId const& id);

  /// The leaf capability.
  CapabilityId const& GetCapabilityId() const { return static_cast<CapabilityId const&>(GetSetting()); }
  void SetCapabilityId(CapabilityId const& id) { SetSettingId(id); }
  /// The feature path the capability belongs to (media members inside their "media-col").
  SharedPtr<FeatureIdWithContext> GetFeatureIdWithContext() const;

  /// A constant path kept in the calling thread's storage: the job's supported features.
  static CapabilityIdWithContext const& GetConstantCapabilityIdWithContext(DataModelIds::tagFeatureEnum feature,
                                                                           DataModelIds::CapabilityTypeEnum type);

 protected:
  std::unique_ptr<SettingIdWithContext> CreateDefaultObject() const override {
    return std::unique_ptr<SettingIdWithContext>(new CapabilityIdWithContext());
  }

 private:
  CapabilityIdWithContext() : SettingIdWithContext(AttributeId::AIE_CAPABILITYID) {}
};
