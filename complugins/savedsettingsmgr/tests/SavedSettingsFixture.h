// A small fixture for the saved-settings tests: a printer of a fresh root whose installation is
// complete, a data model over empty product data that offers two-sided printing and job sheets,
// populated with one saved-settings manager, and the UI events the driver's dialogs send.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EventNotification.h"
#include "EventWithFeatureNotification.h"
#include "FeatureServices.h"
#include "ICapabilitiesIntegrator.h"
#include "IDefaultSettings.h"
#include "ListOfFeaturesRef.h"
#include "ManagerFixture.h"
#include "OptionFeatureRef.h"
#include "SavedSettingsMgr.h"
#include "Settings.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace saved_settings_fixture {

using namespace DataModelIds;

constexpr LONG kSides = 46, kOneSided = 5420, kLongEdge = 5421, kShortEdge = 5422;
constexpr LONG kPersonal = 220, kShared = 565, kSettingsMode = 797, kShareCommands = 2232;
constexpr LONG kPagesPerSheet = 215, kOneUp = 7240, kSixteenUp = 7245, kDriverPdl = 231, kPdlValue = 7360;
constexpr LONG kDefaultSettings = 7280, kFinishings = 144, kOneStaple = 6254, kUnspecifiedValue = 5001;

inline FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
inline ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }
inline FeatureIdWithContext Path(LONG feature) { return FeatureIdWithContext(F(feature)); }
inline std::string Utf8(CXString const& text) {
  return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}

/// Marks the printer's installation complete (or at another state) as the installer does.
inline void SetInstallationState(HANDLE printer, std::u16string const& state) {
  std::u16string const text = state;
  ASSERT_EQ(SetPrinterDataExW(printer, const_cast<LPWSTR>(u"PrinterDriverData"), const_cast<LPWSTR>(u"xInstallCompleted"),
                              REG_SZ, reinterpret_cast<LPBYTE>(const_cast<char16_t*>(text.c_str())),
                              static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))),
            0u);
}

/// One data model with one manager, over the printer handle given.
struct Model {
  /// `context`, when not negative, overwrites the manager's defaults context before the
  /// population, as the plug-in host's settings interface does.
  Model(HANDLE printer, std::u16string const& application, int workflowType = 1, int context = -1,
        bool ecoPreset = false)
      : device("device", trace),
        manager(std::make_unique<SavedSettingsMgr>(CXString(application.c_str()), printer, workflowType, ecoPreset)) {
    if (context >= 0) manager->SetDefaultsContext(context);
    device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kSides), F(kFinishings)}, true);
      caps.SetSupportedValues(Path(kSides), {V(kOneSided), V(kLongEdge), V(kShortEdge)}, false);
      caps.SetSupportedValues(Path(kFinishings), {V(kUnspecifiedValue), V(kOneStaple)}, false);
      // Pages per sheet and the driver's page-description language, which policy constraints name.
      caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kPagesPerSheet), F(kDriverPdl)}, true);
      caps.SetSupportedValues(Path(kPagesPerSheet), {V(kOneUp), V(kSixteenUp)}, false);
      caps.SetSupportedValues(Path(kDriverPdl), {V(kPdlValue)}, false);
      integrator.GetDefaultSettings().GetOptionFeature(F(kPagesPerSheet)).SetValue(V(kOneUp), true, false);
      integrator.GetDefaultSettings().GetOptionFeature(F(kDriverPdl)).SetValue(V(kPdlValue), true, false);
      integrator.GetDefaultSettings().GetOptionFeature(F(kSides)).SetValue(V(kOneSided), true, false);
    };
    std::vector<DataSource*> sources{&device, manager.get()};
    fixture.manager->PopulateFromSourceData(sources, true);
  }
  FeatureServices& Services() { return fixture.manager->GetFeatureServices(); }
  /// The option's value in the active default settings.
  LONG Default(LONG feature) {
    return fixture.manager->GetDefaultSettings().GetOptionFeature(F(feature)).GetValue().GetValueEnum();
  }
  LONG Option(LONG feature) { return Services().GetOptionFeature(Path(feature)).GetValue().GetValueEnum(); }
  void SetOption(LONG feature, LONG value) { Services().GetOptionFeature(Path(feature)).SetValue(V(value), true, false); }
  /// The UI's event on one of the saved-settings features, carrying a setting name.
  void Send(EventEnum event, LONG feature, CXString const* name) {
    Services().ProcessEvent(EventWithFeatureNotification(EventId(event), Path(feature), const_cast<CXString*>(name)));
  }
  void Send(EventEnum event) { Services().ProcessEvent(EventNotification(EventId(event))); }
  void Save(LONG feature, std::u16string const& name) {
    CXString const text(name.c_str());
    Send(EVENT_DRIVER_UI_ADD, feature, &text);
  }
  void Load(LONG feature, std::u16string const& name) {
    tagValueEnum value = ValueId::GetValueIdForStringValue(F(feature), CXString(name.c_str())).GetValueEnum();
    Services().ProcessEvent(EventWithFeatureNotification(EventId(EVENT_DRIVER_UI_LOAD), Path(feature), &value));
  }
  /// The names of the settings a feature offers, in value order: "a,B".
  std::string Offered(LONG feature) {
    std::vector<ValueId> values;
    fixture.manager->GetCapabilitiesIntegrator().GetSupportedValues(Path(feature), values);
    std::string text;
    for (ValueId const& value : values) {
      if (value.GetValueEnum() == kDefaultSettings) continue;
      text += (text.empty() ? "" : ",") + Utf8(manager->GetSettingName(value, static_cast<tagFeatureEnum>(feature)));
    }
    return text;
  }

  // The sources outlive the data model that observes them.
  std::vector<std::string> trace;
  TracingDataSource device;
  std::unique_ptr<SavedSettingsMgr> manager;
  ManagerFixture fixture;
};

struct SavedSettingsFixture : ::testing::Test {
  SavedSettingsFixture() {
    SetInstallationState(printer.Get(), u"yes");
    // The driver's installation makes the user's key of the maker.
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Talmo", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    if (key) RegCloseKey(key);
  }

  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer{u"Saved Printer", u"Saved Driver"};
};

}  // namespace saved_settings_fixture
