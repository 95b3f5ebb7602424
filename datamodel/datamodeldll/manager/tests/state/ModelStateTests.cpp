// Saved model state: what an export holds and an import restores, through a byte buffer, a
// registry value (read back with sqlite3) and persistent attributes; the active-defaults name
// space; the translators' settings choices; raw lists in registry values; sealed secrets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesListTranslator.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "BytesValue.h"
#include "CapabilitiesManager.h"
#include "CapabilityIdWithContext.h"
#include "DefaultSettings.h"
#include "ExceptionClasses.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfFeaturesSettingsReference.h"
#include "PersistentAttributes.h"
#include "RegistryKey.h"
#include "Settings.h"
#include "PeakHeap.h"
#include "StateFixture.h"
#include "../ManagerFixture.h"
#include "../../settings/tests/NumberedPath.h"

namespace {

using namespace state_fixture;
using Translator = AttributeTranslator;

// Saves models and restores them, comparing values as well as bytes. Most tests fill a model,
// export it to a buffer, a registry value, persistent attributes or name spaces, and import the
// result into a fresh model or build a read-only one from it. Exporting the restored model again
// and expecting identical bytes also covers content that no single check names. The remaining
// tests deal with input that must be ignored, refused as a whole or held in little memory. The
// selection constants here are shared by exports and imports, so both sides cover the same
// features.
constexpr auto kAll = FPE_ALL_FEATURES;
constexpr auto kWithContexts = IOECONTEXT_INCLUSIVE;
constexpr auto kInclusive = IOEFE_INCLUSIVE;
// The last element is the key name under which the tests look up the stored value again, so the
// two have to stay the same.
constexpr char16_t kKeyPath[] = u"Software\\Talmo\\PrinterDriver\\V5.0\\StateTests";
constexpr char16_t kValue[] = u"ModelState";

// Starts from -1, a number no test here stores, so a result left untouched cannot pass for a saved
// value.
int IntegerOf(Settings const& settings, LONG feature) {
  int value = -1;
  settings.GetIntegerValue(Path(feature), value);
  return value;
}

CXString TextOf(Settings const& settings, LONG feature) {
  CXString value;
  settings.GetStringValue(Path(feature), value);
  return value;
}

// An absent value and a value of another type both give an empty buffer, because dynamic_cast of a
// null pointer is null as well. The bytes are returned by value, so they outlive the local copy
// they come from.
ByteBuffer BytesOf(Settings const& settings, LONG feature) {
  int state = 0;
  std::unique_ptr<AttributeValue> value = settings.GetAttributeValueCopy(Path(feature), state);
  auto const* bytes = dynamic_cast<BytesValue const*>(value.get());
  return bytes ? bytes->GetBytes() : ByteBuffer();
}

// Holds the pair that fills a model and recognises it again, plus the export and import calls with
// their usual arguments. What the filling adds and what the check expects must change together.
class ModelStateTest : public ::testing::Test {
 protected:
  // A model with something in every settings object and the overridden defaults active.
  void FillModel(DataModelManager& model) {
    CapabilitiesManager& capabilities = model.GetCapabilitiesRef();
    capabilities.AddSupportedFeature(FeatureIdWithContext(), FeatureId(static_cast<tagFeatureEnum>(kCopies)), false);
    capabilities.SetIntegerRange(Path(kCopies), 1, 999);
    // The number of copies differs in each settings object that has one: 3 current, 1 standard, 2
    // overridden, 4 printer. Settings restored into the wrong object therefore show up as a wrong
    // number.
    model.GetCurrentSettingsRef().SetIntegerValue(Path(kCopies), 3);
    model.GetCurrentSettingsRef().SetStringValue(Path(kSaveName), CXString(u"Monthly report"));
    DefaultSettings& defaults = model.GetDefaultSettingsRef();
    defaults.GetSettings(DEFAULT_SETTINGS_STANDARD).SetIntegerValue(Path(kCopies), 1);
    defaults.GetSettings(DEFAULT_SETTINGS_OVERRIDDEN).SetIntegerValue(Path(kCopies), 2);
    // The supplemental defaults carry a text instead of a number, so a string value is covered in
    // the defaults too.
    defaults.GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL).SetStringValue(Path(kSaveName), CXString(u"Supplement"));
    defaults.GetSettings(DEFAULT_SETTINGS_PRINTER).SetIntegerValue(Path(kCopies), 4);
    // Which defaults are active is part of the saved state as well, apart from the values in them.
    defaults.SetActiveDefaults(DEFAULT_SETTINGS_OVERRIDDEN, false);
  }

  static void ExpectFilled(DataModelManager& model) {
    // Both bounds start at 0, which matches neither 1 nor 999, so a range that was not read cannot
    // pass.
    int low = 0;
    int high = 0;
    EXPECT_TRUE(model.GetCapabilitiesRef().GetIntegerRange(Path(kCopies), low, high));
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 999);
    EXPECT_EQ(IntegerOf(model.GetCurrentSettingsRef(), kCopies), 3);
    EXPECT_EQ(TextOf(model.GetCurrentSettingsRef(), kSaveName), CXString(u"Monthly report"));
    DefaultSettings& defaults = model.GetDefaultSettingsRef();
    EXPECT_EQ(IntegerOf(defaults.GetSettings(DEFAULT_SETTINGS_STANDARD), kCopies), 1);
    EXPECT_EQ(IntegerOf(defaults.GetSettings(DEFAULT_SETTINGS_OVERRIDDEN), kCopies), 2);
    EXPECT_EQ(TextOf(defaults.GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL), kSaveName),
              CXString(u"Supplement"));
    EXPECT_EQ(IntegerOf(defaults.GetSettings(DEFAULT_SETTINGS_PRINTER), kCopies), 4);
    EXPECT_EQ(defaults.GetActiveDefaults(), DEFAULT_SETTINGS_OVERRIDDEN);
  }

  // Starts from an empty buffer each time, so two exports can be compared byte for byte.
  static ByteBuffer Export(DataModelManager& model) {
    ByteBuffer state;
    model.ExportDataModelState(state, kAll, kWithContexts, kInclusive);
    return state;
  }

  // Treats the buffer as internal data of the current version and replaces what the model holds.
  // Tests that build a model from the bytes declare them external and possibly old instead.
  static void Import(DataModelManager& model, ByteBuffer const& state) {
    model.ImportDataModelState(state, Translator::E_INTERNAL_DATA_CURRENT_VERSION, Translator::E_ACTION_REPLACE, kAll,
                               kWithContexts, kInclusive);
  }

  // Opens the key below the current user. The tests both store through it and read from it, so it
  // is opened with full access.
  static RegistryKey Key() {
    RegistryKey hkcu(HKEY_CURRENT_USER, false);
    return RegistryKey::CreateRegistryKey(hkcu, kKeyPath, KEY_ALL_ACCESS, false);
  }

  // Supplies the managers and the loader, and reads stored registry values back for comparison.
  StateFixture m_fixture;
};

TEST_F(ModelStateTest, BufferRoundTripRestoresTheModelAndExportsTheSameBytes) {
  auto model = m_fixture.MakeManager();
  FillModel(*model);
  // The reference for both comparisons below: the export of an importing model and that of a model
  // built from the state.
  ByteBuffer const first = Export(*model);

  auto fresh = m_fixture.MakeManager();
  Import(*fresh, first);
  ExpectFilled(*fresh);
  // Equal bytes also cover what the filled-model check does not look at, and show that saving is
  // repeatable.
  EXPECT_EQ(Export(*fresh), first);

  // A model built straight from the state holds the same.
  auto built = DataModelManager::CreateReadOnlyDataModelFromStateData(
      first, DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), m_fixture.Loader(), nullptr,
      Translator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, kAll, kWithContexts, kInclusive);
  ExpectFilled(*built);
  // No data source has run for this model, yet it must count as populated and its capabilities as
  // fully integrated, on the strength of the state alone.
  EXPECT_TRUE(built->GetDefaultSettingsRef().IsPopulated());
  EXPECT_TRUE(built->GetCapabilitiesRef().IsIntegrationComplete());
  EXPECT_EQ(Export(*built), first);
}

TEST_F(ModelStateTest, RegistryRoundTripStoresTheExportedBytes) {
  auto model = m_fixture.MakeManager();
  FillModel(*model);
  RegistryKey key = Key();
  model->ExportDataModelState(key, CXString(kValue), kAll, kWithContexts, kInclusive);
  // Reads the value back without going through the RegistryKey object that wrote it, so the
  // comparison does not depend on that object's own reading.
  std::string const stored = m_fixture.StoredValueHex("StateTests", "ModelState");
  // The stored text is an "x" followed by the bytes in hex. An export to a buffer must give the
  // same bytes as the export to the registry.
  EXPECT_EQ(stored, "x" + Hex(Export(*model)));

  auto fresh = m_fixture.MakeManager();
  fresh->ImportDataModelState(key, CXString(kValue), Translator::E_ACTION_REPLACE, kAll, kWithContexts, kInclusive);
  ExpectFilled(*fresh);
  // Overwrites the same value from the restored model; the text saved earlier is what it is
  // compared with.
  fresh->ExportDataModelState(key, CXString(kValue), kAll, kWithContexts, kInclusive);
  EXPECT_EQ(m_fixture.StoredValueHex("StateTests", "ModelState"), stored);
}

// A model built by population from a data source, saved to the registry: a model built from
// that value saves the same bytes again.
TEST_F(ModelStateTest, PopulatedModelSurvivesTheRegistryRoundTrip) {
  std::vector<std::string> trace;
  TracingDataSource source("source", trace);
  // Plays the part of a data source: it puts the feature, its range and a standard default of 2
  // into the model during integration.
  source.integrate = [](SourceDataIntegratorInterfaces& integrator) {
    ICapabilitiesIntegrator& capabilities = integrator.GetCapabilitiesIntegrator();
    capabilities.AddSupportedFeature(FeatureIdWithContext(), FeatureId(static_cast<tagFeatureEnum>(kCopies)), false);
    capabilities.SetIntegerRange(Path(kCopies), 1, 999);
    // The advanced interface is cast back to the concrete class to reach a particular settings
    // object. A reference cast throws std::bad_cast if the object is of another class.
    dynamic_cast<DefaultSettings&>(integrator.GetAdvancedDefaultSettingsInterface())
        .GetSettings(DEFAULT_SETTINGS_STANDARD)
        .SetIntegerValue(Path(kCopies), 2);
  };
  // Sets the current copies to 9, unlike the default of 2, so the current value and the default
  // stay distinguishable after the round trip.
  source.update = [](FeatureServices& services) {
    dynamic_cast<DataModelFeatureServices&>(services).GetCurrentSettingsRef().SetIntegerValue(Path(kCopies), 9);
  };
  auto model = m_fixture.MakeManager();
  std::vector<DataSource*> sources{&source};
  model->PopulateFromSourceData(sources, false);
  // Fatal, because the rest would prove nothing about saving if population had not stored the 9.
  ASSERT_EQ(IntegerOf(model->GetCurrentSettingsRef(), kCopies), 9);

  RegistryKey key = Key();
  model->ExportDataModelState(key, CXString(kValue), kAll, kWithContexts, kInclusive);
  std::string const stored = m_fixture.StoredValueHex("StateTests", "ModelState");
  // Falls back to an empty buffer when the value is missing, which the next comparison would then
  // report.
  ByteBuffer const state = key.GetBytesValue(kValue, ByteBuffer());
  EXPECT_EQ(stored, "x" + Hex(state));

  // Built from the bytes alone: the data source is not passed in, so whatever the model holds must
  // come from the state.
  auto built = DataModelManager::CreateReadOnlyDataModelFromStateData(
      state, DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), m_fixture.Loader(), nullptr,
      Translator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, kAll, kWithContexts, kInclusive);
  EXPECT_EQ(IntegerOf(built->GetCurrentSettingsRef(), kCopies), 9);
  EXPECT_EQ(IntegerOf(built->GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_STANDARD), kCopies), 2);
  // Writes over the value it was built from, so the last check compares the new bytes with the
  // text kept from the first export.
  built->ExportDataModelState(key, CXString(kValue), kAll, kWithContexts, kInclusive);
  EXPECT_EQ(m_fixture.StoredValueHex("StateTests", "ModelState"), stored);
}

TEST_F(ModelStateTest, PersistentAttributesRoundTrip) {
  auto model = m_fixture.MakeManager();
  FillModel(*model);
  PersistentAttributes const saved = model->ExportDataModelPersistentAttributes(kAll, kWithContexts, kInclusive);
  // Rebuilt from the serialized state of the first object, so the import sees only what that form
  // carries.
  PersistentAttributes const reread(saved.GetPersistentAttributesState(), false, nullptr);

  auto fresh = m_fixture.MakeManager();
  fresh->ImportDataModelPersistentAttributes(reread, Translator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                             Translator::E_ACTION_REPLACE, kAll, kWithContexts, kInclusive);
  ExpectFilled(*fresh);
  // The attributes themselves are not compared; both models are exported to buffers, which must
  // agree byte for byte.
  EXPECT_EQ(Export(*fresh), Export(*model));
}

// Replacing from a value that is missing or has no bytes must not clear the model. The raw-list
// import tested further down differs: there a missing value counts as an empty list.
TEST_F(ModelStateTest, MissingOrEmptyRegistryValueImportsNothing) {
  auto model = m_fixture.MakeManager();
  model->GetCurrentSettingsRef().SetIntegerValue(Path(kCopies), 7);
  RegistryKey key = Key();
  // This import needs the value to be absent, although other tests write it under the same key, so
  // stored values must not carry over from one test to the next.
  model->ImportDataModelState(key, CXString(kValue), Translator::E_ACTION_REPLACE, kAll, kWithContexts, kInclusive);
  // Now the value exists with zero bytes, which is the second way of having no state.
  key.SetBytesValue(kValue, ByteBuffer());
  model->ImportDataModelState(key, CXString(kValue), Translator::E_ACTION_REPLACE, kAll, kWithContexts, kInclusive);
  // The 7 was set before either import, so it shows that neither replaced anything.
  EXPECT_EQ(IntegerOf(model->GetCurrentSettingsRef(), kCopies), 7);
}

// Name space 0 may make only the standard or the overridden defaults active; anything else in
// it, or no name space 0 at all, leaves the active defaults as they were.
TEST_F(ModelStateTest, ActiveDefaultsNameSpaceAcceptsOnlyStandardOrOverridden) {
  struct Case {
    char const* what;
    // False leaves name space 0 out altogether; the value pointer is then null and is not
    // followed.
    bool present;
    AttributeBytesValue const* value;
    DefaultSettingsEnum expected;
  };
  // Declared before the table because its rows hold pointers to these objects.
  AttributeBytesIntegerValue const standard(DEFAULT_SETTINGS_STANDARD), overridden(DEFAULT_SETTINGS_OVERRIDDEN),
      supplemental(DEFAULT_SETTINGS_SUPPLEMENTAL), printer(DEFAULT_SETTINGS_PRINTER), active(DEFAULT_SETTINGS_ACTIVE),
      unknown(99);
  AttributeBytesStringValue const text(CXString(u"2"));
  Case const cases[] = {
      {"overridden", true, &overridden, DEFAULT_SETTINGS_OVERRIDDEN},
      {"standard", true, &standard, DEFAULT_SETTINGS_STANDARD},
      {"supplemental", true, &supplemental, DEFAULT_SETTINGS_OVERRIDDEN},
      {"printer", true, &printer, DEFAULT_SETTINGS_OVERRIDDEN},
      {"active", true, &active, DEFAULT_SETTINGS_OVERRIDDEN},
      {"unknown number", true, &unknown, DEFAULT_SETTINGS_OVERRIDDEN},
      {"not an integer", true, &text, DEFAULT_SETTINGS_OVERRIDDEN},
      {"no name space 0", false, nullptr, DEFAULT_SETTINGS_OVERRIDDEN},
  };
  for (Case const& c : cases) {
    auto model = m_fixture.MakeManager();
    // Each row gets a new model and starts with the overridden defaults active, so "left as they
    // were" reads as overridden in the table. The accepted standard value is the one that visibly
    // changes something.
    model->GetDefaultSettingsRef().SetActiveDefaults(DEFAULT_SETTINGS_OVERRIDDEN, false);
    AttributeBytesNameSpaces nameSpaces;
    if (c.present) {
      AttributeBytesRawList list;
      // The choice travels as a single attribute with feature id 0 inside name space 0.
      list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(0), *c.value));
      nameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(0), list);
    }
    model->ImportDataModelNameSpaces(nameSpaces, Translator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                     Translator::E_ACTION_REPLACE, kAll, kWithContexts, kInclusive);
    EXPECT_EQ(model->GetDefaultSettingsRef().GetActiveDefaults(), c.expected) << c.what;
  }
}

// Choosing settings the model has no translator for must throw at creation, before anything is
// translated.
TEST_F(ModelStateTest, TranslatorChoicesOutsideTheModelAreOutOfBounds) {
  struct Case {
    SettingsEnum settings;
    DefaultSettingsEnum defaults;
  };
  // The first three rows are refused for the settings id. In the last two that id is valid, and it
  // is the number of the defaults, 5 or -1, that lies outside.
  Case const refused[] = {{SETTINGS_CBRS, DEFAULT_SETTINGS_ACTIVE},
                          {SETTINGS_TEMP, DEFAULT_SETTINGS_ACTIVE},
                          {SETTINGS_ANY, DEFAULT_SETTINGS_ACTIVE},
                          {SETTINGS_DEFAULT, static_cast<DefaultSettingsEnum>(5)},
                          {SETTINGS_DEFAULT, static_cast<DefaultSettingsEnum>(-1)}};
  auto model = m_fixture.MakeManager();
  for (Case const& c : refused) {
    try {
      model->CreateAttributeBytesListTranslator(c.settings, c.defaults, kAll, kWithContexts, kInclusive);
      // Runs when no exception came. The failure is not fatal, so the other pairs are still tried.
      ADD_FAILURE() << c.settings << " " << c.defaults;
    } catch (ExceptionIndexOutOfBounds const& error) {
      // The exception is expected to carry no message text, so its type alone tells the reason.
      EXPECT_TRUE(error.GetExceptionMesage().IsEmpty());
    }
  }
  // The supplemental and printer instances are the defaults 3 and 4.
  EXPECT_EQ(&model->CreateAttributeBytesListTranslator(SETTINGS_PRINTER_DEFAULT, DEFAULT_SETTINGS_ACTIVE, kAll,
                                                       kWithContexts, kInclusive)->GetSettings(),
            &model->GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_PRINTER));
  // Compares addresses, so a translator working on an equal copy of the settings would fail. It
  // has to refer to the model's own object.
  EXPECT_EQ(&model->CreateAttributeBytesListTranslator(SETTINGS_SUPPLEMENTAL_DEFAULT, DEFAULT_SETTINGS_ACTIVE, kAll,
                                                       kWithContexts, kInclusive)->GetSettings(),
            &model->GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL));
}

// A list that is specified but empty is part of the model as much as a value: a model built
// from the saved state holds it too, and saves the same bytes; imported into a model whose lists
// hold items, the saved empty lists replace them. Older states, written without empty lists,
// still read.
TEST_F(ModelStateTest, SpecifiedEmptyListsSurviveTheStateRoundTrip) {
  constexpr LONG kJobObjects = 866, kMediaCol = 210, kJob = 2;
  // The same id is used for writing and for reading the capability list in all the models below.
  std::unique_ptr<CapabilityIdWithContext> const required =
      CapabilityIdWithContext::CreateCapabilityIdWithContextWithoutImpliedParents(
          Path(kMediaCol), CapabilityId(static_cast<tagFeatureEnum>(kJob), CAPTYPE_REQUIRED_FEATURES));
  // The job objects of the current settings and the required features of "media-col" in the
  // capabilities, each empty or holding one item.
  auto fill = [&](DataModelManager& model, bool empty) {
    FillModel(model);
    Settings& current = model.GetCurrentSettingsRef();
    // The empty list is written explicitly in both cases, which makes it specified. With no items
    // added it stays at size 0, a state distinct from a list that is absent.
    current.SetListOfValues(Path(kJobObjects), {}, true, nullptr);
    // The id -1 addresses the first item, so this write grows the list from zero items to one.
    if (!empty) current.SetStringValue(numbered_path::Path({kJobObjects, -1, kSaveName}), CXString(u"Job 1"));
    std::vector<FeatureId> features;
    if (!empty) features.push_back(FeatureId(static_cast<tagFeatureEnum>(kCopies)));
    // An empty vector is still written, for the same reason: the list must count as specified.
    model.GetCapabilitiesRef().GetWorkingSettings().SetFeatureIdList(*required, features);
  };
  // Each list's state (SETTING_NOT_FOUND when absent) and its item count.
  auto jobObjects = [&](DataModelManager& model, std::uint64_t& size) {
    int state = Settings::SETTING_NOT_FOUND;
    std::unique_ptr<AttributeValue> list = model.GetCurrentSettingsRef().GetAttributeValueCopy(Path(kJobObjects), state);
    // The number 99 marks a missing value or one that is not a list, so neither can be mistaken
    // for an empty list.
    size = list && list->IsList() ? list->GetListValue().GetSize() : 99;
    return state;
  };
  auto requiredList = [&](DataModelManager& model, std::uint64_t& size) {
    int state = Settings::SETTING_NOT_FOUND;
    // The call reports the list's state through its argument and returns the list, so one
    // statement yields both answers.
    size = model.GetCapabilitiesRef().GetWorkingSettings().GetListOfFeaturesSettingsReference(*required, state).GetSize();
    return state;
  };
  auto build = [&](ByteBuffer const& state) {
    return DataModelManager::CreateReadOnlyDataModelFromStateData(
        state, DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), m_fixture.Loader(), nullptr,
        Translator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, kAll, kWithContexts, kInclusive);
  };
  std::uint64_t size = 99;
  auto model = m_fixture.MakeManager();
  fill(*model, true);
  // Checks the starting point fatally: if the lists were not specified and empty before the
  // export, the later results would say nothing.
  ASSERT_EQ(jobObjects(*model, size), Settings::SETTING_SPECIFIED);
  ASSERT_EQ(size, 0u);
  ASSERT_EQ(requiredList(*model, size), Settings::SETTING_SPECIFIED);
  ASSERT_EQ(size, 0u);
  ByteBuffer const state = Export(*model);

  auto built = build(state);
  ExpectFilled(*built);
  size = 99;
  // Specified with size 0 must come back as exactly that. Losing the empty list in the state would
  // show here as SETTING_NOT_FOUND.
  EXPECT_EQ(jobObjects(*built, size), Settings::SETTING_SPECIFIED);
  EXPECT_EQ(size, 0u);
  size = 99;
  EXPECT_EQ(requiredList(*built, size), Settings::SETTING_SPECIFIED);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(Export(*built), state);

  auto filled = m_fixture.MakeManager();
  // This model starts with one item in each list, so the import has something to remove.
  fill(*filled, false);
  ASSERT_EQ(jobObjects(*filled, size), Settings::SETTING_SPECIFIED);
  ASSERT_EQ(size, 1u);
  ASSERT_EQ(requiredList(*filled, size), Settings::SETTING_SPECIFIED);
  ASSERT_EQ(size, 1u);
  // For the replacing import an empty list in the state is content. It takes the place of the item
  // instead of being passed over.
  Import(*filled, state);
  size = 99;
  EXPECT_EQ(jobObjects(*filled, size), Settings::SETTING_SPECIFIED);
  EXPECT_EQ(size, 0u);
  size = 99;
  EXPECT_EQ(requiredList(*filled, size), Settings::SETTING_SPECIFIED);
  EXPECT_EQ(size, 0u);
  // The result must match a model that never had the items, down to the bytes.
  EXPECT_EQ(Export(*filled), state);

  // Stands for a state written without empty lists: the usual content is there, but neither list
  // was ever set.
  auto older = m_fixture.MakeManager();
  FillModel(*older);
  ByteBuffer const olderState = Export(*older);
  auto fromOlder = build(olderState);
  ExpectFilled(*fromOlder);
  // An absent list must stay absent after the import and not turn into a specified empty one; the
  // export below would otherwise gain bytes.
  EXPECT_EQ(jobObjects(*fromOlder, size), Settings::SETTING_NOT_FOUND);
  EXPECT_EQ(Export(*fromOlder), olderState);
}

// A list emptied after it was saved is saved empty, so the old list does not come back.
TEST_F(ModelStateTest, EmptiedRawListInTheRegistryDoesNotComeBack) {
  RegistryKey key = Key();
  // Exports only the current settings as one raw list, writing to the same value at each call, so
  // the second save replaces the first.
  auto save = [&](DataModelManager& model) {
    auto translator = model.CreateAttributeBytesListTranslator(model.GetCurrentSettingsRef(), FPE_ALL_FEATURES,
                                                               kWithContexts, kInclusive);
    model.ExportAttributeBytesRawListToRegistryKey(key, CXString(u"List"), *translator);
  };
  auto filled = m_fixture.MakeManager();
  // The item the first save stores, and the one that must not be read back later.
  filled->GetCurrentSettingsRef().SetIntegerValue(Path(kCopies), 5);
  save(*filled);
  auto emptied = m_fixture.MakeManager();
  save(*emptied);
  // An "x" with nothing after it would be a value of zero bytes. Even an empty list has to be
  // stored as some bytes.
  EXPECT_NE(m_fixture.StoredValueHex("StateTests", "List"), "x");

  auto fresh = m_fixture.MakeManager();
  auto translator = fresh->CreateAttributeBytesListTranslator(fresh->GetCurrentSettingsRef(), FPE_ALL_FEATURES,
                                                              kWithContexts, kInclusive);
  fresh->ImportAttributeBytesRawListFromRegistryKey(key, CXString(u"List"), *translator, Translator::E_ACTION_REPLACE);
  // The fresh model starts without copies, so finding the feature specified here would mean that
  // the 5 of the first save had come back.
  EXPECT_FALSE(fresh->GetCurrentSettingsRef().IsSettingSpecified(Path(kCopies)));
  // No value at all is an empty list too.
  fresh->ImportAttributeBytesRawListFromRegistryKey(key, CXString(u"Absent"), *translator,
                                                    Translator::E_ACTION_REPLACE);
}

// A state whose capabilities are good but whose current settings are nested past the bound is
// refused whole, through a buffer and through a registry value: the live model keeps every
// name space it had, the capabilities included.
TEST_F(ModelStateTest, RefusedStateLeavesTheModelAsItWas) {
  auto other = m_fixture.MakeManager();
  other->GetCapabilitiesRef().AddSupportedFeature(FeatureIdWithContext(),
                                                  FeatureId(static_cast<tagFeatureEnum>(kCopies)), false);
  // The range 1 to 5 differs from the 1 to 999 of the filled model, so capabilities taken over
  // before the refusal would show in the checks.
  other->GetCapabilitiesRef().SetIntegerRange(Path(kCopies), 1, 5);
  AttributeBytesNameSpaces nameSpaces;
  // Exported as name spaces and not as bytes, so that a single one can be replaced below while the
  // others stay good.
  other->ExportDataModelNameSpaces(nameSpaces, kAll, kWithContexts, kInclusive);
  AttributeBytesRawList deep;
  deep.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(kCopies), AttributeBytesIntegerValue(7)));
  // Each pass wraps the list built so far in a new outer one, so the list ends up kMaxNesting + 6
  // levels inside its outermost wrapper, past the bound.
  for (unsigned i = 0; i < AttributeBytesListValue::kMaxNesting + 6; ++i) {
    AttributeBytesRawList outer;
    outer.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(300), AttributeBytesListValue(1, deep)));
    deep = outer;
  }
  // Only the current settings become bad. The capabilities exported above remain readable, which
  // tempts a step-by-step import into applying them.
  nameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(SETTINGS_CURRENT), deep);
  ByteBuffer state;
  // Writing the nested list is expected to succeed; the refusal is due at import.
  nameSpaces.GetAttributeBytesNameSpacesState(state);

  auto model = m_fixture.MakeManager();
  FillModel(*model);
  // Taken before the attempt, as the bytes the model must still give after each refusal.
  ByteBuffer const before = Export(*model);
  EXPECT_THROW(Import(*model, state), ExceptionMissingOrBadAttributeBytesFormat);
  ExpectFilled(*model);
  // Covers everything an export holds, beyond the values checked in the line above.
  EXPECT_EQ(Export(*model), before);

  RegistryKey key = Key();
  key.SetBytesValue(kValue, state);
  // The registry path has to refuse the same bytes with the same exception and leave the model
  // equally untouched.
  EXPECT_THROW(model->ImportDataModelState(key, CXString(kValue), Translator::E_ACTION_REPLACE, kAll, kWithContexts,
                                           kInclusive),
               ExceptionMissingOrBadAttributeBytesFormat);
  EXPECT_EQ(Export(*model), before);
}

// A cached support answer follows what an import or a plain write of the capabilities does to
// the supported-features lists.
TEST_F(ModelStateTest, SupportAnswersFollowImportsAndWritesOfTheLists) {
  // This state supports the save name but not copies, the reverse of the filled model, so both
  // answers have to flip after the import.
  auto other = m_fixture.MakeManager();
  other->GetCapabilitiesRef().AddSupportedFeature(FeatureIdWithContext(),
                                                  FeatureId(static_cast<tagFeatureEnum>(kSaveName)), false);
  ByteBuffer const onlySaveName = Export(*other);

  auto model = m_fixture.MakeManager();
  FillModel(*model);
  CapabilitiesManager& capabilities = model->GetCapabilitiesRef();
  // Asking before the change matters: it gives the manager the chance to keep an answer, which
  // would be wrong once the list is replaced.
  ASSERT_TRUE(capabilities.IsFeatureSupported(Path(kCopies), true, true));
  ASSERT_FALSE(capabilities.IsFeatureSupported(Path(kSaveName), true, true));
  Import(*model, onlySaveName);
  // The list is replaced, not merged, so copies is no longer supported even though the filled
  // model had added it.
  EXPECT_FALSE(capabilities.IsFeatureSupported(Path(kCopies), true, true));
  EXPECT_TRUE(capabilities.IsFeatureSupported(Path(kSaveName), true, true));

  // A write of the list through the capability settings themselves.
  auto written = m_fixture.MakeManager();
  FillModel(*written);
  CapabilitiesManager& writtenCapabilities = written->GetCapabilitiesRef();
  ASSERT_TRUE(writtenCapabilities.IsFeatureSupported(Path(kCopies), true, true));
  ASSERT_FALSE(writtenCapabilities.IsFeatureSupported(Path(kSaveName), true, true));
  CapabilityIdWithContext const list(FeatureIdWithContext(), CAPTYPE_SUPPORTED_FEATURES);
  // Goes straight to the settings beneath the manager instead of through its own method for adding
  // a feature, so the answers must follow writes made there too.
  writtenCapabilities.GetWorkingSettings().SetFeatureIdList(list, {FeatureId(static_cast<tagFeatureEnum>(kSaveName))});
  EXPECT_FALSE(writtenCapabilities.IsFeatureSupported(Path(kCopies), true, true));
  EXPECT_TRUE(writtenCapabilities.IsFeatureSupported(Path(kSaveName), true, true));
}

// Saved state is outside input, up to tens of MiB: importing a state nested deep with its bulk
// at the bottom holds at most a few times the state's size, not a copy per level.
TEST_F(ModelStateTest, ImportOfDeeplyNestedStateHoldsAFewTimesItsSize) {
  // Without a measuring heap the bound could not be checked, so the test is skipped instead of
  // passing emptily.
  if (!PeakHeap::kMeasures) GTEST_SKIP() << "the heap is measured in sanitized builds";
  AttributeBytesRawList deep;
  // Puts the bulk at the innermost level, where code that copies the nested list at each level
  // would copy it again and again.
  for (int i = 0; i < 20000; ++i)
    deep.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(kSaveName), AttributeBytesStringValue(CXString(u"bulk of the state"))));
  deep.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(kCommunity), AttributeBytesStringValue(CXString(u"x"))));
  // Stays two short of the nesting bound, because this state has to be accepted, unlike the one in
  // the refusal test.
  for (unsigned i = 0; i < AttributeBytesListValue::kMaxNesting - 2; ++i) {
    AttributeBytesRawList outer;
    outer.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(kCopies), AttributeBytesIntegerValue(1)));
    outer.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(300), AttributeBytesListValue(1, deep)));
    deep = outer;
  }
  AttributeBytesNameSpaces nameSpaces;
  nameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(SETTINGS_CURRENT), deep);
  // Releases the working list, and below the name spaces too, so that only the byte buffer is
  // still held when the import is measured.
  deep = AttributeBytesRawList();
  ByteBuffer state;
  nameSpaces.GetAttributeBytesNameSpacesState(state);
  nameSpaces = AttributeBytesNameSpaces();
  // Makes sure the state is large enough for its size, and not fixed costs of the import, to
  // dominate the measurement.
  ASSERT_GT(state.size(), 700000u);

  auto model = m_fixture.MakeManager();
  // Created after the model and directly before the import, so that building the model lies
  // outside the measured stretch.
  PeakHeap peak;
  Import(*model, state);
  // A state of 700001 bytes may cost at most 5600008 bytes at the peak. The factor does not depend
  // on the nesting depth, so a full copy per level would not fit once there are more than eight.
  EXPECT_LE(peak.Bytes(), 8 * state.size()) << "a state of " << state.size() << " bytes";
}

// Secrets reach the stored value only sealed, and come back whole.
TEST_F(ModelStateTest, SecretsAreStoredSealedAndRestored) {
  auto model = m_fixture.MakeManager();
  // The secrets cover both kinds of value, bytes and text. The last one sits in the standard
  // defaults, so sealing is checked outside the current settings as well.
  model->GetCurrentSettingsRef().SetAttributeValue(Path(kPasscode), std::make_unique<BytesValue>(Bytes("pass-4711")));
  model->GetCurrentSettingsRef().SetAttributeValue(Path(kJobPassword), std::make_unique<BytesValue>(Bytes("pin-2468")));
  model->GetCurrentSettingsRef().SetStringValue(Path(kLdapPassword), CXString(u"ldap-pass-1357"));
  model->GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_STANDARD).SetStringValue(Path(kCommunity),
                                                                                         CXString(u"community-0815"));
  RegistryKey key = Key();
  model->ExportDataModelState(key, CXString(kValue), kAll, kWithContexts, kInclusive);
  std::string const stored = m_fixture.StoredValueHex("StateTests", "ModelState");
  // Searching an empty text finds nothing, so without this check the searches below would pass
  // even if no value had been stored.
  ASSERT_FALSE(stored.empty());
  // Looks for the plain form in the hex text: byte secrets through Hex, text secrets through
  // Hex16. Not finding it means that form was not written.
  EXPECT_EQ(stored.find(Hex(Bytes("pass-4711"))), std::string::npos);
  EXPECT_EQ(stored.find(Hex16("community-0815")), std::string::npos);
  EXPECT_EQ(stored.find(Hex(Bytes("pin-2468"))), std::string::npos);
  EXPECT_EQ(stored.find(Hex16("ldap-pass-1357")), std::string::npos);

  auto fresh = m_fixture.MakeManager();
  // The import gets no key or password from the test, so the model must be able to open what
  // another manager sealed.
  fresh->ImportDataModelState(key, CXString(kValue), Translator::E_ACTION_REPLACE, kAll, kWithContexts, kInclusive);
  EXPECT_EQ(TextOf(fresh->GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_STANDARD), kCommunity),
            CXString(u"community-0815"));
  // A value that is missing or is not of the bytes type would read as an empty buffer here and
  // fail the comparison.
  EXPECT_EQ(BytesOf(fresh->GetCurrentSettingsRef(), kPasscode), Bytes("pass-4711"));
  EXPECT_EQ(BytesOf(fresh->GetCurrentSettingsRef(), kJobPassword), Bytes("pin-2468"));
  EXPECT_EQ(TextOf(fresh->GetCurrentSettingsRef(), kLdapPassword), CXString(u"ldap-pass-1357"));
}

}  // namespace
