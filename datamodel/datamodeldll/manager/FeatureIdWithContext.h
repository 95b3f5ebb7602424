// FeatureIdWithContext: the address of one feature setting in a settings tree: the feature with
// the path of list-of-features settings and item ids that leads to it.
#pragma once

#include <memory>
#include <vector>

#include "FeatureId.h"
#include "SettingIdWithContext.h"

/// A feature path; the empty path is the job (feature 2).
class FeatureIdWithContext : public SettingIdWithContext {
 public:
  FeatureIdWithContext() : SettingIdWithContext(AttributeId::AIE_FEATUREID) {}
  explicit FeatureIdWithContext(FeatureId const& feature) : SettingIdWithContext(AttributeId::AIE_FEATUREID, feature) {}
  FeatureIdWithContext(FeatureId const& feature, ListOfValuesItemId const& item)
      : SettingIdWithContext(AttributeId::AIE_FEATUREID, feature, item) {}
  FeatureIdWithContext(FeatureId const& feature, std::vector<ListOfValuesItemId> const& items)
      : SettingIdWithContext(AttributeId::AIE_FEATUREID, feature, items) {}
  /// The context path with the feature pushed at its end.
  FeatureIdWithContext(FeatureIdWithContext const& context, FeatureId const& feature);
  FeatureIdWithContext(FeatureIdWithContext const& other) = default;
  FeatureIdWithContext& operator=(FeatureIdWithContext const& other) {
    SettingIdWithContext::operator=(other);
    return *this;
  }
  ~FeatureIdWithContext() override;

  std::unique_ptr<SettingIdWithContext> Clone() const override { return CloneFeature(); }
  std::unique_ptr<FeatureIdWithContext> CloneFeature() const { return std::make_unique<FeatureIdWithContext>(*this); }
  SharedPtr<SettingIdWithContext, SharedPtrCompare<SettingIdWithContext>> SharedClone() const override {
    return SharedPtr<SettingIdWithContext, SharedPtrCompare<SettingIdWithContext>>::Make<FeatureIdWithContext>(*this);
  }

  /// The leaf feature; the job feature for an empty path.
  FeatureId const& GetFeatureId() const;
  /// As GetFeatureId; `items` receives the item ids after the leaf.
  FeatureId const& GetFeatureId(std::vector<ListOfValuesItemId>& items) const;
  /// The path before the leaf feature; never null.
  std::unique_ptr<FeatureIdWithContext> GetContext() const;
  /// The context with the leaf's enclosing collection feature pushed, when it has one.
  std::unique_ptr<FeatureIdWithContext> GetImmediateParentContext() const;
  /// One one-feature path per feature element, with the items that follow it.
  void GetComponents(std::vector<FeatureIdWithContext>& components) const;
  std::unique_ptr<FeatureIdWithContext> GetFeatureWithoutCpssContextSettings() const;

  FeatureIdWithContext& SetFeatureId(FeatureId const& feature) {
    SetSettingId(feature);
    return *this;
  }
  FeatureIdWithContext& PushFeature(FeatureId const& feature) {
    PushSetting(feature);
    return *this;
  }
  FeatureIdWithContext& PushFeature(FeatureId const& feature, ListOfValuesItemId const& item) {
    PushSetting(feature, item);
    return *this;
  }

  // Copies into `target`, cleared first.
  void GetCopy(SettingIdWithContext& target) const;
  void GetCopyWithoutListOfValueItemIds(SettingIdWithContext& target) const;
  void GetCopyWithZeroedListOfValueItemIds(SettingIdWithContext& target) const;
  /// Items become the wildcard feature, for the wildcard comparisons.
  void GetCopyWithWildcardedListOfValueItemIds(SettingIdWithContext& target) const;

  /// A constant path kept in the calling thread's storage.
  static FeatureIdWithContext const& GetConstantFeatureIdWithContext(DataModelIds::tagFeatureEnum feature);

 protected:
  std::unique_ptr<SettingIdWithContext> CreateDefaultObject() const override {
    return std::make_unique<FeatureIdWithContext>();
  }

 private:
  friend class SettingIdWithContext;
  friend class CapabilityIdWithContext;
  /// Any setting path taken over as a feature path.
  explicit FeatureIdWithContext(SettingIdWithContext const& path);
};
