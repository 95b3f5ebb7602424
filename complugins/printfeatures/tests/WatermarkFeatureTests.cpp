// The watermark feature in a real data model: the user's watermark file made on first use and
// listed, the constraint rows each enforced by the engine (only the interface rows without the
// full model or on an XPS driver), the settings and dialog events it follows, deletion after the
// question, the binding to a printer and the printer events.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "BooleanFeatureRef.h"
#include "CBmpWaterMark.h"
#include "CTxtWaterMark.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "EventId.h"
#include "EventNotification.h"
#include "EventWithFeatureNotification.h"
#include "ExceptionClasses.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "ICapabilitiesIntegrator.h"
#include "IStateInfoManager.h"
#include "IntegerFeatureRef.h"
#include "InterpretedState.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TempRoot.h"
#include "TextResourceLoader.h"
#include "TestPrinter.h"
#include "User.h"
#include "ValueId.h"
#include "WatermarkStore.h"
#include "WatermarkVerticalFeature.h"
#include "tlmwin/paths.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"
#include "tlmwin/unicode.h"

namespace {

namespace fs = std::filesystem;
using namespace DataModelIds;

fs::path Mapped(CXString const& path) { return tlm::platform::MapPath(std::u16string_view(path, path.GetLength())); }

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

FeatureIdWithContext Path(std::initializer_list<LONG> features) {
  FeatureIdWithContext path;
  for (LONG feature : features) path.PushSetting(F(feature));
  return path;
}

constexpr LONG kWatermark = 155, kDrawMode = 156, kFirstPage = 157, kType = 158;
constexpr LONG kPdl = 231, kBooklet = 216, kLayout = 215, kOutlines = 217, kScaling = 160, kFit = 219;
constexpr LONG kEffective = 477, kApplication = 478, kMediaCol = 210, kSize = 168;
constexpr LONG kNew = 2011, kEdit = 2012, kDelete = 2013, kEnabled = 2014;
constexpr LONG kPclXl = 7360, kPcl5 = 7361, kPostScript = 7363;
constexpr LONG kOneUp = 7240, kTwoUp = 7241, kOn = 7610, kOff = 7611, kAutoScale = 7260, kNoScale = 7261;
constexpr LONG kA4 = 6436, kLetter = 6430;

FeatureIdWithContext const kOutputSize = Path({kEffective, kMediaCol, kSize});
FeatureIdWithContext const kApplicationSize = Path({kApplication, kMediaCol, kSize});

LONG TypeValue(char16_t const* keyword) { return ValueId::GetValueIdForStringValue(F(kType), CXString(keyword)).GetValueEnum(); }

/// A test root with a user of its own and a printer; the watermark file is that user's.
class WatermarkFeatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", (root_.Path() / "xdgdata").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_.Path() / "xdgconfig").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root_.Path() / "no system data").c_str(), 1);
    printer_ = std::make_unique<tlm::testing::TestPrinter>(u"Watermark Desk", u"Watermark Driver");
    TextResourceLoader::InitializeEnglishFromCurrentModulePath();
    talmo_ = Mapped(User::GetUserApplicationDirectory()) / "Talmo";
  }
  void TearDown() override {
    tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_APPLICATION, 0);
    for (char const* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"}) unsetenv(name);
  }
  /// The user's watermark file, made with its three watermarks when missing.
  CXString Ini() {
    WatermarkVerticalFeature probe;
    return probe.GetWatermarkIniPath();
  }
  /// Adds a bitmap watermark to the user's file; its number.
  int AddBitmapWatermark() {
    CBmpWaterMark mark(0, Ini(), nullptr, false);
    int const id = mark.AllocateID();
    mark.SetID(id);
    mark.SetName(CXString(u"Logo"));
    mark.SetImageFile(CXString(u"C:\\logo.bmp"));
    EXPECT_TRUE(mark.Save());
    return id;
  }

  tlm::testing::TempRoot root_;
  std::unique_ptr<tlm::testing::TestPrinter> printer_;
  fs::path talmo_;
};

/// The device's side: the language, booklet, page layout and scaling, the two paper sizes.
struct WatermarkModel {
  WatermarkModel(HANDLE printer, LONG pdl, bool fullModel = true, std::uint64_t pdlFlags = 0)
      : device("device", trace) {
    device.integrate = [pdl](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
      FeatureIdWithContext const job;
      auto option = [&](FeatureIdWithContext const& path, std::vector<LONG> const& values, LONG initial) {
        std::vector<ValueId> list;
        for (LONG value : values) list.push_back(V(value));
        caps.SetSupportedValues(path, list, false);
        defaults.GetOptionFeature(path).SetValue(V(initial), true, false);
      };
      for (LONG feature : {kPdl, kBooklet, kLayout, kOutlines, kScaling, kFit, kEffective, kApplication})
        caps.AddSupportedFeature(job, F(feature), true);
      for (LONG collection : {kEffective, kApplication}) {
        caps.AddSupportedFeature(Path({collection}), F(kMediaCol), true);
        caps.AddSupportedFeature(Path({collection, kMediaCol}), F(kSize), true);
        caps.SetSupportedValues(Path({collection, kMediaCol, kSize}), {V(kA4), V(kLetter)}, false);
      }
      option(Path({kPdl}), {kPclXl, kPcl5, kPostScript}, pdl);
      option(Path({kLayout}), {kOneUp, kTwoUp}, kOneUp);
      option(Path({kOutlines}), {kOn, kOff}, kOn);
      option(Path({kFit}), {kAutoScale, kNoScale}, kNoScale);
      caps.SetIntegerRange(Path({kScaling}), 25, 400);
      defaults.GetIntegerFeature(Path({kScaling})).SetValue(80);
      defaults.GetBooleanFeature(Path({kBooklet})).SetValue(false);
    };
    feature.Initialize(printer, fullModel, 0);
    feature.SetPdlFlags(pdlFlags);
    std::vector<DataSource*> sources{&feature, &device};
    fixture.manager->PopulateFromSourceData(sources, false);
  }

  FeatureServices& Services() { return fixture.manager->GetFeatureServices(); }
  void SetOption(FeatureIdWithContext const& path, LONG value) {
    Services().GetOptionFeature(path).SetValue(V(value), true, false);
    fixture.manager->NotifyObservers();
  }
  void SetBoolean(LONG feature, bool value) {
    Services().GetBooleanFeature(Path({feature})).SetValue(value);
    fixture.manager->NotifyObservers();
  }
  LONG Option(FeatureIdWithContext const& path) {
    ValueId value;
    Services().GetOptionFeature(path).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return value.GetValueEnum();
  }
  int Integer(LONG feature) {
    int value = 0;
    Services().GetIntegerFeature(Path({feature})).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return value;
  }
  bool Disabled(LONG feature) {
    SharedPtr<InterpretedState> const state = fixture.manager->GetStateInfoManagerPtr()->GetInterpretedState(Path({feature}));
    return state.Get() && state->IsDisabled();
  }
  /// The watermark value of a number, as the feature listed it.
  LONG Watermark(int number) {
    std::string const digits = std::to_string(number);
    return ValueId::GetValueIdForStringValue(F(kWatermark), CXString(std::u16string(digits.begin(), digits.end()).c_str()))
        .GetValueEnum();
  }
  std::vector<int> ListedNumbers() {
    std::vector<ValueId> values;
    fixture.manager->GetCapabilitiesIntegrator().GetSupportedValues(Path({kWatermark}), values);
    std::vector<int> numbers;
    for (ValueId const& value : values) numbers.push_back(WatermarkVerticalFeature::WatermarkNumber(value));
    return numbers;
  }
  /// The origins of the feature's constraints in the engine, in order.
  std::vector<std::string> Origins() {
    std::vector<std::string> origins;
    for (ConstraintMkII* constraint : fixture.manager->GetConstraintEngineMkII()->GetConstraints()) {
      std::string const origin = tlm::platform::Utf16ToUtf8(std::u16string(constraint->GetDebugOriginLocationString()));
      if (origin.starts_with("watermark")) origins.push_back(origin);
    }
    return origins;
  }

  std::vector<std::string> trace;
  ManagerFixture fixture;
  TracingDataSource device;
  WatermarkVerticalFeature feature;
};

// The first use makes the user's folder and file with the three predefined watermarks; the list
// is no watermark (its text from the tables) and the three, each by its number.
TEST_F(WatermarkFeatureTest, FirstRunMakesTheFileAndListsNoneAndTheThree) {
  ASSERT_FALSE(fs::exists(talmo_));
  WatermarkModel model(printer_->Get(), kPostScript);
  EXPECT_TRUE(fs::is_regular_file(talmo_ / "TlmWmV5.ini"));
  EXPECT_EQ(Mapped(model.feature.GetWatermarkIniPath()), talmo_ / "TlmWmV5.ini");
  EXPECT_EQ(model.ListedNumbers(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(std::u16string(V(model.feature.GetNoneValue()).GetDisplayString()), u"None");
  // The defaults: no watermark, of no kind, blended, not on the first page only.
  ListOfFeaturesRef defaults = model.fixture.manager->GetDefaultSettings();
  struct Default {
    LONG feature, value;
  } const expected[] = {{kWatermark, model.feature.GetNoneValue()}, {kType, TypeValue(u"wm-type-none")},
                        {kDrawMode, 7172}, {kFirstPage, 7481}};
  for (Default const& d : expected) {
    ValueId value;
    ASSERT_TRUE(defaults.GetOptionFeature(Path({d.feature})).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED));
    EXPECT_EQ(value.GetValueEnum(), d.value) << d.feature;
  }
  // A second model finds the file as it is: no fourth set of three.
  WatermarkModel again(printer_->Get(), kPostScript);
  EXPECT_EQ(again.ListedNumbers(), (std::vector<int>{0, 1, 2, 3}));
}

// The spooler reads no user's file: its list is no watermark alone.
TEST_F(WatermarkFeatureTest, TheSpoolerListsOnlyNoWatermark) {
  tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, 0);
  WatermarkModel model(printer_->Get(), kPostScript);
  EXPECT_EQ(model.ListedNumbers(), (std::vector<int>{0}));
  EXPECT_FALSE(fs::exists(talmo_ / "TlmWmV5.ini"));
}

// Each constraint row, enforced by the engine: its target does not hold before the trigger is
// set and holds after it; on PostScript the same settings leave the target alone (rows 5 to 14).
TEST_F(WatermarkFeatureTest, EachRowIsEnforcedByTheEngine) {
  Ini();
  struct Case {
    char const* row;
    std::function<void(WatermarkModel&)> trigger;
    std::function<bool(WatermarkModel&)> target;
    bool postScriptToo;  // the row holds on PostScript as well
    bool startWithNone = false;  // the trigger is choosing a watermark
  };
  auto selectOne = [](WatermarkModel& m) { m.SetOption(Path({kWatermark}), m.Watermark(1)); };
  auto selectNone = [](WatermarkModel& m) { m.SetOption(Path({kWatermark}), m.feature.GetNoneValue()); };
  auto noWatermark = [](WatermarkModel& m) { return m.Option(Path({kWatermark})) == m.feature.GetNoneValue(); };
  Case const cases[] = {
      {"1", selectNone, [](WatermarkModel& m) { return m.Disabled(kEdit); }, true},
      {"2", selectNone, [](WatermarkModel& m) { return m.Disabled(kDelete); }, true},
      {"3", selectNone, [](WatermarkModel& m) { return m.Disabled(kDrawMode); }, true},
      {"4", selectNone, [](WatermarkModel& m) { return m.Disabled(kFirstPage); }, true},
      {"5", [](WatermarkModel& m) { m.SetOption(Path({kLayout}), kTwoUp); }, noWatermark, false},
      {"6", [](WatermarkModel& m) { m.SetBoolean(kBooklet, true); }, noWatermark, false},
      {"7", selectOne, [](WatermarkModel& m) { return m.Option(Path({kOutlines})) == kOff; }, false, true},
      {"8", [](WatermarkModel& m) { m.SetOption(Path({kLayout}), kTwoUp); }, [](WatermarkModel& m) { return m.Disabled(kNew); }, false},
      {"9", [](WatermarkModel& m) { m.SetBoolean(kBooklet, true); }, [](WatermarkModel& m) { return m.Disabled(kNew); }, false},
      {"10", selectOne, [](WatermarkModel& m) { return m.Integer(kScaling) == 100; }, false, true},
      {"11", [](WatermarkModel& m) { m.SetOption(kOutputSize, kLetter); }, noWatermark, false},
      {"12", [](WatermarkModel& m) { m.SetBoolean(kEnabled, false); }, [](WatermarkModel& m) { return m.Disabled(kWatermark); }, false},
      {"13", [](WatermarkModel& m) { m.SetBoolean(kEnabled, false); }, [](WatermarkModel& m) { return m.Disabled(kNew); }, false},
      {"14", selectOne, [](WatermarkModel& m) { return m.Option(Path({kFit})) == kAutoScale; }, false, true},
  };
  for (Case const& c : cases) {
    for (LONG pdl : {kPcl5, kPclXl, kPostScript}) {
      SCOPED_TRACE(std::string("row ") + c.row + ", language " + std::to_string(pdl));
      WatermarkModel model(printer_->Get(), pdl);
      // The sizes equal, the switch on, a watermark chosen unless choosing one is the trigger:
      // the row's trigger fails.
      model.SetOption(kOutputSize, kA4);
      model.SetOption(kApplicationSize, kA4);
      model.SetBoolean(kEnabled, true);
      LONG const start = c.startWithNone ? model.feature.GetNoneValue() : model.Watermark(2);
      model.SetOption(Path({kWatermark}), start);
      ASSERT_EQ(model.Option(Path({kWatermark})), start);
      EXPECT_FALSE(c.target(model)) << "before the trigger";
      c.trigger(model);
      EXPECT_EQ(c.target(model), pdl != kPostScript || c.postScriptToo) << "after the trigger";
    }
  }
}

// Which rows reach the engine: all fourteen with the full model, only the interface rows without
// it or on an XPS driver; a bitmap watermark adds its PostScript booklet row.
TEST_F(WatermarkFeatureTest, TheRowsTheEngineHolds) {
  std::vector<std::string> all, interface{"watermark#1", "watermark#2", "watermark#3", "watermark#4"};
  for (int i = 1; i <= 14; ++i) all.push_back("watermark#" + std::to_string(i));
  struct Case {
    char const* what;
    bool fullModel;
    std::uint64_t pdl;
    std::vector<std::string> origins;
  } const cases[] = {
      {"full model, HP-GL/2", true, 0x80, all},
      {"full model, PostScript", true, 0x200, all},
      {"full model, XPS", true, 0x400, interface},
      {"interface only", false, 0x80, interface},
  };
  Ini();
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    WatermarkModel model(printer_->Get(), kPcl5, c.fullModel, c.pdl);
    EXPECT_EQ(model.Origins(), c.origins);
    // Without rows 5 to 14 nothing forces the watermark off on N-up.
    model.SetOption(Path({kWatermark}), model.Watermark(1));
    model.SetOption(Path({kLayout}), kTwoUp);
    EXPECT_EQ(model.Option(Path({kWatermark})) == model.Watermark(1), c.origins.size() == 4);
  }
  AddBitmapWatermark();
  WatermarkModel withBitmap(printer_->Get(), kPostScript, true, 0x200);
  std::vector<std::string> expected = {"watermarkBitmap#1"};
  expected.insert(expected.end(), all.begin(), all.end());
  EXPECT_EQ(withBitmap.Origins(), expected);
}

// A bitmap watermark cannot be chosen with booklet on PostScript; a text watermark can.
TEST_F(WatermarkFeatureTest, ABitmapWatermarkGoesWithBookletOnPostScript) {
  int const bitmap = AddBitmapWatermark();
  ASSERT_EQ(xWmGetType(Ini(), bitmap), 1);
  {
    WatermarkModel listed(printer_->Get(), kPostScript, true, 0x200);
    ASSERT_EQ(listed.ListedNumbers(), (std::vector<int>{0, 1, 2, 3, bitmap}));
  }
  for (int number : {bitmap, 1}) {
    SCOPED_TRACE(number);
    WatermarkModel model(printer_->Get(), kPostScript, true, 0x200);
    model.SetOption(Path({kWatermark}), model.Watermark(number));
    ASSERT_EQ(model.Option(Path({kWatermark})), model.Watermark(number));
    EXPECT_EQ(model.Option(Path({kType})), TypeValue(number == bitmap ? u"wm-type-bitmap" : u"wm-type-text"));
    model.SetBoolean(kBooklet, true);
    EXPECT_EQ(model.Option(Path({kWatermark})) == model.Watermark(number), number != bitmap);
  }
}

// The settings it follows: the enabled switch tracks whether the two paper sizes agree; a
// selection whose entry has left the file falls back to no watermark.
TEST_F(WatermarkFeatureTest, FollowsThePaperSizesAndTheFile) {
  Ini();
  WatermarkModel model(printer_->Get(), kPostScript);
  bool enabled = false;
  struct Step {
    FeatureIdWithContext path;
    LONG size;
    bool enabled;
  } const steps[] = {{kOutputSize, kA4, true}, {kApplicationSize, kLetter, false}, {kOutputSize, kLetter, true}};
  for (Step const& s : steps) {
    model.SetOption(s.path, s.size);
    ASSERT_TRUE(model.Services().GetBooleanFeature(Path({kEnabled})).GetValue(enabled, FeatureRef::UFAE_IGNORE_UNSUPPORTED));
    EXPECT_EQ(enabled, s.enabled);
  }
  model.SetOption(Path({kWatermark}), model.Watermark(3));
  EXPECT_EQ(model.feature.GetCurrentWatermarkNumber(), 3);
  EXPECT_EQ(model.Option(Path({kType})), TypeValue(u"wm-type-text"));
  ASSERT_EQ(xWmDelete(Ini(), 2), 1);
  model.SetOption(Path({kWatermark}), model.Watermark(2));
  EXPECT_EQ(model.Option(Path({kWatermark})), model.feature.GetNoneValue()) << "the file no longer has it";
  EXPECT_EQ(model.feature.GetCurrentWatermarkNumber(), 0);
  EXPECT_EQ(model.Option(Path({kType})), TypeValue(u"wm-type-none"));
}

// The dialog events: the owner window, a new watermark added to the list and chosen, an updated
// list, and the remove button's question with what each answer deletes.
TEST_F(WatermarkFeatureTest, DialogEventsAndDeletion) {
  CXString const ini = Ini();
  WatermarkModel model(printer_->Get(), kPostScript);
  int window = 0;
  model.Services().ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_TAB_ACTIVATED), &window));
  EXPECT_EQ(model.feature.GetOwnerWindow(), reinterpret_cast<HWND>(&window));
  // The questions below need an owner that is a window, or none.
  model.Services().ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_TAB_ACTIVATED), nullptr));

  CTxtWaterMark mark;
  mark.SetFilePath(ini);
  int const added = mark.AllocateID();
  mark.SetID(added);
  mark.SetText(CXString(u"Draft copy"));
  mark.SetName(CXString(u"Draft copy"));
  ASSERT_TRUE(mark.Save());
  model.Services().ProcessEvent(
      EventNotification(EventId(EVENT_UPDATE_WATERMARK_LIST_NEW), reinterpret_cast<void*>(std::uintptr_t(0x10000 | added))));
  model.fixture.manager->NotifyObservers();
  EXPECT_EQ(model.ListedNumbers(), (std::vector<int>{0, 1, 2, 3, added}));
  EXPECT_EQ(model.Option(Path({kWatermark})), model.Watermark(added));
  EXPECT_EQ(std::u16string(V(model.Watermark(added)).GetDisplayString()), u"Draft copy");

  struct Case {
    char const* what;
    int selected;
    int answer;
    bool deleted;
  } const cases[] = {
      {"No keeps it", 2, IDNO, false},
      {"Yes deletes it", 2, IDYES, true},
      {"Yes with no watermark selected deletes nothing", 0, IDYES, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> const before = model.ListedNumbers();
    model.SetOption(Path({kWatermark}), c.selected ? model.Watermark(c.selected) : model.feature.GetNoneValue());
    tlm::platform::ScopedRecordingMessageBoxHost host;
    host->Script({c.answer});
    model.Services().ProcessEvent(EventWithFeatureNotification(EventId(EVENT_DRIVER_UI_REMOVE), Path({kWatermark}), nullptr));
    // Another feature's remove event is not the watermark's.
    model.Services().ProcessEvent(EventWithFeatureNotification(EventId(EVENT_DRIVER_UI_REMOVE), Path({kLayout}), nullptr));
    model.fixture.manager->NotifyObservers();
    auto const calls = host->Calls();
    ASSERT_EQ(calls.size(), 1u) << "one question, no failure";
    EXPECT_EQ(calls[0].type, static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION));
    EXPECT_EQ(calls[0].text, u"Delete the selected watermark?");
    EXPECT_EQ(calls[0].caption, u"Delete watermark");
    std::vector<WCHAR> name(1024, 0);
    int next = 0;
    ASSERT_TRUE(xWmFindWatermark(ini, 2, name.data(), 1024, &next));
    EXPECT_EQ(name[0] == 0, c.deleted || before.size() == 4);
    if (c.deleted) {
      EXPECT_EQ(model.ListedNumbers(), (std::vector<int>{0, 1, 3, added}));
      EXPECT_EQ(model.Option(Path({kWatermark})), model.feature.GetNoneValue());
    } else {
      EXPECT_EQ(model.ListedNumbers(), before);
    }
    for (int kept : {1, 3, added}) {
      ASSERT_TRUE(xWmFindWatermark(ini, kept, name.data(), 1024, &next));
      EXPECT_NE(name[0], 0) << kept;
    }
  }
  // The list update event reads the file again: a deleted watermark goes, a renamed one shows
  // its new name.
  ASSERT_EQ(xWmDelete(ini, 3), 1);
  CTxtWaterMark renamed;
  renamed.SetFilePath(ini);
  renamed.SetID(1);
  renamed.SetText(CXString(u"Internal"));
  renamed.SetName(CXString(u"Internal"));
  ASSERT_TRUE(renamed.Save());
  model.Services().ProcessEvent(EventNotification(EventId(EVENT_UPDATE_WATERMARK_LIST_UPDATE), reinterpret_cast<void*>(1)));
  model.fixture.manager->NotifyObservers();
  EXPECT_EQ(model.ListedNumbers(), (std::vector<int>{0, 1, added}));
  EXPECT_EQ(model.Option(Path({kWatermark})), model.Watermark(1));
  EXPECT_EQ(std::u16string(V(model.Watermark(1)).GetDisplayString()), u"Internal");
}

// The binding: a null or invalid handle is refused with the feature's own exception and leaves
// the last binding; a valid one binds and sets the full-model flag.
TEST_F(WatermarkFeatureTest, InitializeTakesOnlyAPrinter) {
  WatermarkVerticalFeature feature;
  EXPECT_EQ(feature.GetPrinter(), INVALID_HANDLE_VALUE);
  EXPECT_TRUE(feature.IsFullModel());
  feature.Initialize(printer_->Get(), false, 0);
  EXPECT_EQ(feature.GetPrinter(), printer_->Get());
  EXPECT_FALSE(feature.IsFullModel());
  for (HANDLE bad : {HANDLE(nullptr), INVALID_HANDLE_VALUE}) {
    try {
      feature.Initialize(bad, true, 0);
      ADD_FAILURE() << "no exception";
    } catch (ExceptionInvalidPrinterHandle const& failure) {
      EXPECT_TRUE(failure.GetExceptionMesage().IsEmpty());
    }
    EXPECT_EQ(feature.GetPrinter(), printer_->Get());
    EXPECT_FALSE(feature.IsFullModel());
  }
}

// Printer events 1, 3, 10500 and 10501 make the user's driver folder; the others do not.
TEST_F(WatermarkFeatureTest, PrinterEventsMakeTheUsersFolder) {
  WatermarkVerticalFeature feature;
  struct Case {
    INT event;
    bool made;
  } const cases[] = {{1, true}, {2, false}, {3, true}, {4, false}, {5, false}, {10500, true}, {10501, true}, {10502, false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.event);
    fs::remove_all(talmo_);
    feature.ProcessPrinterEvent(printer_->Get(), c.event);
    EXPECT_EQ(fs::is_directory(talmo_), c.made);
  }
}

}  // namespace
