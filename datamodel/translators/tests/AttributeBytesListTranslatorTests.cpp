// AttributeBytesListTranslator: the round trip, what each kind of data writes, ids that travel
// by name as the independent decoder reads them, the mappings of older ids, what a reader
// skips, the bound on values made from names, the upgrade report and a failure part-way.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../../utilities/attributebytes/tests/AbTestBytes.h"
#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesListTranslator.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesValue.h"
#include "CapabilityIdWithContext.h"
#include "CoreDllPerThreadStorage.h"
#include "DateTimeValue.h"
#include "ExceptionClasses.h"
#include "FeatureListCache.h"
#include "TalmoUtilities.h"
#include "TempRoot.h"
#include "ValueDictionary.h"
#include "TranslatorModel.h"

namespace {

using namespace translator_model;
using Translator = AttributeBytesListTranslator;

// Features and values of the driver's dictionaries that the cases use.
constexpr LONG kSides = 46;            // option
constexpr LONG kOneSided = 5420;
constexpr LONG kTwoSidedLong = 5421;
constexpr LONG kCopies = 43;           // integer
constexpr LONG kJobName = 78;          // string
constexpr LONG kPageRanges = 60;       // list of ranges
constexpr LONG kResolution = 94;       // resolution
constexpr LONG kMediaCol = 210;        // collection
constexpr LONG kMediaType = 175;       // option
constexpr LONG kStationery = 6800;
constexpr LONG kInputTray = 193;       // option
constexpr LONG kTop = 7147;
constexpr LONG kTrayNoParent = 803;
constexpr LONG kJobSheets = 706;       // option
constexpr LONG kFormIdFallback = 720;  // boolean
constexpr LONG kDeprecated = 7;
constexpr LONG kCreatedAt = 836;       // date and time

AttributeBytes Record(AttributeBytesId const& id, AttributeBytesValue const& value) { return AttributeBytes(id, value); }
AttributeBytesFeatureId AbF(LONG feature) { return AttributeBytesFeatureId(feature); }
AttributeBytesOptionValue AbOption(LONG value, bool specified = true) {
  return AttributeBytesOptionValue(AttributeBytesValueId(value), specified);
}
AttributeBytesOptionValue AbNamedOption(char16_t const* name) {
  return AttributeBytesOptionValue(AttributeBytesNewValueId(CXString(name)));
}

AttributeBytesRawList Raw(std::vector<AttributeBytes> const& records) {
  AttributeBytesRawList list;
  for (AttributeBytes const& record : records) list.AddAttributeBytes(record);
  return list;
}

AttributeBytesListValue Collection(std::vector<AttributeBytes> const& records, bool specified = true) {
  return AttributeBytesListValue(1, Raw(records), specified);
}

/// An integer feature made at run time.
FeatureId RunTimeFeature(char16_t const* name) {
  return FeatureId::CreateNewFeature(CXString(name), AttributeValue::AVTE_INTEGER, DM_MODE_DOCUMENT, E_CAPSOURCE_OTHER,
                                     RE_NEVER_REQUIRED, ME_ALWAYS_MUTABLE, SE_NOT_STATUS, JCE_JOTF_NONE,
                                     CDE_NOT_CODE_DRIVEN, SIDE_SAVE_IN_DEVMODE, LDE_LOAD_DEVMODE_AFFECTS,
                                     SSSE_ADD_TO_SAVED_SETTINGS, LSSE_LOAD_SETTINGS_AFFECTS, SDSE_ADD_TO_DEFAULT_SETTINGS,
                                     LDSE_LOAD_DEFAULT_SETTINGS_AFFECTS, DDSE_DRIVER_DEFAULTS_AFFECTS,
                                     SLPE_NOT_IN_STOCK_LIST, VCE_FULLY_VALIDATED, KFE_NORMAL, PFE_NOT_A_PARENT,
                                     MPE_NOT_A_PARENT, DNE_NO_DEFAULT_NAME, FeatureIdList(),
                                     CpssSyntax(CpssSyntax::ECPSS_INTEGER), static_cast<tagFeatureEnum>(1));
}

/// Exports `model`'s settings with `filter` and answers the state bytes.
ByteBuffer Export(Model& model, std::unique_ptr<AttributeFilter> filter) {
  return Translator(std::move(filter), model.settings).ExportSettings().GetAttributeBytesRawListState();
}

void Import(Model& model, AttributeBytesRawList const& list,
            AttributeTranslator::SourceOfTranslatorDataEnum source = AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION) {
  Translator(model.Filter(FPE_ALL_FEATURES), model.settings).ImportSettings(list, source, AttributeTranslator::E_ACTION_REPLACE);
}

/// A tree with a value of every kind the attribute bytes carry, nested lists included.
void Populate(Settings& settings) {
  settings.SetOptionValue(Path({kSides}), V(kTwoSidedLong));
  settings.SetIntegerValue(Path({kCopies}), 3);
  settings.SetStringValue(Path({kJobName}), CXString(u"quarterly report"));
  settings.SetRangeValue(Path({kPageRanges, -1}), 1, 4);
  settings.SetRangeValue(Path({kPageRanges, -2}), 9, 12);
  settings.SetResolutionValue(Path({kResolution}), 600, 1200, 3);
  settings.SetOptionValue(Path({kMediaCol, kMediaType}), V(kStationery));
  settings.SetOptionValue(Path({kMediaCol, kInputTray}), V(kTop));
  settings.SetBooleanValue(Path({kFormIdFallback}), true);
  settings.SetAttributeValue(Path({kCreatedAt}), std::make_unique<DateTimeValue>(UtcTime(CXString(u"2026-03-01T08:30:00Z"))));
}

TEST(AttributeBytesListTranslatorTest, ExportImportIntoAnEmptyTreeAndExportAgainGiveEqualBytes) {
  Model source;
  Populate(source.settings);
  const ByteBuffer first = Export(source, source.Filter(FPE_ALL_FEATURES));
  ASSERT_GT(first.size(), 4u);

  Model target;
  AttributeBytesRawList list;
  list.ImportAttributeBytesRawListState(first);
  Import(target, list);
  EXPECT_EQ(abtest::Hex(Export(target, target.Filter(FPE_ALL_FEATURES))), abtest::Hex(first));

  ValueId sides;
  EXPECT_EQ(target.settings.GetOptionValue(Path({kSides}), sides), Settings::SETTING_SPECIFIED);
  EXPECT_EQ(sides.GetValueEnum(), kTwoSidedLong);
  int low = 0, high = 0;
  EXPECT_EQ(target.settings.GetRangeValue(Path({kPageRanges, -2}), low, high), Settings::SETTING_SPECIFIED);
  EXPECT_EQ(high, 12);
}

TEST(AttributeBytesListTranslatorTest, CapabilitiesMakeTheRoundTripToo) {
  // Made anew for each model: ids keep the entries of the dictionaries they first read.
  auto supported = [] { return CapabilityIdWithContext(Path({kMediaCol, kMediaType}), CAPTYPE_SUPPORTED_VALUES); };
  Model source(SETTINGS_CAPABILITIES);
  source.settings.SetValueIdList(supported(), {V(kStationery), V(6862)});
  source.settings.SetRangeValue(CapabilityIdWithContext(Path({kMediaCol, kMediaType}), CAPTYPE_INT_RANGE), 1, 255);
  const ByteBuffer first = Export(source, source.Filter(FPE_ALL_FEATURES));

  Model target(SETTINGS_CAPABILITIES);
  AttributeBytesRawList list;
  list.ImportAttributeBytesRawListState(first);
  Import(target, list);
  EXPECT_EQ(abtest::Hex(Export(target, target.Filter(FPE_ALL_FEATURES))), abtest::Hex(first));
  std::vector<ValueId> values;
  target.settings.GetValueIdList(supported(), values);
  EXPECT_EQ(values.size(), 2u);
}

TEST(AttributeBytesListTranslatorTest, RunTimeFeaturesAndValuesTravelByNameAsTheDecoderReadsThem) {
  tlm::testing::TempRoot root;
  Model model;
  const ValueId stock = ValueId::CreateNewValue(F(kMediaType), CXString(u"xlate-stock"), static_cast<tagValueEnum>(ValueId::kWildcardValue));
  ASSERT_GE(stock.GetValueEnum(), ValueId::kFirstDynamicValue);
  model.settings.SetOptionValue(Path({kMediaCol, kMediaType}), stock);
  model.settings.SetOptionValue(Path({kSides}), V(kOneSided));
  const FeatureId made = RunTimeFeature(u"xlate-counter");
  model.settings.SetIntegerValue(FeatureIdWithContext(made), 7);

  auto decoded = abtest::PythonDecode(root.Path(), "abrl", Export(model, model.Filter(FPE_ALL_FEATURES)));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_NE(decoded->find(R"({"id":{"kind":"feature","number":46},"value":{"id":{"kind":"value","number":5420})"),
            std::string::npos)
      << *decoded;
  EXPECT_NE(decoded->find(R"("id":{"kind":"newvalue","name":"xlate-stock"})"), std::string::npos) << *decoded;
  EXPECT_NE(decoded->find(R"({"id":{"kind":"newfeature","name":"xlate-counter"},"value":{"specified":true,"type":"integer","value":7}})"),
            std::string::npos)
      << *decoded;

  // What the decoder writes by name is read back into values of those names; a name the
  // feature lacks makes a value, and the next one the next number.
  auto written = abtest::PythonEncode(root.Path(), "abrl", R"([
    {"id":{"kind":"newfeature","name":"xlate-counter"},"value":{"type":"integer","value":9}},
    {"id":{"kind":"feature","number":210},"value":{"type":"list","kindOfList":1,"records":[
      {"id":{"kind":"feature","number":175},"value":{"type":"option","id":{"kind":"newvalue","name":"xlate-stock"}}}]}},
    {"id":{"kind":"feature","number":174},"value":{"type":"option","id":{"kind":"newvalue","name":"xlate-red"}}},
    {"id":{"kind":"feature","number":175},"value":{"type":"option","id":{"kind":"newvalue","name":"xlate-blue"}}}])");
  ASSERT_TRUE(written.has_value());
  Model target;
  const FeatureId madeAgain = RunTimeFeature(u"xlate-counter");
  const ValueId stockAgain = ValueId::CreateNewValue(F(kMediaType), CXString(u"xlate-stock"), static_cast<tagValueEnum>(ValueId::kWildcardValue));
  AttributeBytesRawList list;
  list.ImportAttributeBytesRawListState(*written);
  Import(target, list);
  ValueId value;
  EXPECT_EQ(target.settings.GetOptionValue(Path({kMediaCol, kMediaType}), value), Settings::SETTING_SPECIFIED);
  EXPECT_EQ(value, stockAgain);
  int counter = 0;
  EXPECT_EQ(target.settings.GetIntegerValue(FeatureIdWithContext(madeAgain), counter), Settings::SETTING_SPECIFIED);
  EXPECT_EQ(counter, 9);
  ValueId red, blue;
  ASSERT_EQ(target.settings.GetOptionValue(Path({174}), red), Settings::SETTING_SPECIFIED);
  ASSERT_EQ(target.settings.GetOptionValue(Path({kMediaType}), blue), Settings::SETTING_SPECIFIED);
  EXPECT_EQ(Utf8(red.GetValueName()), "xlate-red");
  EXPECT_EQ(blue.GetValueEnum(), red.GetValueEnum() + 1);
}

TEST(AttributeBytesListTranslatorTest, WhatEachKindOfDataWrites) {
  // "media-col" unspecified around a specified "media-type", and an unspecified "copies".
  struct Case {
    int kindOfData;
    bool mediaCol;
    bool copies;
  } const cases[] = {
      {1, false, false},  // only what is specified, and nothing below an unspecified list
      {2, true, false},   // an unspecified list that holds something written
      {3, true, true},    // every value
  };
  for (Case const& c : cases) {
    Model model;
    model.settings.SetOptionValue(Path({kMediaCol, kMediaType}), V(kStationery));
    model.settings.SetIsSpecified(Path({kMediaCol}), false);
    model.settings.SetIntegerValue(Path({kCopies}), 2);
    model.settings.SetIsSpecified(Path({kCopies}), false);
    model.settings.SetOptionValue(Path({kSides}), V(kOneSided));
    // An exclusive filter, so that it asks about every setting.
    std::unique_ptr<AttributeFilter> filter = model.Filter(FPE_ALL_FEATURES, IOECONTEXT_EXCLUSIVE);
    filter->SetKindOfData(c.kindOfData);
    AttributeBytesIndexedList written;
    AttributeBytesRawList raw = Translator(std::move(filter), model.settings).ExportSettings();
    for (auto records = raw.GetIterator(); raw.IsValid(*records);) written.AddAttributeBytes(raw.GetNextAttributeBytes(*records));
    EXPECT_EQ(written.GetAttributeBytesPtr(AbF(kMediaCol)) != nullptr, c.mediaCol) << c.kindOfData;
    EXPECT_EQ(written.GetAttributeBytesPtr(AbF(kCopies)) != nullptr, c.copies) << c.kindOfData;
    EXPECT_NE(written.GetAttributeBytesPtr(AbF(kSides)), nullptr) << c.kindOfData;
  }
}

TEST(AttributeBytesListTranslatorTest, AnEmptyListIsNeverWritten) {
  Model model;
  model.settings.SetOptionValue(Path({kMediaCol, kMediaType}), V(kStationery));
  model.settings.SetRangeValue(Path({kPageRanges, -1}), 1, 2);
  model.settings.DeleteAllListItems(Path({kPageRanges}));
  AttributeBytesRawList raw = Translator(model.Filter(FPE_ALL_FEATURES), model.settings).ExportSettings();
  AttributeBytesIndexedList written;
  for (auto records = raw.GetIterator(); raw.IsValid(*records);) written.AddAttributeBytes(raw.GetNextAttributeBytes(*records));
  EXPECT_EQ(written.GetAttributeBytesPtr(AbF(kPageRanges)), nullptr);
  EXPECT_NE(written.GetAttributeBytesPtr(AbF(kMediaCol)), nullptr);
}

// Saved state asks for empty lists too: a specified one unless the filter takes only lists
// with content, an unspecified one only when it takes every value.
TEST(AttributeBytesListTranslatorTest, EmptyListsAreWrittenWhenAskedFor) {
  struct Case {
    int kindOfData;
    bool specified, written;
  } const cases[] = {{1, true, true}, {1, false, false}, {2, true, false},
                     {2, false, false}, {3, true, true}, {3, false, true}};
  for (Case const& c : cases) {
    Model model;
    model.settings.SetRangeValue(Path({kPageRanges, -1}), 1, 2);
    model.settings.DeleteAllListItems(Path({kPageRanges}));
    model.settings.SetIsSpecified(Path({kPageRanges}), c.specified);
    std::unique_ptr<AttributeFilter> filter = model.Filter(FPE_ALL_FEATURES, IOECONTEXT_EXCLUSIVE);
    filter->SetKindOfData(c.kindOfData);
    AttributeBytesListTranslator translator(std::move(filter), model.settings);
    translator.SetWritesEmptyLists(true);
    AttributeBytesRawList raw = translator.ExportSettings();
    AttributeBytesIndexedList written;
    for (auto records = raw.GetIterator(); raw.IsValid(*records);) written.AddAttributeBytes(raw.GetNextAttributeBytes(*records));
    AttributeBytes const* list = written.GetAttributeBytesPtr(AbF(kPageRanges));
    ASSERT_EQ(list != nullptr, c.written) << c.kindOfData << " " << c.specified;
    if (!list) continue;
    EXPECT_EQ(list->GetAttributeBytesValue().IsSpecified(), c.specified);
    AttributeBytesRawList nested;
    static_cast<AttributeBytesListValue const&>(list->GetAttributeBytesValue()).GetValue(nested);
    EXPECT_TRUE(nested.IsEmpty());
  }
}

TEST(AttributeBytesListTranslatorTest, OlderIdsAreMappedAndUnknownOnesSkipped) {
  Model model;
  Import(model, Raw({
                    // A tray at top level is the deprecated tray; inside "media-col" it stays.
                    Record(AbF(kInputTray), AbOption(kTop)),
                    Record(AbF(kMediaCol), Collection({Record(AbF(kInputTray), AbOption(kTop))})),
                    // "job-sheets" with a boolean is the form-id fallback of older drivers.
                    Record(AbF(kJobSheets), AttributeBytesBooleanValue(true)),
                    // Skipped: a deprecated feature, an unknown one, a name no feature has, a
                    // value id as an item's id, an unknown value, a name space.
                    Record(AbF(kDeprecated), AttributeBytesIntegerValue(1)),
                    Record(AbF(99999), AttributeBytesIntegerValue(1)),
                    Record(AttributeBytesNewFeatureId(CXString(u"no-such-feature")), AttributeBytesIntegerValue(1)),
                    Record(AttributeBytesValueId(kOneSided), AttributeBytesIntegerValue(1)),
                    Record(AbF(kSides), AbOption(99999)),
                    Record(AttributeBytesNameSpacesId(1), AttributeBytesIntegerValue(1)),
                    // The mended fault: a value of another syntax than its setting's is skipped.
                    Record(AbF(kJobName), AttributeBytesIntegerValue(5)),
                    Record(AbF(kCopies), AttributeBytesIntegerValue(4)),
                }));
  ValueId tray;
  EXPECT_EQ(model.settings.GetOptionValue(Path({kTrayNoParent}), tray), Settings::SETTING_SPECIFIED);
  EXPECT_EQ(tray.GetValueEnum(), kTop);
  EXPECT_EQ(model.settings.GetOptionValue(Path({kInputTray}), tray), Settings::SETTING_NOT_FOUND);
  EXPECT_EQ(model.settings.GetOptionValue(Path({kMediaCol, kInputTray}), tray), Settings::SETTING_SPECIFIED);
  bool fallback = false;
  EXPECT_EQ(model.settings.GetBooleanValue(Path({kFormIdFallback}), fallback), Settings::SETTING_SPECIFIED);
  EXPECT_TRUE(fallback);
  ValueId sheets;
  EXPECT_EQ(model.settings.GetOptionValue(Path({kJobSheets}), sheets), Settings::SETTING_NOT_FOUND);
  EXPECT_EQ(model.settings.GetOptionValue(Path({kSides}), sheets), Settings::SETTING_NOT_FOUND);
  CXString name;
  EXPECT_EQ(model.settings.GetStringValue(Path({kJobName}), name), Settings::SETTING_NOT_FOUND);
  int copies = 0;
  EXPECT_EQ(model.settings.GetIntegerValue(Path({kCopies}), copies), Settings::SETTING_SPECIFIED);
  EXPECT_EQ(copies, 4);
}

// An option holds a value of its own feature, and a feature only as an item of a list of
// features: anything else is foreign data and skipped, as the setter skips it.
TEST(AttributeBytesListTranslatorTest, OptionsHoldOnlyTheirOwnFeaturesValues) {
  Model model;
  Import(model, Raw({
                    Record(AbF(kSides), AbOption(kStationery)),
                    Record(AbF(kJobSheets), AttributeBytesOptionValue(AbF(kCopies))),
                    Record(AbF(kMediaCol), Collection({Record(AbF(kMediaType), AbOption(kTop)),
                                                       Record(AbF(kInputTray), AbOption(kTop))})),
                }));
  ValueId option;
  EXPECT_EQ(model.settings.GetOptionValue(Path({kSides}), option), Settings::SETTING_NOT_FOUND);
  int state = 0;
  EXPECT_EQ(model.settings.GetOptionAttributeId(Path({kJobSheets}), state), nullptr);
  EXPECT_EQ(model.settings.GetOptionValue(Path({kMediaCol, kMediaType}), option), Settings::SETTING_NOT_FOUND);
  EXPECT_EQ(model.settings.GetOptionValue(Path({kMediaCol, kInputTray}), option), Settings::SETTING_SPECIFIED);
  EXPECT_EQ(option.GetValueEnum(), kTop);

  // In the capabilities: features in a list of features, values in their own feature's list.
  Model capabilities(SETTINGS_CAPABILITIES);
  CapabilityIdWithContext const features(FeatureIdWithContext(), CAPTYPE_SUPPORTED_FEATURES);
  auto item = [](int index, AttributeBytesId const& id) {
    return Record(AttributeBytesListOfValuesItemId(index), AttributeBytesOptionValue(id));
  };
  Import(capabilities,
         Raw({Record(AttributeBytesCapabilityId(FeatureId::kJobFeature, CAPTYPE_SUPPORTED_FEATURES),
                     AttributeBytesListValue(0, Raw({item(1, AbF(kSides)), item(2, AbF(kCopies))}))),
              Record(AbF(kMediaCol),
                     Collection({Record(AttributeBytesCapabilityId(kMediaType, CAPTYPE_SUPPORTED_VALUES),
                                        AttributeBytesListValue(0, Raw({item(1, AttributeBytesValueId(kStationery)),
                                                                        item(2, AttributeBytesValueId(kTop)),
                                                                        item(3, AbF(kCopies))})))}))}));
  std::vector<ValueId> values;
  capabilities.settings.GetValueIdList(CapabilityIdWithContext(Path({kMediaCol, kMediaType}), CAPTYPE_SUPPORTED_VALUES),
                                       values);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].GetValueEnum(), kStationery);
  EXPECT_EQ(FeatureListCache::ComputeFeatureIdSet(capabilities.settings, features, nullptr).GetSetRef().size(), 2u);
}

TEST(AttributeBytesListTranslatorTest, ListsOfTheWrongKindOrPlaceAreSkipped) {
  Model model;
  EXPECT_NO_THROW(Import(
      model, Raw({
                 // An item id where only features belong, with a value and with a collection.
                 Record(AttributeBytesListOfValuesItemId(0), AttributeBytesIntegerValue(1)),
                 Record(AttributeBytesListOfValuesItemId(1), Collection({Record(AbF(kCopies), AttributeBytesIntegerValue(1))})),
                 // A collection written as a list of values, and a list of values as a collection.
                 Record(AbF(kMediaCol), AttributeBytesListValue(0, Raw({Record(AbF(kMediaType), AbOption(kStationery))}))),
                 Record(AbF(kPageRanges), Collection({Record(AttributeBytesListOfValuesItemId(0), AttributeBytesRangeValue(1, 2))})),
                 // A feature where only items belong.
                 Record(AbF(kPageRanges), AttributeBytesListValue(0, Raw({Record(AbF(kCopies), AttributeBytesIntegerValue(1))}))),
                 Record(AbF(kCopies), AttributeBytesIntegerValue(6)),
             })));
  int copies = 0;
  EXPECT_EQ(model.settings.GetIntegerValue(Path({kCopies}), copies), Settings::SETTING_SPECIFIED);
  EXPECT_EQ(copies, 6);
  ValueId type;
  EXPECT_EQ(model.settings.GetOptionValue(Path({kMediaCol, kMediaType}), type), Settings::SETTING_NOT_FOUND);
}

/// A raw list of one record of collection `feature` holding itself `depth` times, the innermost
/// holding `innermost`. Written as bytes: the list classes copy the whole nested list at each
/// level, too slow for lists nested thousands deep.
AttributeBytesRawList NestedCollections(LONG feature, unsigned depth, AttributeBytes const& innermost) {
  ByteBuffer empty;
  AttributeBytes(AbF(feature), Collection({})).AppendAttributeBytesState(empty);
  // An empty collection's record ends in its nested list's length and "ABRL".
  const ByteBuffer head(empty.begin(), empty.end() - 8);
  const ByteBuffer signature(empty.end() - 4, empty.end());
  ByteBuffer inner;
  innermost.AppendAttributeBytesState(inner);
  const std::size_t level = head.size() + 8;

  ByteBuffer state(signature);
  state.reserve(4 + depth * level + inner.size());
  for (unsigned below = depth; below-- > 0;) {
    state.append(head);
    state.append(ByteBuffer::createFromLongValue(static_cast<LONG>(4 + below * level + inner.size())));
    state.append(signature);
  }
  state.append(inner);
  return AttributeBytesRawList(state);
}

TEST(AttributeBytesListTranslatorTest, ListsNestedDeeperThanTheBoundAreSkipped) {
  const unsigned bound = AttributeBytesListValue::kMaxNesting;
  // The bytes the classes write, for a shallow list.
  const AttributeBytes copies = Record(AbF(kCopies), AttributeBytesIntegerValue(1));
  const AttributeBytesRawList two = Raw({Record(AbF(kMediaCol), Collection({Record(AbF(kMediaCol), Collection({copies}))}))});
  ASSERT_EQ(abtest::Hex(NestedCollections(kMediaCol, 2, copies).GetAttributeBytesRawListState()),
            abtest::Hex(two.GetAttributeBytesRawListState()));

  struct Case {
    unsigned depth;
    bool imported;
  } const cases[] = {
      {bound, true},       // the deepest list a tree may hold
      {bound + 1, false},  // the list past the bound is skipped
      {100000, false},     // deep enough to exhaust the stack if it were walked
  };
  for (Case const& c : cases) {
    Model model;
    AttributeBytesRawList list = NestedCollections(kMediaCol, c.depth, copies);
    list.AddAttributeBytes(Record(AbF(kJobName), AttributeBytesStringValue(CXString(u"memo"))));
    EXPECT_NO_THROW(Import(model, list)) << c.depth;
    FeatureIdWithContext path;
    for (unsigned i = 0; i < c.depth && i <= bound; ++i) path.PushSetting(F(kMediaCol));
    path.PushSetting(F(kCopies));
    int value = 0;
    EXPECT_EQ(model.settings.GetIntegerValue(path, value) == Settings::SETTING_SPECIFIED, c.imported) << c.depth;
    // The records after the deep one are read all the same.
    CXString name;
    EXPECT_EQ(model.settings.GetStringValue(Path({kJobName}), name), Settings::SETTING_SPECIFIED) << c.depth;
  }
}

TEST(AttributeBytesListTranslatorTest, JobSheetsWithAnOptionStaysJobSheets) {
  Model model;
  Import(model, Raw({Record(AbF(kJobSheets), AbOption(9585))}));
  ValueId sheets;
  EXPECT_EQ(model.settings.GetOptionValue(Path({kJobSheets}), sheets), Settings::SETTING_SPECIFIED);
  EXPECT_EQ(sheets.GetValueEnum(), 9585);
}

TEST(AttributeBytesListTranslatorTest, OneImportCreatesABoundedNumberOfValuesFromNames) {
  Model model;
  std::vector<AttributeBytes> records;
  // More names than the bound, each in an item of a collection list so that every one is read.
  const unsigned names = Translator::kMaxNewValuesPerImport + 20;
  std::vector<AttributeBytes> items;
  for (unsigned i = 0; i < names; ++i) {
    const CXString name = TalmoUtilities::formatString(u"xlate-name-%u", i);
    items.push_back(Record(AttributeBytesListOfValuesItemId(static_cast<LONG>(i)),
                           AttributeBytesOptionValue(AttributeBytesNewValueId(name))));
  }
  // "applications" is a list of options of "context".
  records.push_back(Record(AbF(610), Collection({Record(AbF(612), AttributeBytesListValue(0, Raw(items)))})));
  // A name longer than the bound is skipped too.
  records.push_back(Record(AbF(kMediaType), AbNamedOption(std::u16string(Translator::kMaxNewValueNameLength + 1, u'n').c_str())));
  Import(model, Raw(records));

  std::vector<ValueId> applications;
  model.settings.GetValueIdList(Path({610, 612}), applications);
  EXPECT_EQ(applications.size(), Translator::kMaxNewValuesPerImport);
  ValueId type;
  EXPECT_EQ(model.settings.GetOptionValue(Path({kMediaType}), type), Settings::SETTING_NOT_FOUND);
}

// Import after import of new names (a long-lived thread fed outside data): the thread's value
// dictionary keeps the first 4,096 values made at run time, then the names are skipped.
TEST(AttributeBytesListTranslatorTest, TheThreadsDictionaryHoldsABoundedNumberOfValuesFromNames) {
  Model model;
  ValueDictionary const& dictionary = *CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetValueDictionary();
  unsigned const before = dictionary.GetNumberOfRunTimeValues();
  unsigned const imports = (ValueDictionary::kMaxRunTimeValues - before) / Translator::kMaxNewValuesPerImport + 2;
  std::vector<ValueId> applications;
  for (unsigned import = 0; import < imports; ++import) {
    std::vector<AttributeBytes> items;
    for (unsigned i = 0; i < Translator::kMaxNewValuesPerImport; ++i) {
      const CXString name = TalmoUtilities::formatString(u"bound-%u-%u", import, i);
      items.push_back(Record(AttributeBytesListOfValuesItemId(static_cast<LONG>(i)),
                             AttributeBytesOptionValue(AttributeBytesNewValueId(name))));
    }
    Import(model, Raw({Record(AbF(610), Collection({Record(AbF(612), AttributeBytesListValue(0, Raw(items)))}))}));
    model.settings.GetValueIdList(Path({610, 612}), applications);
  }
  EXPECT_EQ(dictionary.GetNumberOfRunTimeValues(), ValueDictionary::kMaxRunTimeValues);
  // The last import found no room left: its names were skipped, not made.
  EXPECT_TRUE(applications.empty());
  EXPECT_FALSE(ValueId::CanCreateNewValue());
  EXPECT_THROW(ValueId::CreateNewValue(FeatureId(static_cast<tagFeatureEnum>(612)), CXString(u"one-too-many"),
                                       static_cast<tagValueEnum>(ValueId::kWildcardValue)),
               ExceptionIndexOutOfBounds);
}

TEST(AttributeBytesListTranslatorTest, ALoneCollectionItemMergesIntoTheLoneItemThere) {
  constexpr LONG kFormsCol = 206, kFormName = 71, kCycleStart = 74;
  struct Case {
    AttributeTranslator::ImportListOfValuesActionEnum action;
    unsigned items;
  } const cases[] = {
      {AttributeTranslator::E_ACTION_MERGE, 1},
      {AttributeTranslator::E_ACTION_ADD, 2},
  };
  for (Case const& c : cases) {
    Model model;
    model.settings.SetStringValue(Path({kFormsCol, -1, kFormName}), CXString(u"letterhead"));
    const AttributeBytesRawList list = Raw({Record(
        AbF(kFormsCol),
        AttributeBytesListValue(0, Raw({Record(AttributeBytesListOfValuesItemId(0),
                                               Collection({Record(AbF(kCycleStart), AttributeBytesIntegerValue(2))}))})))});
    Translator(model.Filter(FPE_ALL_FEATURES), model.settings).ImportSettings(
        list, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION, c.action);
    EXPECT_EQ(model.settings.GetListValueCount(Path({kFormsCol})), c.items) << c.action;
    int start = 0;
    EXPECT_EQ(model.settings.GetIntegerValue(Path({kFormsCol, -1, kCycleStart}), start) == Settings::SETTING_SPECIFIED,
              c.items == 1)
        << c.action;
  }
}

// ---- Reporting -------------------------------------------------------------------------------

TEST(AttributeBytesListTranslatorTest, OutsideDataReachesTheUpgradeObserversOnceThenTheEvent) {
  struct Case {
    AttributeTranslator::SourceOfTranslatorDataEnum source;
    std::vector<std::string> expected;
  } const cases[] = {
      {AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, {"upgrader 22006 x2", "event 21021"}},
      {AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION, {}},
  };
  for (Case const& c : cases) {
    Model model;
    model.Observe();
    // Already equal before the import: reported as imported all the same.
    model.settings.SetIntegerValue(Path({kCopies}), 4);
    model.Delivered();
    std::vector<Delivery> log;
    RecordingObserver upgrader("upgrader", log);
    RecordingObserver eventObserver("event", log);
    model.ObserveUpgrades(upgrader);
    model.upgrades.RegisterForUpgradeEvent(eventObserver, 26007);
    LONG kindSeen = 0;
    upgrader.m_react = [&](int) {
      kindSeen = model.upgrades.GetImportedDataDriverVersionAttributes().Get()->GetKindOfDriverData();
    };

    Import(model, Raw({Record(AbF(kCopies), AttributeBytesIntegerValue(4)), Record(AbF(kSides), AbOption(kOneSided))}),
           c.source);
    std::vector<std::string> seen;
    for (Delivery const& delivery : log) {
      if (!delivery.changes.empty())
        seen.push_back(delivery.observer + " " +
                       std::to_string(delivery.changes[0].GetFeatureChangeId().GetFeatureChangeEnum()) + " x" +
                       std::to_string(delivery.changes.size()));
      for (LONG event : delivery.events) seen.push_back(delivery.observer + " " + std::to_string(event));
    }
    EXPECT_EQ(seen, c.expected) << c.source;
    if (c.expected.empty()) continue;
    EXPECT_EQ(kindSeen, DriverVersionAttributes::E_ATTRIBUTE_BYTES_DRIVER_DATA);
    EXPECT_EQ(model.upgrades.GetImportedDataDriverVersionAttributes().Get(), nullptr);
  }
}

/// A filter that passes every setting but throws, as no filter of the system does, when it is
/// asked about one feature.
class ThrowingFilter : public AttributeFilter {
 public:
  explicit ThrowingFilter(LONG feature) : AttributeFilter(nullptr, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE, 3, false), m_feature(feature) {}
  bool IsParticipatingInExport(SettingIdWithContext const&, bool) const override { return true; }
  bool IsParticipatingInImport(SettingIdWithContext const& setting, bool) const override {
    if (setting.GetSetting().GetFeatureEnum() == m_feature) throw 42;  // not a standard exception
    return true;
  }
  std::unique_ptr<AttributeFilter> Clone() const override { return std::make_unique<ThrowingFilter>(m_feature); }

 private:
  LONG m_feature;
};

TEST(AttributeBytesListTranslatorTest, AFailurePartWayGoesOnAfterTheChangesAreReported) {
  Model model;
  model.Observe();
  model.settings.SetIntegerValue(Path({kCopies}), 1);
  model.Delivered();
  // An upgrade observer that fails while it is told must not hide the first error.
  std::vector<Delivery> log;
  RecordingObserver upgrader("upgrader", log);
  upgrader.m_react = [](int) { throw std::runtime_error("upgrade failed"); };
  model.ObserveUpgrades(upgrader);

  Translator translator(std::make_unique<ThrowingFilter>(kSides), model.settings);
  const AttributeBytesRawList list = Raw({Record(AbF(kCopies), AttributeBytesIntegerValue(2)),
                                          Record(AbF(kJobName), AttributeBytesStringValue(CXString(u"memo"))),
                                          Record(AbF(kSides), AbOption(kOneSided))});
  EXPECT_THROW(translator.ImportSettings(list, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                         AttributeTranslator::E_ACTION_REPLACE),
               int);
  EXPECT_EQ(log.size(), 1u) << "the upgrade observers were told";
  std::vector<std::string> delivered = model.Delivered();
  std::sort(delivered.begin(), delivered.end());
  const std::vector<std::string> expected = {"22003 43", "22003 78"};
  EXPECT_EQ(delivered, expected);
  int copies = 0;
  EXPECT_EQ(model.settings.GetIntegerValue(Path({kCopies}), copies), Settings::SETTING_SPECIFIED);
  EXPECT_EQ(copies, 2);
}

}  // namespace
