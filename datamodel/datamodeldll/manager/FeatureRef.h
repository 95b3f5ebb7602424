// FeatureRef: the handle through which clients read and change one setting of a data model. A
// reference names one feature at one place of one settings tree and holds no value: reads go to
// the tree and fall back to the defaults or the capabilities, and every change runs in a
// transaction and is delivered to the observers before the transaction closes.
#pragma once

#include <memory>

#include "CXString.h"
#include "FeatureIdWithContext.h"
#include "FeatureRefComponents.h"
#include "FeatureRefTransaction.h"
#include "tlmwin/types.h"

class AttributeValue;
class CapabilitiesNode;
class FeatureServices;
class IStateInfoManager;
class IObserver;
class SettingsInstanceId;

/// The class of a feature reference.
enum FeatureRefEnum : LONG {
  FEATURE_REF_LIST_OF_FEATURES = 1,
  FEATURE_REF_LIST_OF_VALUES = 2,
  FEATURE_REF_OPTION_FEATURE = 3,
  FEATURE_REF_INTEGER_FEATURE = 4,
  FEATURE_REF_DIMENSION_FEATURE = 5,
  FEATURE_REF_STRING_FEATURE = 6,
  FEATURE_REF_RESOLUTION_FEATURE = 7,
  FEATURE_REF_RANGE_FEATURE = 8,
  FEATURE_REF_RANGE_OF_DIMENSION_FEATURE = 9,
  FEATURE_REF_BOOLEAN_FEATURE = 10,
  FEATURE_REF_BYTES_FEATURE = 11,
  FEATURE_REF_DATETIME_FEATURE = 12,
};

class FeatureRef {
 public:
  /// What a caller would like done when it reads a feature that is not supported. The readers
  /// hand it on and act the same for every member.
  enum UnsupportedFeatureAssertEnum : LONG {
    UFAE_ASSERT_IF_UNSUPPORTED = 1,
    UFAE_WARN_IF_UNSUPPORTED = 2,
    UFAE_IGNORE_UNSUPPORTED = 3,
  };

  virtual ~FeatureRef();

  virtual FeatureRefEnum GetFeatureRefType() const = 0;
  /// A new capability view of the feature at this path.
  virtual std::unique_ptr<CapabilitiesNode const> GetCapabilities() const = 0;
  /// The effective default as a new value of the reference's class.
  virtual std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const = 0;
  virtual std::unique_ptr<FeatureRef> Clone() const = 0;
  virtual void Dump() const {}

  // ---- Reading ----
  /// The leaf feature of the path.
  FeatureId const& GetFeatureIdRef() const { return m_path.GetFeatureId(); }
  SettingsInstanceId const& GetSettingsInstanceId() const;
  FeatureIdWithContext const& GetFeatureIdWithContextRef() const { return m_path; }
  /// The setting exists, no list above it is unspecified and its own value is specified.
  bool IsSpecified() const;
  /// An effective default exists and is specified.
  bool IsDefaultSpecified() const;
  /// "FEATURE_REF_LIST_OF_FEATURES" ... "FEATURE_REF_DATETIME_FEATURE"; "UNKNOWN!" otherwise.
  static CXString GetDebugDisplayString(LONG type);

  // ---- Changing; each change is one transaction ----
  void SetIsSpecified(bool specified);
  /// Stores a copy of the effective default, or clears the setting when there is none.
  void SetToDefaultValue();
  /// Copies the other reference's setting of this reference's settings onto this path; an
  /// absent source clears this setting.
  void CopyFrom(FeatureRef const& other);
  /// CopyFrom when exactly one of the two is specified, or both are and their values differ.
  void CopyFromIfValuesLogicallyDiffer(FeatureRef const& other);

  // ---- Observers of this path, in the settings instance given ----
  void RegisterObserver(IObserver& observer, SettingsInstanceId const& settings, unsigned int priority);
  void UnregisterObserver(IObserver& observer, SettingsInstanceId const& settings, unsigned int priority);

 protected:
  /// Copies the components and the path, gives the path's lists of values their item ids,
  /// addresses item 0 of a list of values unless a list reference is expected, and throws
  /// ExceptionFeatureIsOfADifferentType when the feature's syntax is not of `expected`.
  FeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path, FeatureRefEnum expected);
  FeatureRef(FeatureRef const& other) = default;
  /// Re-aims the reference: only the path is taken, the components stay.
  FeatureRef& operator=(FeatureRef const& other);

  FeatureRefComponents const& GetFeatureRefComponents() const { return m_components; }
  DataModelFeatureServices& GetDataModelFeatureServicesRef() const { return m_components.GetDataModelFeatureServices(); }
  FeatureServices& GetFeatureServices() const;
  Settings& GetCurrentSettingsRef() { return m_components.GetSettings(); }
  Settings const& GetCurrentSettingsRef() const { return m_components.GetSettings(); }
  FeaturePolicies const& GetFeaturePoliciesRef() const { return m_components.GetFeaturePolicies(); }
  CapabilitiesManager const& GetCapabilitiesRef() const { return m_components.GetCapabilitiesManager(); }
  DefaultSettings const& GetDefaultSettingsRef() const { return m_components.GetDefaultSettings(); }

  /// The effective default of the path; null when there is none.
  std::unique_ptr<AttributeValue> GetEffectiveDefaultValue() const;
  /// The support test of the default getters, with the capability cache.
  bool IsFeatureSupportedForDefault() const;
  /// A new capability view of class View for the path.
  template <class View>
  std::unique_ptr<View const> MakeCapabilities() const;
  /// The constraints' state information the capability views pair with values; null without.
  IStateInfoManager const* GetStateInfoManager() const;

  /// The write pattern: opens a transaction, lets `store` change the settings, delivers the
  /// staged changes and keeps the transaction; a throw undoes the change.
  template <class Store>
  void Change(Store&& store) {
    FeatureRefTransaction transaction(GetDataModelFeatureServicesRef());
    store(GetCurrentSettingsRef());
    transaction.NotifyAndKeep();
  }

  /// The feature-type mismatch, with an empty message, from that source line.
  [[noreturn]] static void ThrowFeatureIsOfADifferentType(WCHAR const* source, int line, WCHAR const* function);

 private:
  // A reference names its collaborators; its own constness does not reach them.
  mutable FeatureRefComponents m_components;
  FeatureIdWithContext m_path;
};

template <class View>
std::unique_ptr<View const> FeatureRef::MakeCapabilities() const {
  return std::make_unique<View const>(m_path, GetFeaturePoliciesRef(), GetCapabilitiesRef(), GetStateInfoManager());
}
