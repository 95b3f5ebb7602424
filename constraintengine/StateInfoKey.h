// StateInfoKey: the keys of the first-generation state information: a feature
// (FeatureStateInfoKey) or one option value of a feature (OptionStateInfoKey). All keys of one
// feature sort together, the feature key first, then the option keys by value.
#pragma once

#include "CXString.h"
#include "FeatureId.h"
#include "SharedPtr.h"
#include "ValueId.h"

// Lets feature keys and option keys share one ordered container through a common base. The
// operators forward to the virtual IsEqual and LessThan, which build on the base's feature
// comparisons and add what is special to their kind. Keys do not change the feature or value they
// were built with.
class StateInfoKey {
 public:
  virtual ~StateInfoKey() = default;
  virtual bool IsEqual(StateInfoKey const& other) const = 0;
  virtual bool LessThan(StateInfoKey const& other) const = 0;
  // False is taken by StateInfoManager as proof of an OptionStateInfoKey, which it then reaches by
  // static cast; a further kind of key would need those places changed.
  virtual bool IsFeatureKey() const = 0;
  virtual CXString GetDumpDisplayString(bool verbose) const = 0;
  virtual void Dump() const {}
  bool IsSameFeature(StateInfoKey const& other) const { return this == &other || Feature() == other.Feature(); }
  bool FeatureLessThan(StateInfoKey const& other) const { return Feature() < other.Feature(); }

  FeatureId const& GetFeatureId() const { return featureId; }
  bool operator==(StateInfoKey const& other) const { return IsEqual(other); }
  bool operator<(StateInfoKey const& other) const { return LessThan(other); }

 protected:
  explicit StateInfoKey(FeatureId const& feature) : featureId(feature) {}
  // Equality and order of features both use this signed number, so keys with features 3 and 8 sort
  // 3 first, whatever their option values.
  LONG Feature() const { return static_cast<LONG>(featureId.GetValueForChecksum()); }

  FeatureId featureId;
};

class FeatureStateInfoKey : public StateInfoKey {
 public:
  explicit FeatureStateInfoKey(FeatureId const& feature) : StateInfoKey(feature) {}
  bool IsEqual(StateInfoKey const& other) const override;
  bool LessThan(StateInfoKey const& other) const override;
  bool IsFeatureKey() const override { return true; }
  CXString GetDumpDisplayString(bool verbose) const override;
};

class OptionStateInfoKey : public StateInfoKey {
 public:
  OptionStateInfoKey(FeatureId const& feature, ValueId const& value) : StateInfoKey(feature), valueId(value) {}
  bool IsEqual(StateInfoKey const& other) const override;
  bool LessThan(StateInfoKey const& other) const override;
  bool IsFeatureKey() const override { return false; }
  CXString GetDumpDisplayString(bool verbose) const override;

  ValueId const& GetValueId() const { return valueId; }

 private:
  ValueId valueId;
};
