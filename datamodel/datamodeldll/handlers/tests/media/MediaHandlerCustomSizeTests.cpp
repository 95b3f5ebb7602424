// Custom paper sizes from the driver UI as the UI's event sequences deliver them through the data
// model, with the stored sizes read back by sqlite3 from the user's hive file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../../../../communications/commdll/tests/HiveValue.h"
#include "EventWithFeatureNotification.h"
#include "ExceptionClasses.h"
#include "MediaModel.h"
#include "PageSizeDictionary.h"
#include "StringFeatureRef.h"
#include "tlmwin/unicode.h"

namespace {

using namespace media_tests;
using tlm::testing::HiveDword;
using tlm::testing::UserHiveValue;

constexpr LONG kCustomUnits = 436, kCustomName = 437, kSizeUnits = 238, kCustomEntry = 6730, kMm = 7491,
               kInches = 7492;
constexpr LONG kAddInit = 21028, kEditInit = 21029, kSaveNew = 21030, kSaveModified = 21031, kDelete = 21032;

std::string Utf8(CXString const& s) { return tlm::platform::Utf16ToUtf8(std::u16string_view(s, s.GetLength())); }
CXString U16(std::string const& s) {
  std::u16string wide = tlm::platform::Utf8ToUtf16(s);
  return CXString(wide.c_str(), static_cast<int>(wide.size()));
}
Dimension Mm(double mm) { return Dimension(Number(mm), Dimension::MMs); }

class UiModel : public MediaModel {
 public:
  UiModel() : MediaModel(Device{.xmin = 4, .xmax = 12, .ymin = 5, .ymax = 18}) { Populate(); }

  FeatureIdWithContext Option() { return Path({kMediaCol, kSizeOption}); }
  FeatureIdWithContext EffectiveOption() { return Path({kEffectiveCol, kMediaCol, kSizeOption}); }
  void Raise(LONG event) {
    Model().ProcessEvent(EventWithFeatureNotification(EventId(static_cast<EventEnum>(event)), Option(), nullptr));
  }
  void Input(std::string const& name, double width, double length, LONG units = kMm) {
    Model().GetStringFeature(Path({kCustomName})).SetValue(U16(name));
    Model().GetDimensionFeature(Path({kWidth})).SetValue(Mm(width));
    Model().GetDimensionFeature(Path({kLength})).SetValue(Mm(length));
    Model().GetOptionFeature(Path({kCustomUnits})).SetValue(V(units), true, false);
  }
  // The UI's sequences: start, type, save.
  LONG SaveNew(std::string const& name, double width, double length, LONG units = kMm) {
    Raise(kAddInit);
    Input(name, width, length, units);
    Raise(kSaveNew);
    return Selected();
  }
  LONG SaveModified(std::string const& name, double width, double length, LONG units = kMm) {
    Raise(kEditInit);
    Input(name, width, length, units);
    Raise(kSaveModified);
    return Selected();
  }
  LONG Selected(FeatureIdWithContext const& path) {
    ValueId value;
    return Model().GetOptionFeature(path).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED) ? value.GetValueEnum()
                                                                                                : kUnspecified;
  }
  LONG Selected() { return Selected(Option()); }
  void Select(FeatureIdWithContext const& path, LONG value) {
    Model().GetOptionFeature(path).SetValue(V(value), true, false);
  }
  bool Supported(LONG value) {
    std::vector<ValueId> values;
    Model().GetCapabilitiesIntegrator().GetSupportedValues(Option(), values);
    return std::any_of(values.begin(), values.end(), [value](ValueId const& v) { return v.GetValueEnum() == value; });
  }
  std::string Name() {
    CXString name;
    Model().GetStringFeature(Path({kCustomName})).GetValue(name, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return Utf8(name);
  }
  double Side(LONG feature) {
    Dimension value;
    Model().GetDimensionFeature(Path({feature})).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return value.GetDoubleValue(Dimension::MMs);
  }
  PageSizeDictionary& Dictionary() { return Application().GetPageSizeDictionary(); }
  // The stored value of a size's key, as the hive's file holds it.
  std::string Stored(std::string const& size, std::string const& value) {
    return UserHiveValue(RootPath(), size, value);
  }
  std::string FormId(std::string const& name) { return UserHiveValue(RootPath(), "Generated Custom Form Ids", name); }
};

}  // namespace

TEST(MediaHandlerCustomSizes, AddAndEditInitFillTheInputs) {
  UiModel model;
  // A predefined size is selected: the custom-size entry and the proposed name fill the inputs.
  model.Select(model.Option(), kA4);
  model.Raise(kAddInit);
  PageSizeDictionaryEntry const& entry = model.Dictionary().GetPageSizeEntryRef(V(kCustomEntry));
  EXPECT_EQ(model.Name(), Utf8(model.Media().GetDefaultCustomPaperSizeName()));
  EXPECT_DOUBLE_EQ(model.Side(kWidth), entry.GetWidth().GetDoubleValue(Dimension::MMs));
  EXPECT_DOUBLE_EQ(model.Side(kLength), entry.GetLength().GetDoubleValue(Dimension::MMs));

  // EDIT_INIT on a saved size fills its name, sides and units.
  LONG const a = model.SaveNew("A", 100, 150, kInches);
  model.Input("scratch", 1, 1);
  model.Raise(kEditInit);
  EXPECT_EQ(model.Name(), "A");
  EXPECT_NEAR(model.Side(kWidth), 100, 0.001);
  EXPECT_NEAR(model.Side(kLength), 150, 0.001);
  EXPECT_EQ(model.Selected(Path({kCustomUnits})), kInches);
  EXPECT_EQ(model.Selected(), a);
}

TEST(MediaHandlerCustomSizes, SaveNewStoresTheRoundedSidesAndSelectsTheNewValue) {
  UiModel model;
  LONG const a = model.SaveNew("A", 215.9, 279.4);
  EXPECT_EQ(Utf8(V(a).GetValueName()), "custom_size[A]");
  EXPECT_TRUE(model.Supported(a));
  EXPECT_EQ(model.Stored("A", "WidthInThousandthsOfAMillimeter"), HiveDword(215900));
  EXPECT_EQ(model.Stored("A", "LengthInThousandthsOfAMillimeter"), HiveDword(279400));
  EXPECT_EQ(model.Stored("A", "IsMetricUnits"), "3:01");
  EXPECT_FALSE(model.FormId("A").empty());
  PageSizeDictionaryEntry const& entry = model.Dictionary().GetPageSizeEntryRef(V(a));
  EXPECT_EQ(entry.GetType(), PSTE_USER_CUSTOM);
  EXPECT_GE(entry.GetMsId(), PageSizeDictionary::kFirstCustomFormId);
  // Inches are stored as not metric; sizes outside the device's ranges are saved all the same
  // (custom sizes are the user's, across printers).
  model.SaveNew("Huge", 2000, 3000, kInches);
  EXPECT_EQ(model.Stored("Huge", "WidthInThousandthsOfAMillimeter"), HiveDword(2000000));
  EXPECT_EQ(model.Stored("Huge", "IsMetricUnits"), "3:00");
}

TEST(MediaHandlerCustomSizes, SaveModifiedRenamesAndEverySettingFollows) {
  UiModel model;
  LONG const a = model.SaveNew("A", 100, 150);
  std::string const formA = model.FormId("A");
  model.Select(model.EffectiveOption(), a);
  LONG const b = model.SaveModified("B", 120, 180, kInches);
  EXPECT_NE(b, a);
  // A's key and form id are gone; B has a fresh id and a key of its own.
  EXPECT_EQ(model.Stored("A", "WidthInThousandthsOfAMillimeter"), "");
  EXPECT_EQ(model.FormId("A"), "");
  EXPECT_FALSE(model.FormId("B").empty());
  EXPECT_NE(model.FormId("B"), formA);
  EXPECT_EQ(model.Stored("B", "LengthInThousandthsOfAMillimeter"), HiveDword(180000));
  EXPECT_FALSE(model.Supported(a));
  EXPECT_TRUE(model.Supported(b));
  // Every setting that used A now uses B, with B's units and sides.
  for (FeatureIdWithContext const& option : {model.Option(), model.EffectiveOption()}) {
    EXPECT_EQ(model.Selected(option), b);
    FeatureIdWithContext units(option);
    units.SetSettingId(F(kSizeUnits));
    EXPECT_EQ(model.Selected(units), kInches);
    FeatureIdWithContext y(option);
    y.SetSettingId(F(kMediaSize));
    y.PushFeature(F(kY));
    Dimension length;
    model.Model().GetDimensionFeature(y).GetValue(length, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    EXPECT_NEAR(length.GetDoubleValue(Dimension::MMs), 180, 0.001);
  }

  // The same name kept: the value stays and the key is written anew.
  EXPECT_EQ(model.SaveModified("B", 130, 190), b);
  EXPECT_EQ(model.Stored("B", "WidthInThousandthsOfAMillimeter"), HiveDword(130000));
  EXPECT_TRUE(model.Supported(b));
}

TEST(MediaHandlerCustomSizes, ModifyingAStandardSizeTurnedCustomLeavesTheUsersSizeOfThatName) {
  UiModel model;
  constexpr LONG kA5 = 6437;  // not offered by the device: selected, it turns custom
  PageSizeDictionaryEntry const& a5 = model.Dictionary().GetPageSizeEntryRef(V(kA5));
  std::string shown = Utf8(a5.GetOverrideDisplayString());
  if (shown.empty()) shown = Utf8(a5.GetDefaultDisplayString());
  ASSERT_FALSE(shown.empty());
  // The user saved a size of the same name before.
  model.SaveNew(shown, 100, 100);
  std::string const userForm = model.FormId(shown);
  model.Select(model.Option(), kA5);
  ASSERT_EQ(model.Dictionary().GetPageSizeEntryRef(V(kA5)).GetType(), PSTE_STANDARD_TURNED_CUSTOM);
  model.SaveModified("Mine", 140, 200);
  EXPECT_EQ(model.Stored(shown, "WidthInThousandthsOfAMillimeter"), HiveDword(100000));
  EXPECT_EQ(model.FormId(shown), userForm);
  EXPECT_EQ(model.Stored("Mine", "WidthInThousandthsOfAMillimeter"), HiveDword(140000));
  // The custom-size entry's own name is no user's key either.
  PageSizeDictionaryEntry const& entry = model.Dictionary().GetPageSizeEntryRef(V(kCustomEntry));
  std::string const entryName = Utf8(entry.GetOverrideDisplayString().IsEmpty() ? entry.GetDefaultDisplayString()
                                                                                 : entry.GetOverrideDisplayString());
  if (entryName.empty()) return;
  model.SaveNew(entryName, 90, 90);
  model.Select(model.Option(), kCustomEntry);
  model.SaveModified("Other", 150, 210);
  EXPECT_EQ(model.Stored(entryName, "WidthInThousandthsOfAMillimeter"), HiveDword(90000));
}

TEST(MediaHandlerCustomSizes, DeleteRestoresDefaultsAndRemovesOnlyItsOwnKey) {
  UiModel model;
  LONG const a = model.SaveNew("A", 100, 150);
  model.SaveNew("Keep", 110, 160);
  model.Select(model.Option(), a);
  model.Select(model.EffectiveOption(), a);
  model.Raise(kDelete);
  ValueId fallback;
  model.Model().GetOptionFeature(model.Option()).GetDefaultValue(fallback, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  EXPECT_NE(model.Selected(model.EffectiveOption()), a);
  EXPECT_FALSE(model.Supported(a));
  EXPECT_TRUE(model.Dictionary().GetPageSizeEntryRef(V(a)).IsFlaggedForDeletion());
  EXPECT_EQ(model.Stored("A", "WidthInThousandthsOfAMillimeter"), "");
  EXPECT_EQ(model.FormId("A"), "");
  EXPECT_EQ(model.Stored("Keep", "WidthInThousandthsOfAMillimeter"), HiveDword(110000));
  EXPECT_FALSE(model.FormId("Keep").empty());
}

TEST(MediaHandlerCustomSizes, RefusedDeletesAndSavesChangeNothing) {
  struct Case {
    char const* name;
    LONG selected;  // 0: the saved size "Keep"
    LONG event;
    std::string input;
    double width, length;
  } const cases[] = {
      {"delete of the custom-size entry", kCustomEntry, kDelete, "x", 10, 10},
      {"delete of a predefined size", kA4, kDelete, "x", 10, 10},
      {"save with an empty name", 0, kSaveModified, "", 100, 100},
      {"save with a backslash", 0, kSaveNew, "a\\b", 100, 100},
      {"save with a control character", 0, kSaveNew, "a\tb", 100, 100},
      {"save with a right-to-left override", 0, kSaveNew, "Letter\u202Efdp", 100, 100},
      {"save with a zero-width space", 0, kSaveModified, "Ke\u200Bep", 100, 100},
      {"save under the counter's name", 0, kSaveNew, "next custom form id", 100, 100},
      {"save with 32 characters", 0, kSaveNew, std::string(32, 'n'), 100, 100},
      {"save with a width of zero", 0, kSaveNew, "Zero", 0, 100},
      {"save with a length of zero", 0, kSaveModified, "Zero", 100, 0},
      // Below an inch, the smallest side of a custom size.
      {"save of 1 x 1 mm", 0, kSaveNew, "Dot", 1, 1},
      {"save with a side just below an inch", 0, kSaveModified, "Keep", 25.3, 200},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    UiModel model;
    LONG const keep = model.SaveNew("Keep", 110, 160);
    LONG const selected = c.selected == 0 ? keep : c.selected;
    model.Select(model.Option(), selected);
    model.Input(c.input, c.width, c.length);
    std::size_t const entries = model.Dictionary().GetEntriesInOrder().size();
    EXPECT_THROW(model.Raise(c.event), ExceptionNotATlmCustomSize);
    EXPECT_EQ(model.Selected(), selected);
    EXPECT_TRUE(model.Supported(keep));
    EXPECT_EQ(model.Dictionary().GetEntriesInOrder().size(), entries);
    EXPECT_FALSE(model.Dictionary().GetPageSizeEntryRef(V(keep)).IsFlaggedForDeletion());
    EXPECT_EQ(model.Stored("Keep", "WidthInThousandthsOfAMillimeter"), HiveDword(110000));
    EXPECT_EQ(model.Stored("Talmo Custom Paper Sizes", "WidthInThousandthsOfAMillimeter"), "");
    // A refused call leaves no mass change open: the next write is delivered at once.
    model.Select(model.Option(), kLetter);
    Dimension width;
    model.Model().GetDimensionFeature(Path({kMediaCol, kMediaSize, kX})).GetValue(width, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    EXPECT_NEAR(width.GetDoubleValue(Dimension::MMs), 215.9, 0.001);
  }
}

namespace {

// The user's sizes as the registry's file holds them: each key's name as written with its sides,
// and the names that hold a form id.
std::vector<std::string> StoredSizes(UiModel& model) {
  std::vector<std::string> sizes;
  for (std::string const& name : tlm::testing::UserHiveSubkeys(model.RootPath(), "Talmo Custom Paper Sizes"))
    sizes.push_back(name + " " + model.Stored(name, "WidthInThousandthsOfAMillimeter") + " " +
                    model.Stored(name, "LengthInThousandthsOfAMillimeter"));
  return sizes;
}
std::vector<std::string> FormIdNames(UiModel& model) {
  std::vector<std::string> names;
  for (std::string const& name : tlm::testing::UserHiveValueNames(model.RootPath(), "Generated Custom Form Ids"))
    if (name != "Next Custom Form Id") names.push_back(name);
  return names;
}
std::string Row(std::string const& name, unsigned long width, unsigned long length) {
  return name + " " + HiveDword(width) + " " + HiveDword(length);
}

}  // namespace

// The registry keeps the sizes under their names compared without case (its own upper-casing):
// a save under the name of another saved size in any case would overwrite that size's sides and
// form id, so a new size may not take it and a modified one may not be renamed to it; a size
// may take its own name in another case. Names the registry keeps apart stay apart. Each case
// is checked against the hive's own rows.
TEST(MediaHandlerCustomSizes, ANameIsComparedAsTheRegistryComparesIt) {
  struct Saved {
    char const* name;
    unsigned long width, length;  // thousandths of a millimetre
  };
  struct Case {
    char const* what;
    std::vector<Saved> saved;
    char const* modified;  // the saved size modified, or null for a new one
    char const* name;
    bool refused;
    std::vector<std::string> rows;   // the stored sizes afterwards
    std::vector<std::string> forms;  // the names holding a form id afterwards
  } const cases[] = {
      {"a new mysize after MySize", {{"MySize", 100000, 150000}}, nullptr, "mysize", true,
       {Row("MySize", 100000, 150000)}, {"MySize"}},
      {"a new MYSIZE after MySize", {{"MySize", 100000, 150000}}, nullptr, "MYSIZE", true,
       {Row("MySize", 100000, 150000)}, {"MySize"}},
      {"a new size of a saved one's very name", {{"Card", 100000, 150000}}, nullptr, "Card", true,
       {Row("Card", 100000, 150000)}, {"Card"}},
      {"a new é after É", {{"Été", 100000, 150000}}, nullptr, "été", true, {Row("Été", 100000, 150000)}, {"Été"}},
      {"a new ÄRMEL after ärmel", {{"ärmel", 100000, 150000}}, nullptr, "ÄRMEL", true,
       {Row("ärmel", 100000, 150000)}, {"ärmel"}},
      {"a long s, which the registry upper-cases to S", {{"Size", 100000, 150000}}, nullptr, "ſize", true,
       {Row("Size", 100000, 150000)}, {"Size"}},
      {"Bar modified to FOO after Foo", {{"Foo", 100000, 150000}, {"Bar", 110000, 160000}}, "Bar", "FOO", true,
       {Row("Foo", 100000, 150000), Row("Bar", 110000, 160000)}, {"Foo", "Bar"}},
      {"Bar modified to éclair after Éclair", {{"Éclair", 100000, 150000}, {"Bar", 110000, 160000}}, "Bar",
       "éclair", true, {Row("Éclair", 100000, 150000), Row("Bar", 110000, 160000)}, {"Éclair", "Bar"}},
      // A size takes its own name in another case.
      {"Keep modified to KEEP", {{"Keep", 100000, 150000}}, "Keep", "KEEP", false, {Row("KEEP", 120000, 180000)},
       {"KEEP"}},
      {"Ärmel modified to ärmel", {{"Ärmel", 100000, 150000}}, "Ärmel", "ärmel", false,
       {Row("ärmel", 120000, 180000)}, {"ärmel"}},
      // Other letters are other names, accents included.
      {"a new é after E", {{"E", 100000, 150000}}, nullptr, "é", false,
       {Row("E", 100000, 150000), Row("é", 120000, 180000)}, {"E", "é"}},
      {"a new Ä after A", {{"A", 100000, 150000}}, nullptr, "Ä", false,
       {Row("A", 100000, 150000), Row("Ä", 120000, 180000)}, {"A", "Ä"}},
      {"a new Kelvin sign after K", {{"K", 100000, 150000}}, nullptr, "\u212A", false,
       {Row("K", 100000, 150000), Row("\u212A", 120000, 180000)}, {"K", "\u212A"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    UiModel model;
    for (Saved const& s : c.saved) model.SaveNew(s.name, s.width / 1000.0, s.length / 1000.0);
    // A size's own name in another case exists too.
    EXPECT_EQ(model.Media().DoesCustomSizeNameAlreadyExist(U16(c.name)), c.refused || c.modified != nullptr);
    if (c.modified != nullptr) {
      model.Select(model.Option(), model.Dictionary().FindCustomSize(U16(c.modified))->GetValueEnum());
      model.Raise(kEditInit);
    } else {
      model.Raise(kAddInit);
    }
    LONG const before = model.Selected();
    model.Input(c.name, 120, 180);
    if (c.refused) {
      EXPECT_THROW(model.Raise(c.modified != nullptr ? kSaveModified : kSaveNew), ExceptionNotATlmCustomSize);
      EXPECT_EQ(model.Selected(), before);
    } else {
      model.Raise(c.modified != nullptr ? kSaveModified : kSaveNew);
      EXPECT_EQ(Utf8(V(model.Selected()).GetValueName()), std::string("custom_size[") + c.name + "]");
    }
    EXPECT_EQ(StoredSizes(model), c.rows);
    EXPECT_EQ(FormIdNames(model), c.forms);
    // The dictionary holds what the registry holds: one live size per stored name.
    std::vector<std::string> live;
    for (PageSizeDictionaryEntry const* entry : model.Dictionary().GetPageSizeEntryRefs(PSTE_USER_CUSTOM))
      if (!entry->IsFlaggedForDeletion())
        live.push_back(Row(Utf8(entry->GetOverrideDisplayString()),
                           static_cast<unsigned long>(entry->GetWidth().GetDoubleValue(Dimension::ThousandthsOfMMs) + 0.5),
                           static_cast<unsigned long>(entry->GetLength().GetDoubleValue(Dimension::ThousandthsOfMMs) + 0.5)));
    std::vector<std::string> rows = c.rows;
    std::sort(live.begin(), live.end());
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(live, rows);
  }
}

// Another process of the user saves a size after this model was built: its name, in any case,
// is refused here too, and its stored sides and form id stay as the other process wrote them.
TEST(MediaHandlerCustomSizes, ASizeAnotherProcessSavedIsNotOverwritten) {
  UiModel model;
  model.Raise(kAddInit);
  // What the other process's save leaves: the size's key and its form id.
  PageSizeDictionary::StoreCustomSize(u"Banner", Dimension(Number(210.0), Dimension::MMs),
                                      Dimension(Number(900.0), Dimension::MMs), true);
  LONG const formId = PageSizeDictionary::GetCustomSizeMsId(u"Banner");
  ASSERT_NE(formId, 0);
  for (char const* name : {"BANNER", "banner", "Banner"}) {
    SCOPED_TRACE(name);
    model.Input(name, 120, 180);
    EXPECT_THROW(model.Raise(kSaveNew), ExceptionNotATlmCustomSize);
    EXPECT_EQ(StoredSizes(model), std::vector<std::string>{Row("Banner", 210000, 900000)});
    EXPECT_EQ(model.FormId("Banner"), HiveDword(static_cast<unsigned long>(formId)));
  }
}

// A renamed size gives up its old name: a new size may take it, in any case.
TEST(MediaHandlerCustomSizes, ARenamedSizesOldNameIsFreeAgain) {
  UiModel model;
  model.SaveNew("Old", 100, 150);
  model.SaveModified("New", 110, 160);
  EXPECT_FALSE(model.Media().DoesCustomSizeNameAlreadyExist(U16("OLD")));
  model.SaveNew("OLD", 120, 170);
  EXPECT_EQ(StoredSizes(model), (std::vector<std::string>{Row("New", 110000, 160000), Row("OLD", 120000, 170000)}));
  EXPECT_EQ(FormIdNames(model), (std::vector<std::string>{"New", "OLD"}));
}

// A name that does not show as written (as a printer's name may not) is refused by either save,
// and the registry's rows stay as they were.
TEST(MediaHandlerCustomSizes, ANameWithABidirectionalOrZeroWidthControlIsNotSaved) {
  UiModel model;
  LONG const keep = model.SaveNew("Keep", 110, 160);
  for (char const* name : {"Letter\u202Efdp", "\u2067Keep", "Ke\u200Bep", "Keep\u200D", "\uFEFFKeep", "Keep\u200E"}) {
    for (LONG save : {kSaveNew, kSaveModified}) {
      SCOPED_TRACE(std::string(name) + (save == kSaveNew ? " new" : " modified"));
      model.Select(model.Option(), keep);
      model.Raise(save == kSaveNew ? kAddInit : kEditInit);
      model.Input(name, 120, 180);
      EXPECT_THROW(model.Raise(save), ExceptionNotATlmCustomSize);
      EXPECT_EQ(StoredSizes(model), std::vector<std::string>{Row("Keep", 110000, 160000)});
      EXPECT_EQ(FormIdNames(model), std::vector<std::string>{"Keep"});
    }
  }
}
