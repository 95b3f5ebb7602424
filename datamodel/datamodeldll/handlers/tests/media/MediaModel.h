// A data model over the real application feature services for the media handler's tests: the
// device's size ranges and supported sizes in the job's, the effective and the application's
// media collection, and the scaling features.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../manager/tests/ManagerFixture.h"
#include "ApplicationFeatureServices.h"
#include "DimensionFeatureRef.h"
#include "DisableSettingsNotifications.h"
#include "Settings.h"
#include "FeatureRef.h"
#include "ICapabilitiesIntegrator.h"
#include "MediaHandler.h"
#include "Number.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TempRoot.h"

namespace media_tests {

using namespace DataModelIds;

// Assembles a working data model manager around one scripted device, so that tests can call the
// media handler against real settings. The constructor only connects the parts and stores a
// callback; the device's capabilities reach the manager when Populate runs, so that call comes
// before any work with the settings. The small helpers turn plain numbers into feature ids, value
// ids and paths, which the callback and the tests share. Tests then write through the manager and
// call the handler it owns.
constexpr LONG kMediaSize = 164, kSizeOption = 168, kX = 172, kY = 173, kMediaCol = 210, kWidth = 434,
               kLength = 435, kEffectiveCol = 477, kApplicationCol = 478, kHonor = 751, kFitToPage = 219,
               kScale = 160, kMediaType = 175;
constexpr LONG kLetter = 6430, kA4 = 6436, kMixed = 6732, kUnspecified = 5001;

// The cast is unchecked: a mistyped number still compiles and simply addresses another feature.
inline FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
inline ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }
inline Dimension In(double inches) { return Dimension(Number(inches), Dimension::Inches); }
// Needs at least one feature, because the first element is read before the loop. Path({210, 168})
// starts at 210 and pushes 168 below it. The root is written as FeatureIdWithContext() instead.
inline FeatureIdWithContext Path(std::initializer_list<LONG> features) {
  auto it = features.begin();
  FeatureIdWithContext path(F(*it));
  for (++it; it != features.end(); ++it) path.PushFeature(F(*it));
  return path;
}
inline double Inches(Dimension const& d) { return d.GetDoubleValue(Dimension::Inches); }

// The device's size ranges and supported sizes.
struct Device {
  // In inches, and applied to the sides of the job's media size only. The defaults leave room for
  // both default sizes: Letter is 8.5 by 11.
  double xmin = 3, xmax = 12, ymin = 5, ymax = 18;
  std::vector<LONG> sizes{kLetter, kA4};
  /// Further capabilities of the device, when given.
  std::function<void(ICapabilitiesIntegrator&)> extra;
  /// Called last while the device integrates, with the data model's integrator interfaces.
  std::function<void(SourceDataIntegratorInterfaces&)> integrate;
};

class MediaModel {
 public:
  // Without the application the manager gets a null pointer, but the services object still exists,
  // so Application() stays valid and merely has no link to the manager.
  explicit MediaModel(Device const& device, bool withApplication = true)
      : m_loader(m_product),
        m_application(&m_loader, false),
        m_manager(DM_MODE_DOC_AND_DEVICE, CXString(u""), m_loader, withApplication ? &m_application : nullptr, false,
                  false),
        m_source("device", m_trace) {
    // The device is captured by value because the callback runs later, in Populate, when a
    // temporary passed to the constructor, such as a default argument, is already gone.
    m_source.integrate = [device, this](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeatures(FeatureIdWithContext(),
                                {F(kMediaCol), F(kWidth), F(kLength), F(kEffectiveCol), F(kApplicationCol), F(kHonor)},
                                true);
      for (LONG collection : {kEffectiveCol, kApplicationCol})
        caps.AddSupportedFeatures(Path({collection}), {F(kMediaCol)}, true);
      // The same sizes are offered in all three collections, so a size can be carried from one to
      // another without becoming unsupported.
      for (FeatureIdWithContext const& col : {Path({kMediaCol}), Path({kEffectiveCol, kMediaCol}),
                                               Path({kApplicationCol, kMediaCol})}) {
        caps.AddSupportedFeatures(col, {F(kMediaSize), F(kSizeOption)}, true);
        std::vector<ValueId> sizes;
        for (LONG size : device.sizes) sizes.push_back(V(size));
        // PushFeature changes the path it is called on, so the option path is built on a copy and
        // the collection's own path stays as it was.
        FeatureIdWithContext option(col);
        caps.SetSupportedValues(option.PushFeature(F(kSizeOption)), sizes, false);
      }
      // Only the job's collection gets the two sides; the effective and the application's
      // collection have the size collection without them.
      caps.AddSupportedFeatures(Path({kMediaCol, kMediaSize}), {F(kX), F(kY)}, true);
      caps.SetDimensionRange(Path({kMediaCol, kMediaSize, kX}), In(device.xmin), In(device.xmax));
      caps.SetDimensionRange(Path({kMediaCol, kMediaSize, kY}), In(device.ymin), In(device.ymax));
      // The custom sides accept far more than the device's own ranges. A width of 20 inches can be
      // stored here although the default xmax is 12, which lets a test set a custom size the
      // device cannot take.
      caps.SetDimensionRange(Path({kWidth}), In(0.5), In(100));
      caps.SetDimensionRange(Path({kLength}), In(0.5), In(100));
      caps.SetSupportedValues(Path({kHonor}), {V(9685), V(9686)}, false);
      caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kFitToPage), F(kScale)}, true);
      caps.SetSupportedValues(Path({kFitToPage}), {V(7260), V(7261), V(7262)}, false);
      caps.SetIntegerRange(Path({kScale}), -1000, 1000);
      caps.AddSupportedFeatures(Path({kMediaCol}), {F(kMediaType)}, true);
      caps.SetSupportedValues(Path({kMediaCol, kMediaType}), {V(6801), V(6806)}, false);
      // Both hooks run after the standard capabilities are in place, so they can build on them. An
      // empty std::function would throw when called, hence the checks.
      if (device.extra) device.extra(caps);
      if (device.integrate) device.integrate(integrator);
    };
  }

  // Hands the device to the manager, which runs the callback stored by the constructor.
  void Populate() {
    std::vector<DataSource*> sources{&m_source};
    m_manager.PopulateFromSourceData(sources, true);
  }

  DataModelManager& Model() { return m_manager; }
  std::filesystem::path const& RootPath() const { return m_root.Path(); }
  /// While it lives, writes to the current settings reach no observer: the state a test sets up
  /// for a member it calls itself.
  std::unique_ptr<DisableSettingsNotifications> Quiet() {
    // The caller has to keep the returned pointer in a variable: if it is dropped, the guard is
    // destroyed at once and the next write is notified as usual.
    return std::make_unique<DisableSettingsNotifications>(m_manager.GetCurrentSettingsRef());
  }
  MediaHandler& Media() { return m_manager.GetMediaHandler(); }
  ApplicationFeatureServices& Application() { return m_application; }
  // These are two separate writes, width first, so an observer of the width still finds the old
  // length.
  void SetCustomSize(double width, double length) {
    m_manager.GetDimensionFeature(Path({kWidth})).SetValue(In(width));
    m_manager.GetDimensionFeature(Path({kLength})).SetValue(In(length));
  }
  // The result flag is dropped, so the returned inches do not tell whether the side was specified.
  double CustomSide(LONG feature) {
    Dimension value;
    m_manager.GetDimensionFeature(Path({feature})).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return Inches(value);
  }

 private:
  // The order matters: members are built from the top down and destroyed in reverse. The loader
  // takes the product, the application the loader, the manager both of them, and the source the
  // trace, so each must stand below what it is given.
  tlm::testing::TempRoot m_root;
  ProductData m_product;
  ProductStringLoader m_loader;
  ApplicationFeatureServices m_application;
  DataModelManager m_manager;
  std::vector<std::string> m_trace;
  TracingDataSource m_source;
};

}  // namespace media_tests
