// ValueCapabilitiesHelpers: the capability helpers of plain capability values (supported
// values, ranges, dimension ranges, resolutions, lists of ranges, characters, the is-supported
// flag), each reading its capability with the settings tree's typed reader.
#pragma once

#include <vector>

#include "CapabilitiesHelper.h"
#include "CXString.h"

// Pairs each kind of plain capability value with the capability type it is stored under and a
// caller's variable to receive it. The constructors keep only the variable's address, so that
// variable must live until the last Evaluate. Through the CapabilitiesHelper base,
// GetCapabilityType names the capability and Evaluate reads it, returning a state while the value
// goes to the variable. The result classes can stay forward declared because they are held here
// only by pointer.
class Dimension;
class ListOfValuesSettingsReference;
class RangeOfInteger;
class Resolution;

/// The supported option values (24005), as a reference to the stored list.
class ListOfValuesCapabilitiesHelper : public CapabilitiesHelper {
 public:
  explicit ListOfValuesCapabilitiesHelper(ListOfValuesSettingsReference& result) : m_pResult(&result) {}
  DataModelIds::CapabilityTypeEnum GetCapabilityType() const override { return DataModelIds::CAPTYPE_SUPPORTED_VALUES; }
  int Evaluate(Settings& capabilitySettings, SettingIdWithContext const& capability) override;

 private:
  // Not owned, and set from a reference, so Evaluate dereferences it without a null check.
  ListOfValuesSettingsReference* m_pResult;
};

/// The integer range (24002).
class RangeValuesCapabilitiesHelper : public CapabilitiesHelper {
 public:
  // The minimum comes first. Both are plain int, so swapped arguments compile and would put the
  // lower bound in the caller's maximum.
  RangeValuesCapabilitiesHelper(int& min, int& max) : m_pMin(&min), m_pMax(&max) {}
  DataModelIds::CapabilityTypeEnum GetCapabilityType() const override { return DataModelIds::CAPTYPE_INT_RANGE; }
  int Evaluate(Settings& capabilitySettings, SettingIdWithContext const& capability) override;

 private:
  int* m_pMin;
  int* m_pMax;
};

/// The dimension range (24003).
class RangeOfDimensionValuesCapabilitiesHelper : public CapabilitiesHelper {
 public:
  RangeOfDimensionValuesCapabilitiesHelper(Dimension& min, Dimension& max) : m_pMin(&min), m_pMax(&max) {}
  DataModelIds::CapabilityTypeEnum GetCapabilityType() const override { return DataModelIds::CAPTYPE_DIMENSION_RANGE; }
  int Evaluate(Settings& capabilitySettings, SettingIdWithContext const& capability) override;

 private:
  Dimension* m_pMin;
  Dimension* m_pMax;
};

/// The supported resolutions (24005 of a resolution feature).
class ResolutionValuesCapabilitiesHelper : public CapabilitiesHelper {
 public:
  explicit ResolutionValuesCapabilitiesHelper(std::vector<Resolution>& result) : m_pResult(&result) {}
  // The same type as ListOfValuesCapabilitiesHelper gives, so the type alone does not tell how the
  // value is read; the choice of helper class does.
  DataModelIds::CapabilityTypeEnum GetCapabilityType() const override { return DataModelIds::CAPTYPE_SUPPORTED_VALUES; }
  int Evaluate(Settings& capabilitySettings, SettingIdWithContext const& capability) override;

 private:
  std::vector<Resolution>* m_pResult;
};

/// The list of integer ranges (24010).
class RangeOfIntegerValuesCapabilitiesHelper : public CapabilitiesHelper {
 public:
  // A list can leave gaps that one minimum and maximum cannot: 1 to 5 and 10 to 20 excludes 7.
  explicit RangeOfIntegerValuesCapabilitiesHelper(std::vector<RangeOfInteger>& result) : m_pResult(&result) {}
  DataModelIds::CapabilityTypeEnum GetCapabilityType() const override { return DataModelIds::CAPTYPE_LIST_OF_RANGES; }
  int Evaluate(Settings& capabilitySettings, SettingIdWithContext const& capability) override;

 private:
  std::vector<RangeOfInteger>* m_pResult;
};

/// The allowed characters (24006).
class CharactersCapabilitiesHelper : public CapabilitiesHelper {
 public:
  // Receives characters only; StringCapability takes the bounds of the length from the integer
  // range.
  explicit CharactersCapabilitiesHelper(CXString& result) : m_pResult(&result) {}
  DataModelIds::CapabilityTypeEnum GetCapabilityType() const override { return DataModelIds::CAPTYPE_SUPPORTED_CHARS; }
  int Evaluate(Settings& capabilitySettings, SettingIdWithContext const& capability) override;

 private:
  CXString* m_pResult;
};

/// The is-supported flag (24009).
class IsSupportedCapabilitiesHelper : public CapabilitiesHelper {
 public:
  // Needs a real bool variable, since an element of std::vector<bool> does not bind to bool&.
  explicit IsSupportedCapabilitiesHelper(bool& result) : m_pResult(&result) {}
  DataModelIds::CapabilityTypeEnum GetCapabilityType() const override { return DataModelIds::CAPTYPE_IS_SUPPORTED; }
  int Evaluate(Settings& capabilitySettings, SettingIdWithContext const& capability) override;

 private:
  bool* m_pResult;
};
