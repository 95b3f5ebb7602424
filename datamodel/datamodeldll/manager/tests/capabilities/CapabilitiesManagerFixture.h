// The capability vocabulary of the capability tests, extended for the capabilities manager: a
// status feature, and supported-features lists for the collections the tests declare members of.
#pragma once

#include <iterator>

#include "CapabilityFixture.h"

namespace caps_fixture {

constexpr LONG kPrinterState = 15;  // a status feature (an option)
constexpr LONG kOutputBin = 16;     // an option that may be required
constexpr LONG kTopBin = 6010;
constexpr LONG kSideBin = 6011;

inline FeatureDictionaryTables const& ManagerFeatureTables() {
  // The lambda runs on the spot because the status is set on the row after Row has made it. The
  // array is static since the tables below keep only a pointer and a count, and it has to live as
  // long as they do.
  static const FeatureTableRow extra[] = {[] {
    FeatureTableRow row = Row(kPrinterState, u"printer-state", nullptr, AttributeValue::AVTE_OPTION);
    row.status = DataModelIds::SE_IS_STATUS;
    return row;
  }(), Row(kOutputBin, u"output-bin", nullptr, AttributeValue::AVTE_OPTION,
           RowPolicy{DataModelIds::PFE_NOT_A_PARENT, DataModelIds::RE_MAY_BE_REQUIRED})};
  FeatureDictionaryTables const& base = FeatureTables();
  // Takes over the first block of the base tables and puts the extra rows in the second, so both
  // sets of features are known together. The remaining blocks stay empty.
  static const FeatureDictionaryTables tables{base.core, {extra, std::size(extra)}, {}, {}, {}, {}, {}, nullptr, 0};
  return tables;
}

inline ValueDictionaryTables const& ManagerValueTables() {
  static const LONG outputBin[] = {kOutputBin};
  // Each row names the features its value belongs to by an array and a length. The 1 is the length
  // of outputBin and has to grow with it.
  static const ValueTableRow extra[] = {
      {kTopBin, outputBin, 1, AttributeValue::AVTE_OPTION, u"top"},
      {kSideBin, outputBin, 1, AttributeValue::AVTE_OPTION, u"side"},
  };
  ValueDictionaryTables const& base = ValueTables();
  static const ValueDictionaryTables tables{base.some, {extra, std::size(extra)}, {}, {}, {}, {}, {}, {}, {}, {}};
  return tables;
}

inline CapabilityDictionaryTables const& ManagerCapabilityTables() {
  using namespace DataModelIds;
  using AV = AttributeValue;
  using C = CpssSyntax;
  // The first three rows let finishing, bin and media-col hold supported-features lists of their
  // own. The other three give option features a list of supported values, which the read-only,
  // linking and member tests work with.
  static const CapabilityTableRow extra[] = {
      {u"finishing-features", kFinishing, CAPTYPE_SUPPORTED_FEATURES, true, AV::AVTE_OPTION, C::ECPSS_1SETOF_KEYWORD,
       ESS_CPSS_DEFINED},
      {u"bin-features", kBin, CAPTYPE_SUPPORTED_FEATURES, true, AV::AVTE_OPTION, C::ECPSS_1SETOF_KEYWORD,
       ESS_CPSS_DEFINED},
      {u"media-col-features", kMediaCol, CAPTYPE_SUPPORTED_FEATURES, true, AV::AVTE_OPTION, C::ECPSS_1SETOF_KEYWORD,
       ESS_CPSS_DEFINED},
      {u"media-type-supported", kMediaType, CAPTYPE_SUPPORTED_VALUES, true, AV::AVTE_OPTION, C::ECPSS_1SETOF_KEYWORD,
       ESS_CPSS_DEFINED},
      {u"output-bin-supported", kOutputBin, CAPTYPE_SUPPORTED_VALUES, true, AV::AVTE_OPTION, C::ECPSS_1SETOF_KEYWORD,
       ESS_CPSS_DEFINED},
      {u"printer-state-supported", kPrinterState, CAPTYPE_SUPPORTED_VALUES, true, AV::AVTE_OPTION,
       C::ECPSS_1SETOF_KEYWORD, ESS_CPSS_DEFINED},
  };
  CapabilityDictionaryTables const& base = CapabilityTables();
  static const CapabilityDictionaryTables tables{base.first, {extra, std::size(extra)}, {}, {}, {}, {}, {}, {}, {}, {}};
  return tables;
}

/// While it lives, the calling thread's storage holds dictionaries built from the tables above.
class CapabilitiesManagerFixture : public ThreadModelDictionaries {
 public:
  // Has to be built before any feature, value or capability id is made from these tables, so a
  // test class declares it ahead of its services and manager.
  CapabilitiesManagerFixture() : ThreadModelDictionaries(ManagerFeatureTables(), ManagerValueTables(), ManagerCapabilityTables()) {}
};

}  // namespace caps_fixture
