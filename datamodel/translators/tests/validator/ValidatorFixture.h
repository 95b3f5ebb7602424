// A small data model for the settings-validator tests: a vocabulary with one feature of each
// value kind the validator corrects, a context and a collection with their own feature lists,
// a real capabilities manager over it, and current settings whose changes reach an observer.
#pragma once

#include <iterator>
#include <memory>
#include <vector>

#include "../../../datamodeldll/settings/tests/FakeDataModelServices.h"
#include "../../../datamodeldll/settings/tests/RecordingObserver.h"
#include "../../../datamodeldll/manager/tests/capabilities/CapabilityFixture.h"
#include "AllFeaturesAttributeFilter.h"
#include "CapabilitiesManager.h"
#include "Settings.h"
#include "TranslatorUpgradeServices.h"

namespace validator_fixture {

using caps_fixture::Feat;
using caps_fixture::Row;
using caps_fixture::RowPolicy;

// The tests reach the job level through the empty Path({}) and never push this id. It is needed
// for the rows that give the job level its feature lists.
constexpr LONG kJob = 2;
// Required only when a capability list says so, which lets one test check both outcomes with the
// same feature.
constexpr LONG kCopies = 5;       // integer, range capability
constexpr LONG kMedia = 6;        // option, supported values, never required
constexpr LONG kJobName = 9;      // string, not supported anywhere
constexpr LONG kCollate = 10;     // boolean, supported only through its is-supported capability
constexpr LONG kMargin = 12;      // dimension, range capability
// Its policy in the feature table makes it required without any required list, unlike kMedia.
constexpr LONG kSides = 15;       // option, supported values, always required
// Has one dictionary name for an item and another for the whole list, unlike the single-valued
// kPageRange.
constexpr LONG kPageRanges = 60;  // a list of integer ranges (a plain list)
constexpr LONG kPageRange = 16;   // a range of integers, range capability
// There is a supported-features row for it but no required-features row, so tests of required
// features use kFinishing.
constexpr LONG kTray = 82;        // a context collection with its own feature list
constexpr LONG kFinishing = 70;   // a context collection with features and required features
constexpr LONG kStaple = 71;      // option inside finishing

constexpr LONG kA4 = 6001;
// In the dictionary but not among the values the test capabilities support, which makes it a valid
// id for an unsupported choice. kOneSided plays the same part for sides.
constexpr LONG kLetter = 6002;
constexpr LONG kOneSided = 6011;
constexpr LONG kTwoSided = 6012;
constexpr LONG kStapleTop = 6021;

inline FeatureDictionaryTables const& FeatureTables() {
  using namespace DataModelIds;
  using AV = AttributeValue;
  // The three policies the rows share. Rows without a policy use the default of RowPolicy. Always
  // required holds by itself, while may be required depends on the required-features capability of
  // the enclosing level.
  const RowPolicy context{PFE_CONTEXT_PARENT};
  const RowPolicy required{PFE_NOT_A_PARENT, RE_ALWAYS_REQUIRED};
  const RowPolicy mayBeRequired{PFE_NOT_A_PARENT, RE_MAY_BE_REQUIRED};
  // Static because the tables below point into this array instead of holding the rows. It is
  // filled on the first call and stays valid for every later dictionary.
  static const FeatureTableRow rows[] = {
      Row(kJob, u"tlmd-job", nullptr, AV::AVTE_LISTOFATTRIBUTES),
      Row(kCopies, u"copies", nullptr, AV::AVTE_INTEGER, mayBeRequired),
      Row(kMedia, u"media", nullptr, AV::AVTE_OPTION),
      Row(kJobName, u"job-name", nullptr, AV::AVTE_STRING),
      Row(kCollate, u"collate", nullptr, AV::AVTE_BOOLEAN),
      Row(kMargin, u"margin", nullptr, AV::AVTE_DIMENSION),
      Row(kSides, u"sides", nullptr, AV::AVTE_OPTION, required),
      Row(kPageRanges, u"page-range-item", u"page-ranges", AV::AVTE_RANGEOFINTEGER, mayBeRequired),
      Row(kPageRange, u"page-range", nullptr, AV::AVTE_RANGEOFINTEGER),
      Row(kTray, u"tray", nullptr, AV::AVTE_LISTOFATTRIBUTES, context),
      Row(kFinishing, u"finishing", nullptr, AV::AVTE_LISTOFATTRIBUTES, RowPolicy{PFE_CONTEXT_PARENT, RE_MAY_BE_REQUIRED}),
      Row(kStaple, u"staple", nullptr, AV::AVTE_OPTION, mayBeRequired),
  };
  // Only the first table has content; the remaining ones are left empty.
  static const FeatureDictionaryTables tables{{rows, std::size(rows)}, {}, {}, {}, {}, {}, {}, nullptr, 0};
  return tables;
}

inline ValueDictionaryTables const& ValueTables() {
  // Each value row points to the features it belongs to along with their number, so these arrays
  // must live as long as the rows. Here each value belongs to exactly one feature.
  static const LONG media[] = {kMedia};
  static const LONG sides[] = {kSides};
  static const LONG staple[] = {kStaple};
  static const ValueTableRow rows[] = {
      {kA4, media, 1, AttributeValue::AVTE_OPTION, u"a4"},
      {kLetter, media, 1, AttributeValue::AVTE_OPTION, u"letter"},
      {kOneSided, sides, 1, AttributeValue::AVTE_OPTION, u"one-sided"},
      {kTwoSided, sides, 1, AttributeValue::AVTE_OPTION, u"two-sided"},
      {kStapleTop, staple, 1, AttributeValue::AVTE_OPTION, u"top"},
  };
  static const ValueDictionaryTables tables{{rows, std::size(rows)}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  return tables;
}

inline CapabilityDictionaryTables const& CapabilityTables() {
  using namespace DataModelIds;
  using AV = AttributeValue;
  using C = CpssSyntax;
  // The rows that hold lists of features differ only in name, owning feature and capability type;
  // this fills in the columns they have in common.
  auto features = [](WCHAR const* name, LONG feature, CapabilityTypeEnum type) {
    return CapabilityTableRow{name, feature, type, true, AV::AVTE_OPTION, C::ECPSS_1SETOF_KEYWORD, ESS_CPSS_DEFINED};
  };
  // A capability a test sets on a feature needs its row here. Copies and page range have an
  // integer range, media and sides a list of values, margin a dimension range, and collate a
  // single boolean. A new test that restricts another feature must add the matching row first.
  static const CapabilityTableRow rows[] = {
      {u"copies-supported", kCopies, CAPTYPE_INT_RANGE, false, AV::AVTE_RANGEOFINTEGER, C::ECPSS_RANGE, ESS_DRIVER_DEFINED},
      {u"page-range-supported", kPageRange, CAPTYPE_INT_RANGE, false, AV::AVTE_RANGEOFINTEGER, C::ECPSS_RANGE,
       ESS_DRIVER_DEFINED},
      {u"media-supported", kMedia, CAPTYPE_SUPPORTED_VALUES, true, AV::AVTE_OPTION, C::ECPSS_1SETOF_KEYWORD,
       ESS_CPSS_DEFINED},
      {u"sides-supported", kSides, CAPTYPE_SUPPORTED_VALUES, true, AV::AVTE_OPTION, C::ECPSS_1SETOF_KEYWORD,
       ESS_CPSS_DEFINED},
      {u"margin-supported", kMargin, CAPTYPE_DIMENSION_RANGE, false, AV::AVTE_RANGEOFDIMENSION,
       C::ECPSS_RANGEOFDIMENSION, ESS_CPSS_DEFINED},
      {u"collate-supported", kCollate, CAPTYPE_IS_SUPPORTED, false, AV::AVTE_BOOLEAN, C::ECPSS_BOOLEAN, ESS_CPSS_DEFINED},
      features(u"job-features", kJob, CAPTYPE_SUPPORTED_FEATURES),
      features(u"job-required", kJob, CAPTYPE_REQUIRED_FEATURES),
      features(u"job-user-definable", kJob, CAPTYPE_USER_DEFINABLE),
      features(u"tray-features", kTray, CAPTYPE_SUPPORTED_FEATURES),
      features(u"finishing-features", kFinishing, CAPTYPE_SUPPORTED_FEATURES),
      features(u"finishing-required", kFinishing, CAPTYPE_REQUIRED_FEATURES),
  };
  static const CapabilityDictionaryTables tables{{rows, std::size(rows)}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  return tables;
}

/// The dictionaries above in the calling thread's storage for the fixture's life.
class ValidatorDictionaries {
 public:
  // Puts the three dictionaries into storage belonging to the current thread, so the code under
  // test must run on the thread that created this object. Two such objects alive on one thread
  // would share the same slots, and the later one would replace the earlier one's dictionaries.
  ValidatorDictionaries() : m_storage(CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject()) {
    m_storage.SetFeatureDictionary(std::make_unique<FeatureDictionary>(FeatureTables()));
    m_storage.SetValueDictionary(std::make_unique<ValueDictionary>(ValueTables()));
    m_storage.SetCapabilityDictionary(std::make_unique<CapabilityDictionary>(CapabilityTables()));
  }
  ~ValidatorDictionaries() {
    // Removes the dictionaries in the reverse order of their installation. The slots are left
    // empty; whatever they held before the constructor ran is not put back.
    m_storage.SetCapabilityDictionary(nullptr);
    m_storage.SetValueDictionary(nullptr);
    m_storage.SetFeatureDictionary(nullptr);
  }
  // A copy would empty the shared slots when destroyed, while the original still relied on them.
  ValidatorDictionaries(ValidatorDictionaries const&) = delete;
  ValidatorDictionaries& operator=(ValidatorDictionaries const&) = delete;

 private:
  CoreDllPerThreadStorage& m_storage;
};

/// The fake services with current settings, upgrade services and a filter of every feature.
class ValidatorServices : public FakeDataModelServices {
 public:
  // The upgrade services are built before the current settings, whose context takes their address.
  // The context also receives the base class's observer managers, which is how changes of these
  // settings reach observers registered with the same services.
  ValidatorServices()
      : m_upgrade(GetEventObserverManagerRef()),
        m_current(SettingsContext(SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), &GetFeatureChangeObserverManagerRef(),
                                  &GetEventObserverManagerRef(), this, nullptr, this, &GetFeaturePoliciesRef(), &m_upgrade,
                                  true, DataModelIds::IOECONTEXT_EXCLUSIVE)) {}

  using FakeDataModelServices::GetTranslatorUpgradeServicesRef;
  // The using declaration above keeps the base class's other overloads of this name visible, since
  // an override alone would hide them.
  TranslatorUpgradeServices& GetTranslatorUpgradeServicesRef() override { return m_upgrade; }
  Settings& GetCurrentSettingsRef() override { return m_current; }
  // No feature has a default here, so a corrected value in the tests cannot have come from one.
  std::unique_ptr<AttributeValue> GetFeatureDefaultAttributeValue(FeatureIdWithContext const&) const override {
    return nullptr;
  }
  // The requested options are ignored and the filter is built with the same settings for every
  // caller. The validator tests build their own filter and do not depend on this one.
  std::unique_ptr<AttributeFilter> CreateAttributeFilter(DataModelIds::FeaturesParticipatingInFormatEnum,
                                                         DataModelIds::IncludeOrExcludeContextsEnum,
                                                         DataModelIds::IncludeOrExcludeFeaturesEnum) override {
    return std::make_unique<AllFeaturesAttributeFilter>(&GetFeaturePoliciesRef(), DataModelIds::IOECONTEXT_INCLUSIVE,
                                                        DataModelIds::IOEFE_INCLUSIVE, true);
  }

 private:
  // Must stay before m_current: members are built in this order and destroyed in reverse, so the
  // settings never outlive the upgrade services they point to.
  TranslatorUpgradeServices m_upgrade;
  Settings m_current;
};

// Features are pushed from the outside in, so Path({kTray, kCopies}) means copies inside the tray.
// An empty list gives the empty path, which stands for the job level.
inline FeatureIdWithContext Path(std::initializer_list<LONG> features) {
  FeatureIdWithContext path;
  for (LONG feature : features) path.PushFeature(Feat(feature));
  return path;
}

// Keeps the given order and does not drop duplicates. An empty list gives an empty vector, which
// the tests use to clear a required list.
inline std::vector<FeatureId> Features(std::initializer_list<LONG> features) {
  std::vector<FeatureId> list;
  for (LONG feature : features) list.push_back(Feat(feature));
  return list;
}

}  // namespace validator_fixture
