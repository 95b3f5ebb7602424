// MediaSizeRangeCondition: the selected media size compared with the sizes the device supports
// whose sides lie within a range in the process direction and one across it, in either
// orientation; the media handler computes the set and keeps it current.
#pragma once

#include "Dimension.h"
#include "MultiValueCondition.h"

class MediaHandler;

class MediaSizeRangeCondition : public MultiValueCondition {
 public:
  /// Unregistered, with an empty value set until Specialize registers it.
  MediaSizeRangeCondition(ConstrainableFeature const& feature, DataModelIds::tagComparisonEnum comparison,
                          Dimension const& minProcess, Dimension const& maxProcess, Dimension const& minCrossProcess,
                          Dimension const& maxCrossProcess, MediaHandler& handler, ConditionOptions const& options,
                          DerivedClassEnum kind = static_cast<DerivedClassEnum>(15));
  /// Shares the feature, record, options and value set of `other`.
  MediaSizeRangeCondition(MediaSizeRangeCondition const& other);
  ~MediaSizeRangeCondition() override;

  Dimension const& GetMinProcessDimension() const { return m_minProcess; }
  Dimension const& GetMaxProcessDimension() const { return m_maxProcess; }
  Dimension const& GetMinCrossProcessDimension() const { return m_minCrossProcess; }
  Dimension const& GetMaxCrossProcessDimension() const { return m_maxCrossProcess; }
  /// The specialized media-size option path; for specialized conditions only.
  SharedPtr<FeatureIdWithContext> GetMediaSizeOptionFeature() const;

  /// Specializes, then registers with the media handler, which fills and keeps the value set.
  void Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records, unsigned int& index,
                  bool flag) override;
  /// A copy that shares the registered value set without being registered itself.
  SharedPtr<IConditionMkII> Clone() const override;
  /// A new, unspecialized and unregistered condition with an empty value set.
  SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
  bool IsEqual(IConditionMkII const& other) const override;
  void Dump(bool, std::uint64_t) const override {}

  /// Same object, or the same option path, interpreted treatment of unspecified and bounds.
  bool operator==(MediaSizeRangeCondition const& other) const;
  /// True when this option path is not less than the other's: no strict weak ordering (two
  /// conditions of one path are each less than the other), so it never orders a container.
  bool operator<(MediaSizeRangeCondition const& other) const;

 private:
  Dimension m_minProcess, m_maxProcess, m_minCrossProcess, m_maxCrossProcess;
  MediaHandler* m_pHandler;
};
