// A small vocabulary for the capability tests: contexts with and without job-ticket context
// companions, a collection with a member, and one feature of each capability value kind, built
// into the calling thread's dictionaries for the life of the fixture.
#pragma once

#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>

#include "../../../dictionaries/tests/PlainFeatureRow.h"
#include "../../../dictionaries/tests/ThreadModelDictionaries.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "tlmwin/unicode.h"

namespace caps_fixture {

// These numbers are the keys that tie the tables together: Feat casts them to the feature enum,
// the feature rows define them, and value and capability rows refer to them. A new feature needs
// its own number and a row in FeatureTables.
constexpr LONG kJob = 2;
// Plain features, one per kind of capability value.
constexpr LONG kCopies = 5;      // integer
constexpr LONG kMedia = 6;       // option
constexpr LONG kJobName = 9;     // string
constexpr LONG kCollate = 10;    // boolean
constexpr LONG kResolution = 11; // resolution
constexpr LONG kMargin = 12;     // dimension
constexpr LONG kPageRanges = 60; // list of integer ranges
// The row says always required, yet a view reports what its policies answer: the node test expects
// false here when the policies say false.
constexpr LONG kUnknown = 13;    // an unknown feature, required always
constexpr LONG kStateOnly = 14;  // a state-only feature
// Contexts; a companion named "<name>-context" stands for its context in job tickets.
constexpr LONG kFinishing = 70;  // with companion kFinishingContext
constexpr LONG kFinishingContext = 71;
// The row is named "cover" with the list name "covers", and the companion is called
// "covers-context", so its name builds on the list name.
constexpr LONG kCovers = 61;     // list of collections, with companion kCoversContext
constexpr LONG kCoversContext = 62;
// Having no companion, this context has no second form to be exchanged for: in the walker tests
// "sheet" stays "sheet" while "tray" also appears as "tray-context".
constexpr LONG kSheet = 80;      // without companion
constexpr LONG kTray = 82;       // with companion kTrayContext
constexpr LONG kTrayContext = 83;
constexpr LONG kBin = 86;        // with companion kBinContext
constexpr LONG kBinContext = 87;
// A collection that is no context, and its member.
constexpr LONG kMediaCol = 210;
// Its row names kMediaCol as the collection it is a member of, by number and by name; both must
// agree with the row of kMediaCol.
constexpr LONG kMediaType = 175;

// Option values, numbered apart from the features. ValueTables assigns kA4 and kLetter to kMedia
// and kPlain to kMediaType.
constexpr LONG kA4 = 6001;
constexpr LONG kLetter = 6002;
constexpr LONG kPlain = 6003;

// The columns in which the rows below differ from a plain feature. The rows fill it by position,
// so RowPolicy{PFE_CONTEXT_PARENT} sets the parent kind and keeps the other defaults. Reordering
// the fields would change or break those rows; a new field belongs at the end, with a default.
struct RowPolicy {
  DataModelIds::ParentFeatureEnum parent = DataModelIds::PFE_NOT_A_PARENT;
  DataModelIds::RequiredEnum required = DataModelIds::RE_NEVER_REQUIRED;
  DataModelIds::KindOfFeatureEnum kind = DataModelIds::KFE_NORMAL;
  LONG memberOf = 0;
  WCHAR const* memberOfName = nullptr;
};

inline FeatureTableRow Row(LONG feature, WCHAR const* name, WCHAR const* listName, AttributeValue::AttributeValueEnum syntax,
                           RowPolicy policy = {}) {
  // PlainFeatureRow fills the row first and the five policy columns are then overwritten, even
  // when the policy is the default one. What PlainFeatureRow puts in those columns therefore does
  // not survive.
  FeatureTableRow row = PlainFeatureRow(feature, name, listName, syntax);
  row.required = policy.required;
  row.kind = policy.kind;
  row.parentType = policy.parent;
  row.memberOf = policy.memberOf;
  row.memberOfName = policy.memberOfName;
  return row;
}

inline FeatureDictionaryTables const& FeatureTables() {
  using namespace DataModelIds;
  using AV = AttributeValue;
  // A context and its companion differ in the parent kind. No column passed here links the two
  // rows; what they share is the name, as in "tray" and "tray-context".
  const RowPolicy context{PFE_CONTEXT_PARENT};
  const RowPolicy companion{PFE_CPSS_CONTEXT_PARENT};
  // Static, because the tables below keep a pointer to this array. It is filled on the first call,
  // and later calls return the same tables, so fixtures in successive tests share the rows.
  static const FeatureTableRow rows[] = {
      Row(kJob, u"tlmd-job", nullptr, AV::AVTE_LISTOFATTRIBUTES),
      Row(kCopies, u"copies", nullptr, AV::AVTE_INTEGER),
      Row(kMedia, u"media", nullptr, AV::AVTE_OPTION),
      Row(kJobName, u"job-name", nullptr, AV::AVTE_STRING),
      Row(kCollate, u"collate", nullptr, AV::AVTE_BOOLEAN),
      Row(kResolution, u"resolution", nullptr, AV::AVTE_RESOLUTION),
      Row(kMargin, u"margin", nullptr, AV::AVTE_DIMENSION),
      Row(kPageRanges, u"page-range", u"page-ranges", AV::AVTE_RANGEOFINTEGER),
      Row(kUnknown, u"unknown-thing", nullptr, AV::AVTE_INTEGER,
          RowPolicy{PFE_NOT_A_PARENT, RE_ALWAYS_REQUIRED, KFE_IS_UNKNOWN}),
      Row(kStateOnly, u"state-thing", nullptr, AV::AVTE_INTEGER, RowPolicy{PFE_NOT_A_PARENT, RE_NEVER_REQUIRED, KFE_STATE_ONLY}),
      Row(kFinishing, u"finishing", nullptr, AV::AVTE_LISTOFATTRIBUTES, context),
      Row(kFinishingContext, u"finishing-context", nullptr, AV::AVTE_LISTOFATTRIBUTES, companion),
      Row(kCovers, u"cover", u"covers", AV::AVTE_LISTOFATTRIBUTES, context),
      Row(kCoversContext, u"covers-context", nullptr, AV::AVTE_LISTOFATTRIBUTES, companion),
      Row(kSheet, u"sheet", nullptr, AV::AVTE_LISTOFATTRIBUTES, context),
      Row(kTray, u"tray", nullptr, AV::AVTE_LISTOFATTRIBUTES, context),
      Row(kTrayContext, u"tray-context", nullptr, AV::AVTE_LISTOFATTRIBUTES, companion),
      Row(kBin, u"bin", nullptr, AV::AVTE_LISTOFATTRIBUTES, context),
      Row(kBinContext, u"bin-context", nullptr, AV::AVTE_LISTOFATTRIBUTES, companion),
      Row(kMediaCol, u"media-col", nullptr, AV::AVTE_LISTOFATTRIBUTES, RowPolicy{PFE_IMPLIED_PARENT}),
      Row(kMediaType, u"media-type", nullptr, AV::AVTE_OPTION,
          RowPolicy{PFE_NOT_A_PARENT, RE_NEVER_REQUIRED, KFE_NORMAL, kMediaCol, u"media-col"}),
  };
  // The first entry is the array with its length, taken by std::size so that a new row needs no
  // count adjusted. The other tables stay empty.
  static const FeatureDictionaryTables tables{{rows, std::size(rows)}, {}, {}, {}, {}, {}, {}, nullptr, 0};
  return tables;
}

inline ValueDictionaryTables const& ValueTables() {
  // The value rows point at these arrays instead of copying them, so they must be static like the
  // rows. The 1 in each row is the array's length and must grow with it if a value is to belong to
  // a second feature.
  static const LONG media[] = {kMedia};
  static const LONG mediaType[] = {kMediaType};
  static const ValueTableRow rows[] = {
      {kA4, media, 1, AttributeValue::AVTE_OPTION, u"a4"},
      {kLetter, media, 1, AttributeValue::AVTE_OPTION, u"letter"},
      {kPlain, mediaType, 1, AttributeValue::AVTE_OPTION, u"plain"},
  };
  static const ValueDictionaryTables tables{{rows, std::size(rows)}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  return tables;
}

inline CapabilityDictionaryTables const& CapabilityTables() {
  using namespace DataModelIds;
  using AV = AttributeValue;
  using C = CpssSyntax;
  // A feature can have several rows, one per capability type: kJob has four. The flag after the
  // type is true for the rows with a 1SETOF syntax and false for those with a single range, text
  // or boolean, so keep the two in step when adding a row. For kMedia that is true with
  // ECPSS_1SETOF_KEYWORD, for kCopies false with ECPSS_RANGE.
  static const CapabilityTableRow rows[] = {
      {u"copies-supported", kCopies, CAPTYPE_INT_RANGE, false, AV::AVTE_RANGEOFINTEGER, C::ECPSS_RANGE, ESS_DRIVER_DEFINED},
      {u"media-supported", kMedia, CAPTYPE_SUPPORTED_VALUES, true, AV::AVTE_OPTION, C::ECPSS_1SETOF_KEYWORD,
       ESS_CPSS_DEFINED},
      {u"margin-supported", kMargin, CAPTYPE_DIMENSION_RANGE, false, AV::AVTE_RANGEOFDIMENSION,
       C::ECPSS_RANGEOFDIMENSION, ESS_CPSS_DEFINED},
      {u"resolution-supported", kResolution, CAPTYPE_SUPPORTED_VALUES, true, AV::AVTE_RESOLUTION,
       C::ECPSS_1SETOF_RESOLUTION, ESS_CPSS_DEFINED},
      {u"page-ranges-supported", kPageRanges, CAPTYPE_LIST_OF_RANGES, true, AV::AVTE_RANGEOFINTEGER, C::ECPSS_1SETOF_RANGE,
       ESS_CPSS_DEFINED},
      {u"job-name-supported", kJobName, CAPTYPE_SUPPORTED_CHARS, false, AV::AVTE_STRING, C::ECPSS_TEXT, ESS_CPSS_DEFINED},
      {u"collate-supported", kCollate, CAPTYPE_IS_SUPPORTED, false, AV::AVTE_BOOLEAN, C::ECPSS_BOOLEAN, ESS_CPSS_DEFINED},
      {u"job-features", kJob, CAPTYPE_SUPPORTED_FEATURES, true, AV::AVTE_OPTION, C::ECPSS_1SETOF_KEYWORD, ESS_CPSS_DEFINED},
      {u"job-required", kJob, CAPTYPE_REQUIRED_FEATURES, true, AV::AVTE_OPTION, C::ECPSS_1SETOF_KEYWORD, ESS_CPSS_DEFINED},
      {u"job-user-definable", kJob, CAPTYPE_USER_DEFINABLE, true, AV::AVTE_OPTION, C::ECPSS_1SETOF_KEYWORD,
       ESS_CPSS_DEFINED},
      {u"sheet-features", kSheet, CAPTYPE_SUPPORTED_FEATURES, true, AV::AVTE_OPTION, C::ECPSS_1SETOF_KEYWORD,
       ESS_CPSS_DEFINED},
      {u"tray-features", kTray, CAPTYPE_SUPPORTED_FEATURES, true, AV::AVTE_OPTION, C::ECPSS_1SETOF_KEYWORD,
       ESS_CPSS_DEFINED},
  };
  static const CapabilityDictionaryTables tables{{rows, std::size(rows)}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  return tables;
}

/// While it lives, the calling thread's storage holds dictionaries built from the tables above.
class CapabilityFixture : public ThreadModelDictionaries {
 public:
  // The three tables must agree with each other, since value and capability rows name features by
  // number. Create the fixture before using features or values that look up names or kinds, and
  // keep it alive until they are done.
  CapabilityFixture() : ThreadModelDictionaries(FeatureTables(), ValueTables(), CapabilityTables()) {}
};

// The cast is unchecked, so a mistyped number is not caught here.
inline FeatureId Feat(LONG n) { return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(n)); }

/// A feature path from its features, outermost first.
inline FeatureIdWithContext Path(std::initializer_list<LONG> features) {
  FeatureIdWithContext path;
  // The last number becomes the leaf: {kTray, kCopies} gives tray/copies. An empty list gives the
  // same path as a default-constructed one.
  for (LONG feature : features) path.PushFeature(Feat(feature));
  return path;
}

inline std::string Utf8(CXString const& text) {
  // The length is passed explicitly, so the view does not search for a terminator. It points into
  // the text, which stays alive until the conversion has returned its own string.
  return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}

}  // namespace caps_fixture

/// Test failures show texts as UTF-8.
inline void PrintTo(CXString const& text, std::ostream* out) { *out << '"' << caps_fixture::Utf8(text) << '"'; }
