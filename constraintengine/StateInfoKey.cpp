// StateInfoKey: equality, order and display of the feature and option keys.
#include "StateInfoKey.h"

#include "SavedStateSecrets.h"

// Gives the keys a strict order by feature number first, then the feature key before the option
// keys, then the option's value number. Each LessThan settles the feature before it looks at the
// kind of the other key, so both classes agree when they are compared with each other.
bool FeatureStateInfoKey::IsEqual(StateInfoKey const& other) const {
  return this == &other || (other.IsFeatureKey() && IsSameFeature(other));
}

bool FeatureStateInfoKey::LessThan(StateInfoKey const& other) const {
  if (FeatureLessThan(other)) return true;
  if (!IsSameFeature(other)) return false;
  // For one feature, the feature key is less than an option key, but not less than another feature
  // key.
  return !other.IsFeatureKey();
}

CXString FeatureStateInfoKey::GetDumpDisplayString(bool verbose) const {
  return CXString(u"FeatureStateInfoKey: ") + featureId.GetDumpDisplayString(verbose);
}

bool OptionStateInfoKey::IsEqual(StateInfoKey const& other) const {
  if (this == &other) return true;
  auto const* option = dynamic_cast<OptionStateInfoKey const*>(&other);
  return option != nullptr && IsSameFeature(other) && option->valueId == valueId;
}

bool OptionStateInfoKey::LessThan(StateInfoKey const& other) const {
  if (FeatureLessThan(other)) return true;
  if (!IsSameFeature(other)) return false;
  auto const* option = dynamic_cast<OptionStateInfoKey const*>(&other);
  // The other is then this feature's own key, which sorts before its options; answering true would
  // contradict FeatureStateInfoKey::LessThan.
  if (option == nullptr) return false;
  return static_cast<LONG>(valueId.GetValueForChecksum()) < static_cast<LONG>(option->valueId.GetValueForChecksum());
}

CXString OptionStateInfoKey::GetDumpDisplayString(bool verbose) const {
  // The value of a secret feature is never shown.
  CXString const value = SavedStateSecrets::IsSecretFeature(Feature()) ? CXString(u"(hidden)")
                                                                        : valueId.GetDumpDisplayString(verbose);
  return CXString(u"OptionStateInfoKey:  ") + featureId.GetDumpDisplayString(verbose) + u" and ValueId: " + value;
}
