// A small data model vocabulary for tests: a few features, values and capabilities built into
// the calling thread's dictionaries for the life of the fixture.
#pragma once

#include <iterator>

#include "../../datamodeldll/dictionaries/tests/PlainFeatureRow.h"
#include "../../datamodeldll/dictionaries/tests/ThreadModelDictionaries.h"

namespace model_fixture {

// The features; a list row describes the item of the list feature it names.
constexpr LONG kJob = 2;
constexpr LONG kCopies = 5;       // integer, with a default name
constexpr LONG kMedia = 6;        // option, shares its values with kMediaAlt
constexpr LONG kMediaAlt = 7;     // option
// The row for this feature carries two names, page-range for one item and page-ranges for the
// list, and its syntax is that of a single range.
constexpr LONG kPageRanges = 60;  // list of ranges
constexpr LONG kCovers = 61;      // list of collections
constexpr LONG kFinishing = 70;   // context parent with a job-ticket context companion
constexpr LONG kFinishingContext = 71;
constexpr LONG kTray = 72;  // implied parent
constexpr LONG kMediaType = 175;
constexpr LONG kMediaCol = 210;

// The values.
constexpr LONG kA4 = 6001;
constexpr LONG kLetter = 6002;
constexpr LONG kEverywhere = 6003;  // declared for every feature
constexpr LONG kTray1 = 6004;

// Starts from PlainFeatureRow and overwrites the parent type, the kind of default name and the
// shared values. The `same` pointer goes into the row beside its count and neither is checked
// here, so the array must outlive the row and `sameCount` must be its length. A row that shares
// nothing leaves them at null and 0.
inline FeatureTableRow Row(LONG feature, WCHAR const* name, WCHAR const* listName, AttributeValue::AttributeValueEnum syntax,
                           DataModelIds::ParentFeatureEnum parent, DataModelIds::DefaultNameEnum defaultName,
                           LONG const* same = nullptr, std::size_t sameCount = 0) {
  FeatureTableRow row = PlainFeatureRow(feature, name, listName, syntax);
  row.parentType = parent;
  row.defaultName = defaultName;
  row.sameValues = same;
  row.sameValueCount = sameCount;
  return row;
}

// The tables are function-local statics: the first call builds them and later calls return the
// same object, so the reference and the pointers inside it hold until the program ends.
inline FeatureDictionaryTables const& FeatureTables() {
  using namespace DataModelIds;
  // Sharing is written on one side: the kMedia row points here to kMediaAlt, while the kMediaAlt
  // row names no partner.
  static const LONG mediaShares[] = {kMediaAlt};
  static const FeatureTableRow rows[] = {
      Row(kJob, u"tlmd-job", nullptr, AttributeValue::AVTE_LISTOFATTRIBUTES, PFE_NOT_A_PARENT, DNE_NO_DEFAULT_NAME),
      Row(kCopies, u"copies", nullptr, AttributeValue::AVTE_INTEGER, PFE_NOT_A_PARENT, DNE_XXX_DEFAULT_NAME),
      Row(kMedia, u"media", nullptr, AttributeValue::AVTE_OPTION, PFE_NOT_A_PARENT, DNE_NO_DEFAULT_NAME, mediaShares, 1),
      Row(kMediaAlt, u"media-alt", nullptr, AttributeValue::AVTE_OPTION, PFE_NOT_A_PARENT, DNE_NO_DEFAULT_NAME),
      Row(kPageRanges, u"page-range", u"page-ranges", AttributeValue::AVTE_RANGEOFINTEGER, PFE_NOT_A_PARENT,
          DNE_NO_DEFAULT_NAME),
      Row(kCovers, u"cover", u"covers", AttributeValue::AVTE_LISTOFATTRIBUTES, PFE_CONTEXT_PARENT, DNE_NO_DEFAULT_NAME),
      Row(kFinishing, u"finishing", nullptr, AttributeValue::AVTE_LISTOFATTRIBUTES, PFE_CONTEXT_PARENT,
          DNE_NO_DEFAULT_NAME),
      Row(kFinishingContext, u"finishing-context", nullptr, AttributeValue::AVTE_LISTOFATTRIBUTES,
          PFE_CPSS_CONTEXT_PARENT, DNE_NO_DEFAULT_NAME),
      Row(kTray, u"tray", nullptr, AttributeValue::AVTE_LISTOFATTRIBUTES, PFE_IMPLIED_PARENT, DNE_NO_DEFAULT_NAME),
      Row(kMediaType, u"media-type", nullptr, AttributeValue::AVTE_OPTION, PFE_NOT_A_PARENT, DNE_NO_DEFAULT_NAME),
      Row(kMediaCol, u"media-col", nullptr, AttributeValue::AVTE_LISTOFATTRIBUTES, PFE_IMPLIED_PARENT,
          DNE_NO_DEFAULT_NAME),
  };
  // Just the row table is filled. std::size takes the count from the array, so a new row needs no
  // second edit here.
  static const FeatureDictionaryTables tables{{rows, std::size(rows)}, {}, {}, {}, {}, {}, {}, nullptr, 0};
  return tables;
}

inline ValueDictionaryTables const& ValueTables() {
  // A value row points to the list of features it belongs to, with the list's length written by
  // hand as 1. Lengthening one of these lists means changing the count in the rows that use it.
  static const LONG media[] = {kMedia};
  // kEverywhere is tied to feature id 1 instead of a list of the features above.
  static const LONG any[] = {1};
  // kTray1 names kMediaAlt alone, so kMedia is connected with it just through the sharing declared
  // in FeatureTables.
  static const LONG alt[] = {kMediaAlt};
  static const ValueTableRow rows[] = {
      {kA4, media, 1, AttributeValue::AVTE_OPTION, u"a4"},
      {kLetter, media, 1, AttributeValue::AVTE_OPTION, u"letter"},
      {kEverywhere, any, 1, AttributeValue::AVTE_OPTION, u"everywhere"},
      {kTray1, alt, 1, AttributeValue::AVTE_OPTION, u"tray-1"},
  };
  static const ValueDictionaryTables tables{{rows, std::size(rows)}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  return tables;
}

inline CapabilityDictionaryTables const& CapabilityTables() {
  using namespace DataModelIds;
  // Each feature number used here also has a row in FeatureTables; keep the two in step. The flag
  // is true for the two keyword sets and false for the integer range.
  static const CapabilityTableRow rows[] = {
      {u"media-supported", kMedia, CAPTYPE_SUPPORTED_VALUES, true, AttributeValue::AVTE_OPTION,
       CpssSyntax::ECPSS_1SETOF_KEYWORD, ESS_CPSS_DEFINED},
      {u"copies-supported", kCopies, CAPTYPE_INT_RANGE, false, AttributeValue::AVTE_RANGEOFINTEGER,
       CpssSyntax::ECPSS_RANGE, ESS_DRIVER_DEFINED},
      {u"media-type-supported", kMediaType, CAPTYPE_SUPPORTED_VALUES, true, AttributeValue::AVTE_OPTION,
       CpssSyntax::ECPSS_1SETOF_KEYWORD, ESS_CPSS_DEFINED},
  };
  static const CapabilityDictionaryTables tables{{rows, std::size(rows)}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  return tables;
}

/// While it lives, the calling thread's storage holds dictionaries built from the tables above.
class ModelFixture : public ThreadModelDictionaries {
 public:
  // The three references handed to the base are to statics, so they outlive the fixture, and
  // several fixtures in turn can use the same tables.
  ModelFixture() : ThreadModelDictionaries(FeatureTables(), ValueTables(), CapabilityTables()) {}
};

// A plain cast with no lookup: a number without a row in the tables converts just the same.
inline DataModelIds::tagFeatureEnum Feature(LONG n) { return static_cast<DataModelIds::tagFeatureEnum>(n); }
inline DataModelIds::tagValueEnum Value(LONG n) { return static_cast<DataModelIds::tagValueEnum>(n); }

}  // namespace model_fixture
