// A populated data model for the status helpers' tests: the device's connection, alert, colorant,
// tray and saved-job features over the real application feature services, and readers of what a
// status update wrote.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "ApplicationFeatureServices.h"
#include "DimensionFeatureRef.h"
#include "EventNotification.h"
#include "FeatureServices.h"
#include "ICapabilitiesIntegrator.h"
#include "IObserver.h"
#include "IntegerFeatureRef.h"
#include "ListOfFeaturesRef.h"
#include "ListOfValuesRef.h"
#include "Number.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"
#include "tlmwin/unicode.h"

namespace status_tests {

using namespace DataModelIds;

// Builds a data model in memory that a test can fill through a status helper and then read back as
// plain numbers and strings. The constructor stores a function that declares which features and
// values the device offers, and Populate hands that source to the manager together with the helper
// under test. From then on the helper and Read work on the same manager, so Read shows what an
// update left there. Populate must come first, because it loads the sources and starts the
// counting of completed updates. The constants are the raw feature numbers used to build paths.
constexpr LONG kMediaSize = 164, kSizeOption = 168, kX = 172, kY = 173, kMediaColor = 174, kMediaType = 175,
               kMediaWeight = 179, kTraysCol = 192, kTrayLevel = 195, kTrayStatus = 196, kMediaCol = 210,
               kSavedJobDisk = 274, kConnection = 421, kEffectiveCol = 477, kTrayName = 710, kAlertsCol = 879,
               kAlertText = 882, kAlertSeverity = 883, kAlertUri = 884, kColorantsCol = 887, kColorant = 889,
               kColorantLevel = 891;
constexpr LONG kConnected = 8202, kDisconnected = 8203;

// The casts let tests write features and values as plain numbers; nothing checks that a number
// belongs to the enumeration.
inline FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
inline ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }
// Builds a path from the outermost feature inwards: Path({192, 210, 174}) starts at the tray
// collection, then pushes its media collection and that collection's colour. The list must hold at
// least one feature, since the first is read without a check.
inline FeatureIdWithContext Path(std::initializer_list<LONG> features) {
  auto it = features.begin();
  FeatureIdWithContext path(F(*it));
  for (++it; it != features.end(); ++it) path.PushFeature(F(*it));
  return path;
}
// The length is passed along, so the view does not depend on finding a terminator.
inline std::string Utf8(CXString const& s) { return tlm::platform::Utf16ToUtf8(std::u16string_view(s, s.GetLength())); }

/// Counts the events of one kind that the model delivers.
class EventCounter : public IObserver {
 public:
  // Counts whatever arrives without looking at it; the registration in Populate is what narrows it
  // to one event.
  void ProcessNotification(INotification const&, unsigned int) override { ++count; }
  int count = 0;
};

/// What the model holds of the status, read back.
struct Written {
  LONG connection = 0;
  std::vector<std::string> alerts;                         // "severity text uri"
  std::vector<std::pair<LONG, int>> colorants;             // colorant, level
  // x and y are in thousandths of a millimetre, so a width of 210 mm appears as 210000.
  std::vector<std::vector<long long>> trays;               // name, status, level, colour, type, x, y, weight, size
  LONG savedJobDisk = 0;
};

class StatusModel {
 public:
  /// `trayNames` are the tray values the device's capabilities offer; `mediaTypes` those of the
  /// trays' media.
  explicit StatusModel(std::vector<LONG> trayNames = {7153, 7154, 7155, 7156, 7157, 7158, 7159, 7160, 7161, 7151,
                                                      9480, 9481},
                       std::vector<LONG> mediaTypes = {6800, 6801, 6806})
      : m_loader(m_product), m_application(&m_loader, false),
        m_manager(DM_MODE_DOC_AND_DEVICE, CXString(u""), m_loader, &m_application, false, false),
        m_source("device", m_trace) {
    // Nothing is declared while the model is being constructed; this function does it once it is
    // called with an integrator. It captures both lists by copy because the constructor's
    // parameters are gone by then.
    m_source.integrate = [trayNames, mediaTypes](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      // The empty path means the top level of the model. The collections named here get their
      // members further down, parents before children.
      caps.AddSupportedFeatures(FeatureIdWithContext(),
                                {F(kConnection), F(kAlertsCol), F(kColorantsCol), F(kTraysCol), F(kSavedJobDisk)}, true);
      caps.SetSupportedValues(Path({kConnection}), {V(kConnected), V(kDisconnected)}, false);
      caps.SetSupportedValues(Path({kSavedJobDisk}), {V(8320), V(8321), V(8322), V(5001)}, false);
      caps.AddSupportedFeatures(Path({kAlertsCol}), {F(kAlertSeverity), F(kAlertText), F(kAlertUri)}, true);
      caps.SetSupportedValues(Path({kAlertsCol, kAlertSeverity}), {V(9940), V(9941), V(9942)}, false);
      caps.AddSupportedFeatures(Path({kColorantsCol}), {F(kColorant), F(kColorantLevel)}, true);
      caps.SetSupportedValues(Path({kColorantsCol, kColorant}), {V(9960), V(9966), V(9968), V(9975)}, false);
      // The range starts below zero, so a negative level such as -3 is within what the device
      // declares; tray levels likewise reach down to -5.
      caps.SetIntegerRange(Path({kColorantsCol, kColorantLevel}), -3, 5001);
      caps.AddSupportedFeatures(Path({kTraysCol}), {F(kTrayName), F(kTrayStatus), F(kTrayLevel), F(kMediaCol),
                                                    F(kEffectiveCol)},
                                true);
      // The names come from the constructor's argument, so a test can narrow the device: {7153,
      // 7154} gives one that offers just two trays.
      std::vector<ValueId> names;
      for (LONG name : trayNames) names.push_back(V(name));
      caps.SetSupportedValues(Path({kTraysCol, kTrayName}), names, false);
      caps.SetSupportedValues(Path({kTraysCol, kTrayStatus}), {V(7561), V(7564), V(7567), V(7569)}, false);
      caps.SetIntegerRange(Path({kTraysCol, kTrayLevel}), -5, 100);
      caps.AddSupportedFeatures(Path({kTraysCol, kMediaCol}), {F(kMediaColor), F(kMediaType), F(kMediaSize),
                                                               F(kMediaWeight)},
                                true);
      caps.SetSupportedValues(Path({kTraysCol, kMediaCol, kMediaColor}), {V(6751), V(6753), V(6754)}, false);
      std::vector<ValueId> types;
      for (LONG type : mediaTypes) types.push_back(V(type));
      caps.SetSupportedValues(Path({kTraysCol, kMediaCol, kMediaType}), types, false);
      caps.AddSupportedFeatures(Path({kTraysCol, kMediaCol, kMediaSize}), {F(kX), F(kY)}, true);
      caps.AddSupportedFeatures(Path({kTraysCol, kEffectiveCol}), {F(kSizeOption)}, true);
    };
  }

  /// Populates the model with the device's source and the status helper as a second source.
  void Populate(DataSource& status) { Populate(std::vector<DataSource*>{&status}); }
  /// Populates the model with the device's source and then `more` (a device interface, say).
  void Populate(std::vector<DataSource*> const& more) {
    // The device's source goes first and the caller's follow in their given order. The list holds
    // plain pointers, so the caller still owns its sources.
    std::vector<DataSource*> sources{&m_source};
    sources.insert(sources.end(), more.begin(), more.end());
    m_manager.PopulateFromSourceData(sources, true);
    // Registered only after populating, so completion events raised during the load are not
    // counted and Completions starts from zero.
    m_manager.RegisterObserver(m_completions, EventId(EVENT_DEVICE_DATA_MODEL_UPDATE_COMPLETE), 26022);
  }

  DataModelManager& Model() { return m_manager; }
  int Completions() const { return m_completions.count; }

  // Takes a fresh snapshot on each call; a result returned earlier does not change with later
  // updates.
  Written Read() {
    Written w;
    w.connection = m_manager.GetOptionFeature(Path({kConnection})).GetValue().GetValueEnum();
    ListOfValuesRef alerts = m_manager.GetListOfValues(Path({kAlertsCol}));
    for (std::uint32_t i = 0; i < alerts.GetNumItems(); ++i) {
      ListOfFeaturesRef item = alerts.GetListOfFeatures(i);
      // Declared inside the loop so that one alert's text cannot carry over to the next. An alert
      // with an empty address still gets the separator, as in "9941 Paper jam " with its trailing
      // space.
      CXString text, uri;
      item.GetStringFeature(F(kAlertText)).GetValue(text, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      item.GetStringFeature(F(kAlertUri)).GetValue(uri, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      w.alerts.push_back(std::to_string(item.GetOptionFeature(F(kAlertSeverity)).GetValue().GetValueEnum()) + " " +
                         Utf8(text) + " " + Utf8(uri));
    }
    ListOfValuesRef colorants = m_manager.GetListOfValues(Path({kColorantsCol}));
    for (std::uint32_t i = 0; i < colorants.GetNumItems(); ++i) {
      ListOfFeaturesRef item = colorants.GetListOfFeatures(i);
      // Starts at 0 for each colorant, so a level from the previous one cannot show up here.
      int level = 0;
      item.GetIntegerFeature(F(kColorantLevel)).GetValue(level, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      w.colorants.emplace_back(item.GetOptionFeature(F(kColorant)).GetValue().GetValueEnum(), level);
    }
    ListOfValuesRef trays = m_manager.GetListOfValues(Path({kTraysCol}));
    for (std::uint32_t i = 0; i < trays.GetNumItems(); ++i) {
      ListOfFeaturesRef item = trays.GetListOfFeatures(i);
      // Colour, type, weight and size sit one collection below the tray, and x and y one further
      // down, inside the size.
      ListOfFeaturesRef media = item.GetListOfFeatures(F(kMediaCol));
      int level = 0, weight = 0;
      item.GetIntegerFeature(F(kTrayLevel)).GetValue(level, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      media.GetIntegerFeature(F(kMediaWeight)).GetValue(weight, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      Dimension x, y;
      media.GetListOfFeatures(F(kMediaSize)).GetDimensionFeature(F(kX)).GetValue(x, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      media.GetListOfFeatures(F(kMediaSize)).GetDimensionFeature(F(kY)).GetValue(y, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      // The order must match the one given at Written, since tests compare by position. Rounding
      // to whole thousandths makes sizes comparable exactly: 215.9 mm gives 215900 even if the
      // conversion yields 215899.9999.
      w.trays.push_back(std::vector<long long>{item.GetOptionFeature(F(kTrayName)).GetValue().GetValueEnum(),
                         item.GetOptionFeature(F(kTrayStatus)).GetValue().GetValueEnum(), level,
                         media.GetOptionFeature(F(kMediaColor)).GetValue().GetValueEnum(),
                         media.GetOptionFeature(F(kMediaType)).GetValue().GetValueEnum(),
                         std::llround(x.GetDoubleValue(Dimension::ThousandthsOfMMs)),
                         std::llround(y.GetDoubleValue(Dimension::ThousandthsOfMMs)), weight,
                         item.GetListOfFeatures(F(kEffectiveCol)).GetOptionFeature(F(kSizeOption)).GetValue().GetValueEnum()});
    }
    w.savedJobDisk = m_manager.GetOptionFeature(Path({kSavedJobDisk})).GetValue().GetValueEnum();
    return w;
  }

 private:
  // Declaration order matters, because members are constructed in it: the loader takes the
  // product, the application services take the loader, the manager takes both of those, and the
  // source takes the trace.
  ProductData m_product;
  ProductStringLoader m_loader;
  ApplicationFeatureServices m_application;
  DataModelManager m_manager;
  std::vector<std::string> m_trace;
  TracingDataSource m_source;
  EventCounter m_completions;
};

}  // namespace status_tests
