// MediaSizeTypeCondition: the selected media size compared with the sizes the device supports
// whose page-size type is one of a list; the media handler computes the set and keeps it current.
#pragma once

#include <vector>

#include "MultiValueCondition.h"

class MediaHandler;

class MediaSizeTypeCondition : public MultiValueCondition {
 public:
  /// One type; 25009 (any custom kind) stands for 25003 and 25007.
  MediaSizeTypeCondition(ConstrainableFeature const& feature, DataModelIds::tagComparisonEnum comparison,
                         DataModelIds::PageSizeTypeEnum type, MediaHandler& handler, ConditionOptions const& options,
                         DerivedClassEnum kind = static_cast<DerivedClassEnum>(16));
  /// The list as given.
  MediaSizeTypeCondition(ConstrainableFeature const& feature, DataModelIds::tagComparisonEnum comparison,
                         std::vector<DataModelIds::PageSizeTypeEnum> const& types, MediaHandler& handler,
                         ConditionOptions const& options, DerivedClassEnum kind = static_cast<DerivedClassEnum>(16));
  MediaSizeTypeCondition(MediaSizeTypeCondition const& other);
  ~MediaSizeTypeCondition() override;

  std::vector<DataModelIds::PageSizeTypeEnum> const& GetPageSizeTypes() const { return m_types; }
  SharedPtr<FeatureIdWithContext> GetMediaSizeOptionFeature() const;

  void Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records, unsigned int& index,
                  bool flag) override;
  SharedPtr<IConditionMkII> Clone() const override;
  SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
  bool IsEqual(IConditionMkII const& other) const override;
  void Dump(bool, std::uint64_t) const override {}

  bool operator==(MediaSizeTypeCondition const& other) const;
  /// As MediaSizeRangeCondition's: the option paths alone, no strict weak ordering.
  bool operator<(MediaSizeTypeCondition const& other) const;

 private:
  std::vector<DataModelIds::PageSizeTypeEnum> m_types;
  MediaHandler* m_pHandler;
};
