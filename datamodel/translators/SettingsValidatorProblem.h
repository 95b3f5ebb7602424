// SettingsValidatorProblem: one problem that the settings validator found: which settings
// collection, which list-of-features setting and which offending setting.
#pragma once

#include <memory>

#include "CXString.h"
#include "FeatureIdWithContext.h"
#include "SettingIdWithContext.h"
#include "SharedPtr.h"

class ListOfFeaturesSettingsReference;

class SettingsValidatorProblem {
 public:
  using SharedPath = SharedPtr<SettingIdWithContext, SharedPtrCompare<SettingIdWithContext>>;
  using SharedListReference = SharedPtr<ListOfFeaturesSettingsReference>;

  SettingsValidatorProblem(FeatureIdWithContext const& collection, SharedListReference const& list,
                           SharedPath const& offending);
  /// Releases the offending setting, then the list, then the collection.
  virtual ~SettingsValidatorProblem();

  FeatureIdWithContext const& GetCollection() const { return m_collection; }
  SharedListReference const& GetListOfFeatures() const { return m_list; }
  SharedPath const& GetOffendingSetting() const { return m_offending; }

 private:
  FeatureIdWithContext m_collection;
  SharedListReference m_list;
  SharedPath m_offending;
};

/// A setting that the capabilities do not support; the kind (1 or 2) is the validator's.
class UnsupportedFeatureProblem : public SettingsValidatorProblem {
 public:
  UnsupportedFeatureProblem(FeatureIdWithContext const& collection, SharedListReference const& list,
                            SharedPath const& offending, int kind);
  ~UnsupportedFeatureProblem() override;

  virtual CXString GetDescription() const { return CXString(); }
  virtual void Dump() const {}

  int GetKind() const { return m_iKind; }
  void SetKind(int kind) { m_iKind = kind; }

 private:
  int m_iKind;
};
