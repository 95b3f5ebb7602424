// Benchmarks of the Sorvik family's constraint set: the device interface's whole pass for a QKAA
// with a PostScript driver and the PJL job ticket, beside the same device of no family; that
// device's model populated and changed once, beside libcups' PPD cycle; the QKAT and QKAU members'
// passes; and the size conditions of those models prepared over some ninety sizes, beside a plain
// loop testing the same bounds on the same sizes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "../../constraintengine/tests/RecordingConstraintsIntegrator.h"
#include "../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "../../datamodel/datamodeldll/manager/tests/RecordingIntegrator.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkIIDefinition.h"
#include "DataModelManager.h"
#include "DeviceInterface.h"
#include "DeviceRowGuards.h"
#include "ICapabilitiesIntegrator.h"
#include "PageSize.h"
#include "PageSizeDictionary.h"
#include "PeerRatio.h"
#include "PpdCycleRatio.h"
#include "SorvikConstraints.h"
#include "SourceDataIntegratorInterfaces.h"

namespace {

using namespace DataModelIds;
using recording_integrator::RecordingConstraintsIntegrator;
using sorvikconstraints::Area;

constexpr LONG kDriverPdl = 231, kPclXl = 7360, kPostScript = 7363;

/// The device facts of a Sorvik QKAA (or of the same device of no family) with a PostScript driver
/// and the PJL comment job ticket at 0.9.
DeviceRowFacts QkaaFacts(int family) {
  DeviceRowFacts facts;
  facts.productUniqueId = CXString(u"QKAA");
  facts.family = family;
  facts.pdlBits = 0x200;
  facts.colour = true;
  facts.productInfo["ZVTK_SUPPORT"] = CXString(u"0.9");
  return facts;
}

/// A populated model with sheet sizes, the driver's language and its print qualities.
media_tests::Device SheetDevice(std::vector<LONG> sizes) {
  media_tests::Device media;
  media.sizes = std::move(sizes);
  media.extra = [](ICapabilitiesIntegrator& caps) {
    caps.AddSupportedFeatures(FeatureIdWithContext(), {media_tests::F(kDriverPdl)}, true);
    caps.SetSupportedValues(media_tests::Path({kDriverPdl}), {media_tests::V(kPclXl), media_tests::V(kPostScript)},
                            false);
  };
  return media;
}

/// The device interface's whole pass for one device into the recording integrator: its
/// definitions.
std::size_t DevicePass(SourceDataIntegratorInterfaces& model, DeviceRowFacts const& facts) {
  DeviceInterface device(u"Bench", u"", nullptr, DeviceInterface::BIDI_NONE, 0, nullptr, nullptr, u"", u"");
  device.SetConstraintRowFacts(facts);
  RecordingIntegrator recording(model);
  device.IntegrateSourceData(recording);
  benchmark::DoNotOptimize(recording.constraints.definitions.data());
  return recording.constraints.definitions.size();
}

void BM_SorvikWholePassForQkaa(benchmark::State& state) {
  media_tests::MediaModel model(SheetDevice({media_tests::kLetter, media_tests::kA4, 6435, 6437, 6439}));
  model.Populate();
  std::size_t sorvik = 0, none = 0;
  DeviceRowFacts const ours = QkaaFacts(8434), theirs = QkaaFacts(5001);
  RunWithCpuRatios(
      state, [&] { sorvik = DevicePass(model.Model(), ours); },
      std::pair{std::string("ratio_to_no_family"), [&] { none = DevicePass(model.Model(), theirs); }});
  state.counters["definitions"] = static_cast<double>(sorvik);
  state.counters["definitions_no_family"] = static_cast<double>(none);
}
BENCHMARK(BM_SorvikWholePassForQkaa)->Unit(benchmark::kMillisecond);

void BM_SorvikModelPopulationAndOneChange(benchmark::State& state) {
  PpdCyclePeer const* ppd = PpdCyclePeerOrSkip(state);
  if (!ppd) return;
  std::size_t definitions = 0;
  auto populate = [&](int family) {
    DeviceInterface device(u"Bench", u"", nullptr, DeviceInterface::BIDI_NONE, 0, nullptr, nullptr, u"", u"");
    device.SetConstraintRowFacts(QkaaFacts(family));
    media_tests::Device media = SheetDevice({media_tests::kLetter, media_tests::kA4, 6435, 6437, 6439, 6455});
    media.integrate = [&device](SourceDataIntegratorInterfaces& integrator) {
      integrator.GetDefaultSettings().GetOptionFeature(media_tests::F(kDriverPdl)).SetValue(media_tests::V(kPostScript),
                                                                                             true, false);
      device.IntegrateSourceData(integrator);
    };
    media_tests::MediaModel model(media);
    model.Populate();
    // One constrained change: the PCL XL driver's language, which the resolution and advanced
    // rows follow.
    model.Model().GetFeatures().GetOptionFeature(media_tests::F(kDriverPdl)).SetValue(media_tests::V(kPclXl), true,
                                                                                      false);
    if (family == 8434 && model.Model().GetConstraintEngineMkII())
      definitions = model.Model().GetConstraintEngineMkII()->GetDefinitions().size();
    benchmark::DoNotOptimize(&model);
  };
  RunWithCpuRatios(
      state, [&] { populate(8434); },
      // The same device of no family: everything but the Sorvik entry's pass.
      std::pair{std::string("ratio_to_population_without"), [&] { populate(5001); }},
      PpdCycleRatio(*ppd));
  state.counters["definitions"] = static_cast<double>(definitions);
}
BENCHMARK(BM_SorvikModelPopulationAndOneChange)->Unit(benchmark::kMillisecond);

/// One model's four members into the recording integrator: its definitions.
std::size_t ModelPass(SourceDataIntegratorInterfaces& model, bool qkat) {
  RecordingConstraintsIntegrator integrator;
  DeviceRowFacts facts;
  facts.productUniqueId = CXString(qkat ? u"QKAT" : u"QKAU");
  DeviceRowGuards device(nullptr, 0, &model, &model.GetCapabilitiesIntegrator(), integrator, &facts);
  for (Area area : {Area::InstallableOptions, Area::Tray, Area::OutputDestination, Area::Finishing}) {
    if (qkat)
      sorvikconstraints::AddQKATRows(integrator, device, area);
    else
      sorvikconstraints::AddQKAURows(integrator, device, area);
  }
  benchmark::DoNotOptimize(integrator.definitions.data());
  return integrator.definitions.size();
}

void BM_QkatAndQkauPasses(benchmark::State& state) {
  media_tests::MediaModel model(SheetDevice({media_tests::kLetter, media_tests::kA4}));
  model.Populate();
  std::size_t qkat = 0, qkau = 0;
  RunWithCpuRatios(
      state, [&] { qkat = ModelPass(model.Model(), true); },
      std::pair{std::string("qkat_to_qkau"), [&] { qkau = ModelPass(model.Model(), false); }});
  state.counters["definitions_qkat"] = static_cast<double>(qkat);
  state.counters["definitions_qkau"] = static_cast<double>(qkau);
}
BENCHMARK(BM_QkatAndQkauPasses)->Unit(benchmark::kMicrosecond);

/// The size ranges of QKAT's and QKAU's size rows, in millimetres: process, then across.
struct Range {
  double minP, maxP, minX, maxX;
};
constexpr Range kModelRanges[] = {
    {182, 432, 139.7, 297},   {182, 215.9, 257, 297},   {182, 355.6, 182, 297},   {148, 488, 100, 330},
    {182, 488, 139.7, 330.2}, {182, 488, 139.7, 330.2}, {182, 432, 203, 297},     {182, 432, 203, 297},
    {182, 432, 139.7, 297},   {182, 482.6, 139.7, 320}, {98.4, 482.6, 89, 320},   {139.7, 482.6, 128, 320},
    {182, 432, 210, 297},     {279.4, 432, 210, 297},   {279.4, 457.2, 210, 304.8}, {182, 432, 203, 297}};

/// Whether a side meets a range, a bound counting when both round to the same millimetre.
bool Meets(double side, double lo, double hi) {
  auto same = [](double a, double b) { return std::lround(a) == std::lround(b); };
  return (side > lo || same(side, lo)) && (side < hi || same(side, hi));
}

// The conditions on the effective media size of QKAT and QKAU, prepared anew over the device's
// standard and envelope sizes (each condition's set filled from the media handler) when the sizes the option
// offers change, beside a loop over the same sizes' dimensions and the same bounds.
void BM_QkatAndQkauSizeConditionsOverNinetySizes(benchmark::State& state) {
  std::vector<LONG> sizes;
  std::vector<std::pair<double, double>> dimensions;
  {
    media_tests::MediaModel probe(media_tests::Device{});
    PageSizeDictionary const& dictionary = probe.Application().GetPageSizeDictionary();
    for (PageSizeTypeEnum type : {PSTE_STANDARD, PSTE_ENVELOPE})
      for (PageSizeDictionaryEntry const* entry : dictionary.GetPageSizeEntryRefs(type))
        if (sizes.size() < 90) sizes.push_back(entry->GetValueId().GetValueEnum());
  }
  media_tests::Device media = SheetDevice(sizes);
  media.integrate = [](SourceDataIntegratorInterfaces& integrator) {
    RecordingConstraintsIntegrator unused;
    DeviceRowFacts facts;
    DeviceRowGuards device(nullptr, 0, &integrator, &integrator.GetCapabilitiesIntegrator(),
                           integrator.GetConstraintsIntegrator(), &facts);
    for (Area area : {Area::Tray, Area::OutputDestination, Area::Finishing}) {
      sorvikconstraints::AddQKATRows(integrator.GetConstraintsIntegrator(), device, area);
      sorvikconstraints::AddQKAURows(integrator.GetConstraintsIntegrator(), device, area);
    }
  };
  media_tests::MediaModel model(media);
  model.Populate();
  for (LONG size : sizes) {
    PageSize const page = model.Media().GetPageSize(media_tests::V(size));
    dimensions.emplace_back(page.GetWidth().GetDoubleValue(Dimension::MMs), page.GetLength().GetDoubleValue(Dimension::MMs));
  }
  std::vector<ValueId> offered;
  for (LONG size : sizes) offered.push_back(media_tests::V(size));
  FeatureIdWithContext const option =
      media_tests::Path({media_tests::kEffectiveCol, media_tests::kMediaCol, media_tests::kSizeOption});
  ICapabilitiesIntegrator& caps = model.Model().GetCapabilitiesIntegrator();
  std::size_t fits = 0;
  RunWithCpuRatios(
      state, [&] { caps.SetSupportedValues(option, offered, false); },
      std::pair{std::string("ratio_to_plain_loop"), [&] {
                  for (Range const& r : kModelRanges)
                    for (auto const& [w, l] : dimensions)
                      fits += (Meets(w, r.minP, r.maxP) && Meets(l, r.minX, r.maxX)) ||
                              (Meets(w, r.minX, r.maxX) && Meets(l, r.minP, r.maxP));
                  benchmark::DoNotOptimize(fits);
                }});
  state.counters["sizes"] = static_cast<double>(sizes.size());
  state.counters["ranges"] = static_cast<double>(std::size(kModelRanges));
}
BENCHMARK(BM_QkatAndQkauSizeConditionsOverNinetySizes)->Unit(benchmark::kMicrosecond);

}  // namespace
