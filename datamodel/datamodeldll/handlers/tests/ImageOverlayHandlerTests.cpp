// The image overlay handler of a data model built by the data-model manager: the stored overlays'
// names offered once, a pick filling the overlay from the database, a rename through the
// overlay, the pick dropped by a chosen tray or media type, and nothing without overlays.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../../manager/tests/ManagerFixture.h"
#include "FeatureChangeNotification.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "ImageOverlayHandler.h"
#include "ListOfFeaturesRef.h"
#include "ListOfValuesRef.h"
#include "NotificationBundle.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TempRoot.h"
#include "tlmwin/unicode.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;
using handler_ids::Path;
using handler_ids::V;

constexpr LONG kCoverFront = 197;
// One id can occur in several contexts, told apart by the path: kSaveName names the job's overlay,
// the overlay inside a database entry, or the front cover's overlay.
constexpr LONG kMediaType = 175, kInputTray = 193, kMediaCol = 210, kImageOverlay = 446, kSaveName = 448,
               kSaveType = 449, kMergeMethod = 450, kDatabase = 451, kPickedName = 452, kEffectiveCol = 477;
constexpr LONG kUnspecified = 5001, kStationery = 6800, kTop = 7147, kAutomatic = 7165, kNone = 8180,
               kPublic = 8181, kPrivate = 8182, kBlend = 8190;

// The length is passed along, so the view covers the whole string instead of ending at the first
// zero character.
std::string Utf8(CXString const& s) { return tlm::platform::Utf16ToUtf8(std::u16string_view(s, s.GetLength())); }

/// The value of an overlay name, made at run time as the device's names are.
ValueId Name(char16_t const* name) { return ValueId::GetValueIdForStringValue(F(kSaveName), CXString(name)); }

using Database = std::vector<std::pair<char16_t const*, LONG>>;  // name and save type per entry

/// Writes the database into the defaults as the device reports it.
void WriteDatabase(ListOfFeaturesRef defaults, Database const& entries) {
  // The database is a list value in which each entry is a feature list of its own. Paths inside an
  // entry therefore start at its overlay, not at kDatabase as the capability paths do.
  ListOfValuesRef database = defaults.GetListOfValues(F(kDatabase));
  // Entries are added in the order given, duplicates included. The order matters, as a pick takes
  // its save type from the first entry of its name.
  for (auto const& [name, type] : entries) {
    ListOfFeaturesRef entry = database.CreateListOfFeatures();
    entry.GetOptionFeature(Path({kImageOverlay, kSaveName})).SetValue(Name(name), true, false);
    entry.GetOptionFeature(Path({kImageOverlay, kSaveType})).SetValue(V(type), true, false);
  }
}

// What varies between the models under test. The two "Logo" entries differ only in save type, so
// the type that ends up in the overlay tells which entry was used: public for the first, private
// for the second.
struct Device {
  bool overlays = true;  // "image-overlay" supported
  Database database{{u"Logo", kPublic}, {u"Logo", kPrivate}, {u"Draft", kNone}};
};

// A data model populated from one simulated device, with short accessors for the tests. The
// constructor does all the integration, so a model is ready once built; tests build a new one for
// each case so that no earlier pick or tray carries over.
class OverlayModel {
 public:
  /// With `ownSources` false the model has no overlay handler of its own.
  explicit OverlayModel(Device device = {}, bool ownSources = true) : m_source("device", m_trace) {
    // The device is captured by value because the callback is stored in the member source, while
    // the constructor's parameter is gone once construction ends.
    m_source.integrate = [device](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      std::vector<FeatureId> job{F(kDatabase), F(kPickedName), F(kMediaCol), F(kEffectiveCol)};
      // Without overlay support only the job's own overlay feature is left out. The pick, the
      // database and the front cover's overlay stay declared, so a pick can still be set.
      if (device.overlays) job.push_back(F(kImageOverlay));
      caps.AddSupportedFeatures(FeatureIdWithContext(), job, true);
      caps.AddSupportedFeatures(Path({kImageOverlay}), {F(kSaveName), F(kSaveType), F(kMergeMethod)}, true);
      caps.AddSupportedFeatures(Path({kDatabase}), {F(kImageOverlay)}, true);
      caps.AddSupportedFeatures(Path({kDatabase, kImageOverlay}), {F(kSaveName), F(kSaveType)}, true);
      // The save type needs its values in both places: in the database entry it is read from, and
      // in the overlay a pick fills.
      for (FeatureIdWithContext const& type : {Path({kImageOverlay, kSaveType}), Path({kDatabase, kImageOverlay, kSaveType})})
        caps.SetSupportedValues(type, {V(kNone), V(kPublic), V(kPrivate)}, false);
      caps.AddSupportedFeatures(Path({kMediaCol}), {F(kInputTray)}, true);
      caps.AddSupportedFeatures(Path({kEffectiveCol}), {F(kMediaCol)}, true);
      caps.AddSupportedFeatures(Path({kEffectiveCol, kMediaCol}), {F(kMediaType)}, true);
      // The front cover has an overlay, a pick and media of its own.
      caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kCoverFront)}, true);
      caps.AddSupportedFeatures(Path({kCoverFront}), {F(kImageOverlay), F(kPickedName), F(kMediaCol), F(kEffectiveCol)},
                                true);
      caps.AddSupportedFeatures(Path({kCoverFront, kImageOverlay}), {F(kSaveName), F(kSaveType), F(kMergeMethod)}, true);
      caps.AddSupportedFeatures(Path({kCoverFront, kMediaCol}), {F(kInputTray)}, true);
      caps.AddSupportedFeatures(Path({kCoverFront, kEffectiveCol}), {F(kMediaCol)}, true);
      caps.AddSupportedFeatures(Path({kCoverFront, kEffectiveCol, kMediaCol}), {F(kMediaType)}, true);
      // Value lists are given for the job's tray and media type only; the front cover's are
      // declared as features without a list.
      caps.SetSupportedValues(Path({kMediaCol, kInputTray}), {V(kAutomatic), V(kTop)}, false);
      caps.SetSupportedValues(Path({kEffectiveCol, kMediaCol, kMediaType}), {V(kStationery)}, false);
      // A name offered before the database arrives.
      caps.SetSupportedValues(Path({kPickedName}), {Name(u"Letterhead")}, false);
      // Duplicates are kept here: the default database gives Logo, Logo, Draft. Offering a name
      // once is thus left to the code under test.
      std::vector<ValueId> names;
      for (auto const& entry : device.database) names.push_back(Name(entry.first));
      caps.SetSupportedValues(Path({kDatabase, kImageOverlay, kSaveName}), names, false);
      // Written last, after the features and values that the entries use have been declared.
      WriteDatabase(integrator.GetDefaultSettings(), device.database);
    };
    // An update adds nothing, so the device's data comes from the integrate callback alone.
    m_source.update = [](FeatureServices&) {};
    std::vector<DataSource*> sources{&m_source};
    m_fixture.manager->PopulateFromSourceData(sources, ownSources);
  }

  DataModelManager& Model() { return *m_fixture.manager; }
  OptionFeatureRef Option(std::initializer_list<LONG> path) { return Model().GetOptionFeature(Path(path)); }
  /// The option's value as its name, "-" for unspecified; "?" after it when not specified.
  std::string Read(std::initializer_list<LONG> path) {
    OptionFeatureRef option = Option(path);
    ValueId value = option.GetValue();
    std::string name = value.GetValueEnum() == kUnspecified ? "-" : Utf8(value.GetValueName());
    return name + (option.IsSpecified() ? "" : "?");
  }
  bool OverlaySpecified() { return Model().GetListOfFeatures(Path({kImageOverlay})).IsSpecified(); }
  // Returns the names in the order the capabilities hold them, so the tests' comparisons check the
  // order as well as the content.
  std::vector<std::string> OfferedNames() {
    std::vector<ValueId> values;
    Model().GetCapabilitiesIntegrator().GetSupportedValues(Path({kPickedName}), values);
    std::vector<std::string> names;
    for (ValueId const& value : values) names.push_back(Utf8(value.GetValueName()));
    return names;
  }
  // Sets the job's pick only; a test reaches the front cover's through Option. The value is made
  // under the save name's id, the same one the database entries use.
  void Pick(char16_t const* name) { Option({kPickedName}).SetValue(Name(name), true, false); }

 private:
  // The order of the members matters: the temporary root is set up before the fixture and outlives
  // it, and the trace exists before the source that is constructed with it.
  tlm::testing::TempRoot m_root;
  ManagerFixture m_fixture;
  std::vector<std::string> m_trace;
  TracingDataSource m_source;
};

}  // namespace

// The expected lists keep the earlier name first and add new ones in database order: Logo, Logo,
// Draft after Letterhead gives Letterhead, Logo, Draft. An empty database leaves Letterhead alone.
TEST(ImageOverlayHandler, TheDatabasesNamesAreOfferedBesidesThoseBefore) {
  struct Case {
    char const* name;
    Database database;
    std::vector<std::string> expected;
  } const cases[] = {
      {"two entries of one name", Device().database, {"Letterhead", "Logo", "Draft"}},
      {"one entry", {{u"Draft", kNone}}, {"Letterhead", "Draft"}},
      {"empty database", {}, {"Letterhead"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    Device device;
    device.database = c.database;
    OverlayModel model(device);
    EXPECT_EQ(model.OfferedNames(), c.expected);
  }
}

TEST(ImageOverlayHandler, APickFillsTheOverlayFromTheFirstEntryOfItsName) {
  OverlayModel model;
  // A tray and a media type are chosen before the pick so that it has something to reset;
  // otherwise the last two checks could not show that the pick clears them.
  model.Option({kMediaCol, kInputTray}).SetValue(V(kTop), true, false);
  model.Option({kEffectiveCol, kMediaCol, kMediaType}).SetValue(V(kStationery), true, false);
  model.Pick(u"Logo");
  EXPECT_TRUE(model.OverlaySpecified());
  EXPECT_EQ(model.Read({kImageOverlay, kSaveName}), "Logo");
  EXPECT_EQ(model.Read({kImageOverlay, kMergeMethod}), "blend");
  // Public comes from the first Logo entry; private would mean the second one was taken.
  EXPECT_EQ(model.Read({kImageOverlay, kSaveType}), "public");
  EXPECT_EQ(model.Read({kPickedName}), "Logo");
  EXPECT_EQ(model.Read({kMediaCol, kInputTray}), "automatic");
  // Only the first character is compared, so the check holds whether or not the unspecified media
  // type is marked as specified.
  EXPECT_EQ(model.Read({kEffectiveCol, kMediaCol, kMediaType}).front(), '-');
}

TEST(ImageOverlayHandler, AnUnknownNameIsSetWithoutASaveType) {
  OverlayModel model;
  // No entry has this name, so there is no save type to copy; the name and the merge method are
  // set all the same.
  model.Pick(u"Nowhere");
  EXPECT_EQ(model.Read({kImageOverlay, kSaveName}), "Nowhere");
  EXPECT_EQ(model.Read({kImageOverlay, kMergeMethod}), "blend");
  EXPECT_EQ(model.Read({kImageOverlay, kSaveType}).back(), '?');
  // "unspecified" changes nothing.
  OverlayModel other;
  other.Option({kPickedName}).SetValue(V(kUnspecified), true, false);
  EXPECT_FALSE(other.OverlaySpecified());
}

TEST(ImageOverlayHandler, ARenameThroughTheOverlayMovesThePick) {
  OverlayModel model;
  model.Pick(u"Logo");
  // The name is written to the overlay, not to the pick. The pick follows, and the save type is
  // looked up again: public from Logo becomes none from Draft.
  model.Option({kImageOverlay, kSaveName}).SetValue(Name(u"Draft"), true, false);
  EXPECT_EQ(model.Read({kPickedName}), "Draft");
  // This is the value named "none", stored with Draft. An exact match also shows that it is
  // specified, as Read would otherwise append "?".
  EXPECT_EQ(model.Read({kImageOverlay, kSaveType}), "none");
  // The overlay's name made unspecified: so is the pick, marked specified.
  model.Option({kImageOverlay, kSaveName}).SetIsSpecified(false);
  EXPECT_EQ(model.Read({kPickedName}).front(), '-');
}

TEST(ImageOverlayHandler, AChosenTrayOrMediaTypeDropsThePick) {
  struct Case {
    char const* name;
    std::function<void(OverlayModel&)> choose;
    bool dropped;
  } const cases[] = {
      {"tray", [](OverlayModel& m) { m.Option({kMediaCol, kInputTray}).SetValue(V(kTop), true, false); }, true},
      {"media type",
       [](OverlayModel& m) { m.Option({kEffectiveCol, kMediaCol, kMediaType}).SetValue(V(kStationery), true, false); },
       true},
      {"automatic tray", [](OverlayModel& m) { m.Option({kMediaCol, kInputTray}).SetValue(V(kAutomatic), true, false); },
       false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    OverlayModel model;
    model.Pick(u"Logo");
    c.choose(model);
    // The first character is enough to tell the outcomes apart: "-" for a dropped pick, "L" for
    // Logo still in place. The automatic tray has to keep it, since a pick itself sets the tray to
    // automatic.
    EXPECT_EQ(model.Read({kPickedName}).substr(0, 1), c.dropped ? "-" : "L");
    EXPECT_EQ(model.OverlaySpecified(), !c.dropped);
  }
}

// A tray or media type chosen in a context drops the pick of that context, the one that holds the
// overlay features, and no other.
TEST(ImageOverlayHandler, TheTrayOrMediaTypeOfAContextDropsThatContextsPick) {
  for (bool tray : {true, false}) {
    SCOPED_TRACE(tray ? "tray" : "media type");
    OverlayModel model;
    // The job and the front cover get different names, so a drop in the wrong context would show
    // up in the checks below.
    model.Pick(u"Draft");
    model.Option({kCoverFront, kPickedName}).SetValue(Name(u"Logo"), true, false);
    // The front cover has no database of its own; its save type comes from the job's database,
    // where the first Logo is public.
    EXPECT_EQ(model.Read({kCoverFront, kImageOverlay, kSaveType}), "public");
    EXPECT_EQ(model.Read({kMediaCol, kInputTray}), "automatic");  // the job's tray, whatever the context
    if (tray)
      model.Option({kCoverFront, kMediaCol, kInputTray}).SetValue(V(kTop), true, false);
    else
      model.Option({kCoverFront, kEffectiveCol, kMediaCol, kMediaType}).SetValue(V(kStationery), true, false);
    EXPECT_EQ(model.Read({kCoverFront, kPickedName}).front(), '-');
    EXPECT_FALSE(model.Model().GetListOfFeatures(Path({kCoverFront, kImageOverlay})).IsSpecified());
    // The job's pick and overlay must survive the front cover's choice, for the tray and for the
    // media type alike.
    EXPECT_EQ(model.Read({kPickedName}), "Draft");
    EXPECT_TRUE(model.OverlaySpecified());
  }
}

TEST(ImageOverlayHandler, NothingIsDroppedWhileOverlaysAreUnsupported) {
  Device device;
  device.overlays = false;
  OverlayModel model(device);
  model.Pick(u"Logo");
  // The same choice drops the pick in the "tray" case above; here the missing overlay feature is
  // the only difference.
  model.Option({kMediaCol, kInputTray}).SetValue(V(kTop), true, false);
  EXPECT_EQ(model.Read({kPickedName}), "Logo");
}

// The database's change may arrive before the handler has the source-data interfaces: it waits
// for them instead of failing, and offers the names once it has them.
TEST(ImageOverlayHandler, TheNamesWaitForTheSourceDataInterfaces) {
  // The device's database is already in the defaults, but with no overlay handler in the model
  // nothing has offered its names. The assertion below makes sure of that starting point.
  OverlayModel model(Device(), false);
  ASSERT_EQ(model.OfferedNames(), std::vector<std::string>{"Letterhead"});
  NotificationBundle bundle;
  // Built by hand to report a value change of the database in the default settings, so the test
  // decides when the handler hears of it.
  bundle.AddNotification(FeatureChangeNotification(
      SettingsInstanceId(SETTINGS_DEFAULT),
      FeatureChangeObserverSubject::SharedPath(new FeatureIdWithContext(Path({kDatabase}))),
      FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED)));
  // This handler stands outside the model and has not integrated any source data yet, so the first
  // notification reaches it without the interfaces.
  ImageOverlayHandler handler;
  handler.ProcessNotification(bundle, 26007);
  EXPECT_EQ(model.OfferedNames(), std::vector<std::string>{"Letterhead"});
  // Gives the handler the model's interfaces. The same bundle is then delivered again, and the
  // names are checked after that.
  handler.IntegrateSourceData(model.Model());
  handler.ProcessNotification(bundle, 26007);
  EXPECT_EQ(model.OfferedNames(), (std::vector<std::string>{"Letterhead", "Logo", "Draft"}));
  // Once offered, later changes of the database add nothing.
  handler.ProcessNotification(bundle, 26007);
  EXPECT_EQ(model.OfferedNames(), (std::vector<std::string>{"Letterhead", "Logo", "Draft"}));
}
