// The LAN-fax feature's cover-sheet watermark over a real data model of a fax device: the list
// events of the watermark dialog, the watermark type that follows a selection, the preview drawn
// on a device context, the media sizes that follow the cover-sheet size, and the fax defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "ApplicationFeatureServices.h"
#include "BooleanFeatureRef.h"
#include "CBmpWaterMark.h"
#include "CTxtWaterMark.h"
#include "DataModelManager.h"
#include "EventId.h"
#include "EventNotification.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "ICapabilitiesIntegrator.h"
#include "IntegerFeatureRef.h"
#include "LanFaxVerticalFeature.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "StringFeatureRef.h"
#include "TempRoot.h"
#include "TextResourceLoader.h"
#include "ValueId.h"
#include "WatermarkStore.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/gdi.h"
#include "tlmwin/paths.h"

namespace {

namespace fs = std::filesystem;
using namespace DataModelIds;

// F and V wrap a raw number in the feature or value enum, so the tests can name ids by number. The
// two id spaces are separate: a feature number belongs in F and a value number in V.
FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

// The line mixes both kinds of id: 36 and 332 go through F as features, while 7894 goes through V
// as a value of the job type.
constexpr LONG kJobType = 36, kFax = 7894, kFaxOut = 332;
constexpr LONG kTypeNone = 7200, kTypeBitmap = 7201, kTypeText = 7202;
constexpr LONG kLetter = 6430;

// Gives the path 332 / 363 / member, outermost first. CoverSheet(365), for example, is 332 / 363 /
// 365.
FeatureIdWithContext CoverSheet(LONG member) {
  FeatureIdWithContext path(F(kFaxOut));
  path.PushSetting(F(363));
  path.PushSetting(F(member));
  return path;
}
FeatureIdWithContext const kWatermark = CoverSheet(365), kWatermarkType = CoverSheet(373), kMediaSize = CoverSheet(374);

/// A path of dictionary names, outermost first, separated by '/'.
FeatureIdWithContext Named(std::u16string_view names) {
  // An empty string yields an empty path, which the offered table below uses for features at the
  // root.
  FeatureIdWithContext path;
  while (!names.empty()) {
    // The last name has no separator after it, so npos is cut to the remaining length. For
    // "ldap-col/ldap-zip" the first pass finds 8 and drops 9 characters; the second finds none,
    // takes all 8 and drops min(9, 8) = 8. Without the second min, remove_prefix would run past
    // the end of the view.
    std::size_t const end = std::min(names.find(u'/'), names.size());
    // A string_view slice has no terminator of its own, so the name is copied into a u16string
    // before its pointer is handed on.
    path.PushSetting(FeatureId(CXString(std::u16string(names.substr(0, end)).c_str())));
    names.remove_prefix(std::min(end + 1, names.size()));
  }
  return path;
}

/// A fax device's data model with the LAN-fax feature in it, its page sizes those of the
/// host's application services.
struct FaxModel {
  // The model is ready once the constructor returns: manager, device callback and feature are set
  // up first, and populating comes last because it draws on all three. The file's watermarks are
  // those present at that time, so a test chooses what is offered at first by writing the file
  // before or after building a FaxModel.
  FaxModel() : device("device", trace) {
    // Puts a manager that knows the application services in the fixture, before anything is
    // populated.
    fixture.manager = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CXString(u""), fixture.loader,
                                                         &application, false, false);
    // The callback describes what the device offers. It captures nothing and must be in place
    // before PopulateFromSourceData.
    device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeature(FeatureIdWithContext(), F(kJobType), true);
      caps.AddSupportedFeature(FeatureIdWithContext(), F(kFaxOut), true);
      caps.SetSupportedValues(FeatureIdWithContext(F(kJobType)), {V(7890), V(kFax)}, false);
      // The fax settings a fax device offers: the sender's charge number (which brings the
      // credit-card switch), the send options, the recipients' fields and the directory.
      struct Offered {
        // Path of the parent feature in the form Named takes; empty means the root.
        char16_t const* context;
        std::vector<char16_t const*> members;
      } const offered[] = {
          {u"", {u"ldap-col"}},
          {u"fax-out-col", {u"sender-col", u"recipients-col", u"confirmation-sheet", u"output-quality", u"send-speed"}},
          {u"fax-out-col/sender-col", {u"charge-number"}},
          {u"fax-out-col/recipients-col",
           {u"recipient-name", u"destination-uri", u"recipient-organization", u"recipient-voice-phone-number",
            u"recipient-email-address", u"recipient-mailbox-number"}},
          {u"ldap-col",
           {u"ldap-primary-host", u"ldap-primary-port", u"ldap-backup-host", u"ldap-backup-port", u"ldap-server-type",
            u"ldap-search-root", u"ldap-login-name", u"ldap-lookup-name", u"ldap-email-address", u"ldap-lookup-phone",
            u"ldap-home", u"ldap-business-office", u"ldap-city", u"ldap-state", u"ldap-zip", u"ldap-country",
            u"ldap-fax-number"}},
      };
      // The rows are ordered parents first: "ldap-col", "sender-col" and "recipients-col" are each
      // added as members before a later row uses them as a context. Keep that order when adding
      // rows.
      for (Offered const& o : offered)
        for (char16_t const* member : o.members)
          caps.AddSupportedFeature(Named(o.context), FeatureId(CXString(member)), true);
      struct Values {
        char16_t const* path;
        char16_t const* keyword;
      } const values[] = {{u"fax-out-col/confirmation-sheet", u"after-all-recipients"},
                          {u"fax-out-col/output-quality", u"fine"},
                          {u"fax-out-col/send-speed", u"g3-auto"},
                          {u"ldap-col/ldap-server-type", u"other"}};
      // The path serves twice: it says where the values are set, and its own feature id says which
      // feature the keyword belongs to. Each of these features ends up with a single supported
      // value.
      for (Values const& v : values) {
        FeatureIdWithContext const path = Named(v.path);
        caps.SetSupportedValues(path, {ValueId::GetValueIdForStringValue(path.GetFeatureId(), CXString(v.keyword))},
                                false);
      }
    };
    feature.Initialize(nullptr, &fixture.product, false);
    // The list holds plain pointers to members of this struct; the vector itself goes away when
    // the constructor ends.
    std::vector<DataSource*> sources{&feature, &device};
    fixture.manager->PopulateFromSourceData(sources, false);
  }
  FeatureServices& Services() { return fixture.manager->GetFeatureServices(); }
  // Reads the current setting, not the default. The result of GetValue is not checked, so a failed
  // read shows up only as an enum that does not match what the test expects.
  LONG Option(FeatureIdWithContext const& path) {
    ValueId value;
    Services().GetOptionFeature(path).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return value.GetValueEnum();
  }
  int Integer(FeatureIdWithContext const& path) {
    // Starts at -1, which is no page dimension the tests expect, so a read that stores nothing
    // cannot pass for a size.
    int value = -1;
    Services().GetIntegerFeature(path).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return value;
  }
  /// The positions of the offered watermarks, in their order.
  std::vector<int> Offered() {
    // Goes through the capabilities, not the setting, so it shows what may be chosen whatever is
    // selected. Position 0 in the result is the "no watermark" entry.
    std::vector<ValueId> values;
    fixture.manager->GetCapabilitiesIntegrator().GetSupportedValues(kWatermark, values);
    std::vector<int> positions;
    for (ValueId const& v : values) positions.push_back(LanFaxVerticalFeature::GetWatermarkPosition(v.GetValueEnum()));
    return positions;
  }
  int Selected() { return LanFaxVerticalFeature::GetWatermarkPosition(Option(kWatermark)); }
  void Event(EventEnum event, std::uintptr_t parameter) {
    // The number travels in the pointer's own bits and points at nothing. The preview event
    // further down differs: its parameter is the address of a real structure.
    Services().ProcessEvent(EventNotification(EventId(event), reinterpret_cast<void*>(parameter)));
  }

  // Declaration order matters here. The trace is built before the device that is constructed with
  // it, and the application services come before the fixture, so they outlive the manager that was
  // given their address.
  std::vector<std::string> trace;
  ApplicationFeatureServices application{nullptr, false};
  ManagerFixture fixture;
  TracingDataSource device;
  LanFaxVerticalFeature feature;
};

class LanFaxCoverSheetWatermark : public ::testing::Test {
 protected:
  void SetUp() override {
    // The English texts are loaded before any feature is created.
    TextResourceLoader::InitializeEnglishFromCurrentModulePath();
    // A throwaway feature is asked for the ini path, so the tests write to the very file the
    // feature reads. Only the directory is created; the file itself stays absent until a test
    // writes it.
    LanFaxVerticalFeature probe;
    ini_ = probe.GetFaxWatermarkIniPath();
    fs::create_directories(tlm::platform::MapPath(std::u16string_view(ini_, ini_.GetLength())).parent_path());
  }
  /// The three text watermarks a new file gets (positions 1 to 3), then a bitmap one (4).
  void WriteWatermarks() {
    // A failed ASSERT in this helper returns from the helper only, and the calling test carries
    // on. The tests that need the full list therefore check Offered() again after building the
    // model.
    ASSERT_EQ(Add3PreExistingWm(ini_), 3);
    CBmpWaterMark bitmap(-1, ini_, nullptr, false);
    // The object starts with id -1 and must get a real one before Save. With three watermarks in
    // the file the next id is 4, the position the tests use for the bitmap.
    bitmap.SetID(bitmap.AllocateID());
    bitmap.SetName(CXString(u"Logo"));
    bitmap.SetImageFile(CXString(u"C:\\pictures\\logo.bmp"));
    bitmap.Save();
    ASSERT_EQ(bitmap.GetID(), 4);
  }

  // A member of the fixture, so it is built before SetUp asks for any path and lasts until the
  // test body is done.
  tlm::testing::TempRoot root_;
  CXString ini_;
};

// The dialog's list events carry the watermark's position in their low 16 bits: "new" appends
// that one watermark and selects it, "update" rebuilds the list from the file and selects it; a
// position of 0 does nothing, one that names no watermark selects none. The type follows.
TEST_F(LanFaxCoverSheetWatermark, TheListEventsAddOrRebuildAndSelect) {
  FaxModel model;  // built before the file had any watermark
  ASSERT_EQ(model.Offered(), (std::vector<int>{0}));
  WriteWatermarks();
  // The steps share one model and each starts from the state the last one left, so their order
  // counts. The position is the low half of the parameter: 0x70002 gives 2, while 0x30000 and
  // 0x10000 give 0. Step two offers {0, 2} and not {0, 1, 2}, since "new" adds just the one named.
  // Position 9 leaves the list alone but drops the selection to 0; the last step's 0 keeps 3
  // selected.
  struct Step {
    char const* what;
    EventEnum event;
    std::uintptr_t parameter;
    std::vector<int> offered;
    int selected;
    LONG type;
  } const steps[] = {
      {"new, position 0", EVENT_UPDATE_LANFAX_WATERMARK_LIST_NEW, 0x30000, {0}, 0, kTypeNone},
      {"new text watermark, high bits set", EVENT_UPDATE_LANFAX_WATERMARK_LIST_NEW, 0x70002, {0, 2}, 2, kTypeText},
      {"new bitmap watermark", EVENT_UPDATE_LANFAX_WATERMARK_LIST_NEW, 4, {0, 2, 4}, 4, kTypeBitmap},
      {"new, a position of none", EVENT_UPDATE_LANFAX_WATERMARK_LIST_NEW, 9, {0, 2, 4}, 0, kTypeNone},
      {"update rebuilds", EVENT_UPDATE_LANFAX_WATERMARK_LIST_UPDATE, 3, {0, 1, 2, 3, 4}, 3, kTypeText},
      {"update, position 0", EVENT_UPDATE_LANFAX_WATERMARK_LIST_UPDATE, 0x10000, {0, 1, 2, 3, 4}, 3, kTypeText},
  };
  for (Step const& s : steps) {
    SCOPED_TRACE(s.what);
    model.Event(s.event, s.parameter);
    EXPECT_EQ(model.Offered(), s.offered);
    EXPECT_EQ(model.Selected(), s.selected);
    EXPECT_EQ(model.Option(kWatermarkType), s.type);
  }
}

// The update event reads the file again: a watermark renamed since the list was made shows its
// new name, not the one its value was first made with.
TEST_F(LanFaxCoverSheetWatermark, ARenamedWatermarkShowsItsNewName) {
  // Here the file is written before the model, so the list is full from the start and position 1
  // already has a value with the old name.
  WriteWatermarks();
  FaxModel model;
  ASSERT_EQ(model.Offered(), (std::vector<int>{0, 1, 2, 3, 4}));
  CTxtWaterMark renamed;
  renamed.SetFilePath(ini_);
  // Id 1 is already in the file, so Save replaces that entry instead of adding a fifth one.
  renamed.SetID(1);
  renamed.SetText(CXString(u"Internal"));
  renamed.SetName(CXString(u"Internal"));
  ASSERT_TRUE(renamed.Save());
  model.Event(EVENT_UPDATE_LANFAX_WATERMARK_LIST_UPDATE, 1);
  std::vector<ValueId> values;
  model.fixture.manager->GetCapabilitiesIntegrator().GetSupportedValues(kWatermark, values);
  ASSERT_EQ(values.size(), 5u);
  // Index 0 is the "no watermark" entry, so index 1 is position 1.
  EXPECT_EQ(std::u16string(values[1].GetDisplayString()), u"Internal");
}

// A selection in the dialog: the type follows the watermark's kind; a watermark deleted from the
// file meanwhile gives way to no watermark.
TEST_F(LanFaxCoverSheetWatermark, TheTypeFollowsTheSelection) {
  WriteWatermarks();
  FaxModel model;
  ASSERT_EQ(model.Offered(), (std::vector<int>{0, 1, 2, 3, 4}));
  struct Case {
    char const* what;
    int position;
    bool deleteFirst;
    int selected;
    LONG type;
  } const cases[] = {
      {"bitmap", 4, false, 4, kTypeBitmap},
      {"text", 1, false, 1, kTypeText},
      {"no watermark", 0, false, 0, kTypeNone},
      {"deleted meanwhile", 2, true, 0, kTypeNone},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // The value is obtained before the deletion below, so in the last case it still exists when
    // its watermark has left the file.
    LONG const value = model.feature.GetOrCreateWatermarkValue(c.position, CXString(u"chosen"));
    if (c.deleteFirst) {
      ASSERT_EQ(xWmDelete(ini_, c.position), 1);
    }
    // Only the watermark is set. The type checked afterwards has to change as a consequence, since
    // nothing here touches it.
    model.Services().GetOptionFeature(kWatermark).SetValue(V(value), true, false);
    EXPECT_EQ(model.Selected(), c.selected);
    EXPECT_EQ(model.Option(kWatermarkType), c.type);
  }
}

/// A white 200 x 260 surface for previews, its pixels read back.
class PreviewSurface {
 public:
  PreviewSurface() : dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down. At 32 bits a row is 200 * 4 = 800 bytes and
    // needs no padding, so the pixels form one unbroken block of Bytes() bytes.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~PreviewSurface() {
    // A bitmap cannot be deleted while selected into a device context, so the old one is put back
    // first. The pixel memory belongs to the bitmap and goes with it.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // The object owns its handles; a copy would release them a second time.
  PreviewSurface(PreviewSurface const&) = delete;
  PreviewSurface& operator=(PreviewSurface const&) = delete;
  /// What the preview event draws, as the pixels' bytes.
  std::string Draw(FaxModel& model) {
    auto* pixels = static_cast<unsigned char*>(bits_);
    // Each drawing starts from white again, otherwise it would land on top of the one before and
    // the comparisons between sizes would mean nothing.
    std::fill(pixels, pixels + Bytes(), 255);
    // The structure lives on the stack and the pixels are read as soon as ProcessEvent returns, so
    // the drawing has to happen within that call.
    LanFaxVerticalFeature::CoversheetWatermarkPreview preview{dc_, RECT{0, 0, kWidth, kHeight}};
    model.Services().ProcessEvent(
        EventNotification(EventId(EVENT_DRIVER_UI_REQUEST_DRAW_COVERSHEET_WATERMARK), &preview));
    // Returns a copy, so a result kept by the test is unaffected by the next Draw.
    return std::string(pixels, pixels + Bytes());
  }
  static std::string Blank() { return std::string(Bytes(), '\xff'); }

 private:
  static constexpr int kWidth = 200, kHeight = 260;
  // 200 * 260 * 4 = 208000 bytes. The fourth byte of each pixel is counted too, both in the white
  // fill and in the comparisons.
  static std::size_t Bytes() { return static_cast<std::size_t>(kWidth) * kHeight * 4; }
  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

// The preview draws the selected watermark scaled for a Letter page when the cover sheet is
// Letter, for an A4 page for any other size; an unspecified size takes the size's default; no
// watermark draws nothing.
TEST_F(LanFaxCoverSheetWatermark, ThePreviewDrawsTheSelectedWatermarkForTheCoverSheetsPage) {
  WriteWatermarks();
  FaxModel model;
  PreviewSurface surface;
  OptionFeatureRef watermark = model.Services().GetOptionFeature(kWatermark);
  OptionFeatureRef size = model.Services().GetOptionFeature(kMediaSize);

  watermark.SetValue(V(model.feature.GetNoWatermarkValue()), true, false);
  EXPECT_EQ(surface.Draw(model), PreviewSurface::Blank()) << "no watermark, nothing drawn";

  // The watermark is set once and only the size changes from here on, so a difference between two
  // drawings comes from the page alone.
  watermark.SetValue(V(model.feature.GetOrCreateWatermarkValue(1, CXString(u"chosen"))), true, false);
  size.SetValue(V(kLetter), true, false);
  std::string const letter = surface.Draw(model);
  EXPECT_NE(letter, PreviewSurface::Blank()) << "the text watermark is drawn";
  size.SetValue(ValueId::GetValueIdForStringValue(kMediaSize.GetFeatureId(), CXString(u"iso-a5")), true, false);
  // Drawn with A5 selected, yet named for the page it should be scaled to. The real A4 size below
  // must give the same bytes.
  std::string const a4 = surface.Draw(model);
  EXPECT_NE(a4, PreviewSurface::Blank());
  EXPECT_NE(a4, letter) << "another page scales the watermark otherwise";
  size.SetValue(ValueId::GetValueIdForStringValue(kMediaSize.GetFeatureId(), CXString(u"iso-a4")), true, false);
  EXPECT_EQ(surface.Draw(model), a4) << "every size but Letter is drawn on A4";

  size.SetValue(V(5001), true, false);
  // The default size depends on the host's measurement setting, so the test asks which one applies
  // and accepts the matching drawing.
  bool const letterDefault = size.GetDefaultValue().GetValueEnum() == kLetter;
  EXPECT_EQ(surface.Draw(model), letterDefault ? letter : a4) << "unspecified: the default size";
}

// The cover-sheet media sizes follow the cover-sheet size chosen in the settings.
TEST_F(LanFaxCoverSheetWatermark, TheMediaSizesFollowTheCoverSheetSize) {
  FaxModel model;
  // Sizes are in tenths of a millimetre: A5 is 148 x 210 mm, hence 1480 and 2100; Letter is 8.5 x
  // 11 inches, 215.9 x 279.4 mm, hence 2159 and 2794. A5 comes first because it is neither
  // possible default, and neighbouring cases differ in both dimensions, so a value left from the
  // previous case fails.
  struct Case {
    char16_t const* size;
    int width, height;
  } const cases[] = {
      {u"iso-a5", 1480, 2100}, {u"na-legal", 2159, 3556}, {u"iso-a4", 2100, 2970}, {u"na-letter", 2159, 2794}};
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.size, c.size + std::char_traits<char16_t>::length(c.size)));
    model.Services()
        .GetOptionFeature(kMediaSize)
        .SetValue(ValueId::GetValueIdForStringValue(kMediaSize.GetFeatureId(), CXString(c.size)), true, false);
    EXPECT_EQ(model.Integer(CoverSheet(375)), c.width);
    EXPECT_EQ(model.Integer(CoverSheet(376)), c.height);
  }
}

// Every default the fax feature writes, read back from the default settings of a fax device's
// model: options by keyword, flags, numbers and empty texts, the recipients' entry under the path
// the defaults keep it at; the cover sheet is A4 where the user measures in metric, else Letter.
TEST_F(LanFaxCoverSheetWatermark, TheFaxDefaults) {
  for (bool const metric : {false, true}) {
    SCOPED_TRACE(metric ? "metric" : "imperial");
    // Must be set before the model is built, because the defaults are written while it is being
    // populated. Each pass builds a new model for the same reason.
    tlm::platform::HostProfile::Set("locale", "measurement", metric ? "metric" : "imperial");
    FaxModel model;
    ListOfFeaturesRef defaults = model.fixture.manager->GetDefaultSettings();
    std::unique_ptr<FeatureIdWithContext> const entryPath =
        defaults.GetAppropriateFeatureForDefaults(Named(u"fax-out-col/recipients-col"));
    // The rows marked inEntry are read through this list, so their paths start below the entry and
    // leave out the recipients' prefix.
    ListOfFeaturesRef entry = defaults.GetListOfFeatures(*entryPath);
    // The kind picks the typed accessor and the column to compare: keyword for kOption, number for
    // kFlag and kNumber, neither for kEmpty.
    enum Kind { kOption, kFlag, kNumber, kEmpty };
    struct Default {
      char16_t const* path;
      Kind kind;
      char16_t const* keyword;  // kOption
      int number;               // kFlag (0, 1) and kNumber
      bool inEntry;             // below the recipients' entry
    } const rows[] = {
        {u"fax-out-col/tlmd-lanfax-coversheet", kOption, u"lanfax-coversheet-off", 0, false},
        {u"fax-out-col/tlmd-lanfax-recipientinfo", kOption, u"lanfax-recipientinfo-show", 0, false},
        {u"fax-out-col/tlmd-lanfax-senderinfo", kOption, u"lanfax-senderinfo-show", 0, false},
        {u"tlmd-priv-ui-lanfax-useprefix", kFlag, nullptr, 0, false},
        {u"tlmd-priv-ui-lanfax-usecreditcard", kFlag, nullptr, 0, false},
        {u"fax-out-col/confirmation-sheet", kOption, u"after-all-recipients", 0, false},
        {u"fax-out-col/output-quality", kOption, u"fine", 0, false},
        {u"fax-out-col/send-speed", kOption, u"g3-auto", 0, false},
        {u"tlmd-lanfax-add-duplicate-recipients-prompt", kFlag, nullptr, 1, false},
        {u"tlmd-lanfax-remove-recipient-prompt", kFlag, nullptr, 1, false},
        {u"tlmd-lanfax-persist-recipients", kFlag, nullptr, 0, false},
        {u"tlmd-lanfax-persist-coversheet-notes", kFlag, nullptr, 0, false},
        {u"tlmd-priv-ui-lanfax-default-phonebook-options", kOption, u"tlmd-priv-ui-default-phonebook-personal", 0,
         false},
        {u"tlmd-priv-ui-lanfax-phonebook-options", kOption, u"tlmd-priv-ui-phonebook-personal", 0, false},
        {u"tlmd-priv-ui-lanfax-personal-phonebook", kEmpty, nullptr, 0, false},
        {u"tlmd-priv-ui-lanfax-shared-phonebook", kEmpty, nullptr, 0, false},
        {u"tlmd-priv-ui-lanfax-recipient-id", kNumber, nullptr, -1, true},
        {u"recipient-name", kEmpty, nullptr, 0, true},
        {u"destination-uri", kEmpty, nullptr, 0, true},
        {u"recipient-organization", kEmpty, nullptr, 0, true},
        {u"recipient-voice-phone-number", kEmpty, nullptr, 0, true},
        {u"recipient-email-address", kEmpty, nullptr, 0, true},
        {u"recipient-mailbox-number", kNumber, nullptr, 5001, true},  // no mailbox; 0 would name one
        {u"tlmd-priv-ui-lanfax-recipient-type", kOption, u"tlmd-priv-ui-lanfax-recipient-personal-entry", 0, true},
        {u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-media-size", kOption,
         metric ? u"iso-a4" : u"na-letter", 0, false},
        {u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-media-size-x", kNumber, nullptr,
         metric ? 2100 : 2159, false},
        {u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-media-size-y", kNumber, nullptr,
         metric ? 2970 : 2794, false},
        {u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-name", kEmpty, nullptr, 0, false},
        {u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-organization", kEmpty, nullptr, 0, false},
        {u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-voicenumber", kEmpty, nullptr, 0, false},
        {u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-faxnumber", kEmpty, nullptr, 0, false},
        {u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-email", kEmpty, nullptr, 0, false},
        {u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-text", kEmpty, nullptr, 0, false},
        {u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-notes", kEmpty, nullptr, 0, false},
        {u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-watermark", kOption, u"0", 0, false},
        {u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-watermark-drawmode", kOption, u"blended", 0,
         false},
        {u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-watermark-type", kOption, u"wm-type-none", 0,
         false},
        {u"ldap-col/ldap-primary-host", kEmpty, nullptr, 0, false},
        {u"ldap-col/ldap-primary-port", kNumber, nullptr, 389, false},
        {u"ldap-col/ldap-backup-host", kEmpty, nullptr, 0, false},
        {u"ldap-col/ldap-backup-port", kNumber, nullptr, 389, false},
        {u"ldap-col/ldap-server-type", kOption, u"other", 0, false},
        {u"tlmd-priv-ui-lanfax-ldap-status", kOption, u"tlmd-priv-ui-lanfax-ldap-status-disabled", 0, false},
        {u"ldap-col/ldap-search-root", kEmpty, nullptr, 0, false},
        {u"ldap-col/ldap-login-name", kEmpty, nullptr, 0, false},
        {u"ldap-col/ldap-lookup-name", kEmpty, nullptr, 0, false},
        {u"ldap-col/ldap-email-address", kEmpty, nullptr, 0, false},
        {u"ldap-col/ldap-lookup-phone", kEmpty, nullptr, 0, false},
        {u"ldap-col/ldap-home", kEmpty, nullptr, 0, false},
        {u"ldap-col/ldap-business-office", kEmpty, nullptr, 0, false},
        {u"ldap-col/ldap-city", kEmpty, nullptr, 0, false},
        {u"ldap-col/ldap-state", kEmpty, nullptr, 0, false},
        {u"ldap-col/ldap-zip", kEmpty, nullptr, 0, false},
        {u"ldap-col/ldap-country", kEmpty, nullptr, 0, false},
        {u"ldap-col/ldap-fax-number", kEmpty, nullptr, 0, false},
    };
    // A failed ASSERT in this loop ends the whole test, including a metric pass still to come; a
    // failed EXPECT lets the remaining rows run. The trace names the row either way.
    for (Default const& d : rows) {
      std::u16string const name(d.path);
      SCOPED_TRACE(std::string(name.begin(), name.end()));
      ListOfFeaturesRef& in = d.inEntry ? entry : defaults;
      FeatureIdWithContext const path = Named(d.path);
      switch (d.kind) {
        case kOption: {
          ValueId value;
          // Two things are checked: that a default is stored at all, and then that its dictionary
          // name is the expected keyword.
          ASSERT_TRUE(in.GetOptionFeature(path).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED));
          EXPECT_EQ(value.GetValueName(), CXString(d.keyword));
          break;
        }
        case kFlag: {
          // Starts as the opposite of the expected flag. With number 1 it starts false and must
          // become true, so a read that writes nothing fails.
          bool flag = !d.number;
          ASSERT_TRUE(in.GetBooleanFeature(path).GetValue(flag, FeatureRef::UFAE_IGNORE_UNSUPPORTED));
          EXPECT_EQ(flag, d.number != 0);
          break;
        }
        case kNumber: {
          // No kNumber row expects 0, so this start value cannot pass for a default. Pick another
          // start if a row with 0 is ever added.
          int number = 0;
          ASSERT_TRUE(in.GetIntegerFeature(path).GetValue(number, FeatureRef::UFAE_IGNORE_UNSUPPORTED));
          EXPECT_EQ(number, d.number);
          break;
        }
        case kEmpty: {
          // Starts non-empty, so the text passes only if the read really stored an empty one.
          CXString text(u"not set");
          ASSERT_TRUE(in.GetStringFeature(path).GetValue(text, FeatureRef::UFAE_IGNORE_UNSUPPORTED));
          EXPECT_TRUE(text.IsEmpty());
          break;
        }
      }
    }
  }
}

}  // namespace
