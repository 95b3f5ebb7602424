// Benchmarks of the Olvarin family's constraint set: its whole pass (the family's own sets, without
// the envelope, colour and job-ticket sets of other subsystems) for QKBG and QKAX into a keeping
// integrator, with the ratios of time and allocations; the finishing set alone for QKBD (media and
// sides over the job and its exception pages) and QKBG; one change of the effective size cycling
// through every offered size, in a model with the finishing set beside one without it; and the 78
// tray rows by the row interpreter beside the same rows as straight-line blocks generated once
// (equal definitions, time, allocations and code bytes).
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "AllocationCounters.h"
#include "Condition.h"
#include "ConditionOptions.h"
#include "ConstrainableFeature.h"
#include "ConstraintDefinitionText.h"
#include "ConstraintMkIIOptions.h"
#include "ConstraintRows.h"
#include "ContextSet.h"
#include "Dimension.h"
#include "KeepingIntegrator.h"
#include "MediaSizeRangeCondition.h"
#include "MediaSizeTypeCondition.h"
#include "Number.h"
#include "ValSet.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkIIDefinition.h"
#include "DeviceRowGuards.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "IConstraintsIntegratorMkII.h"
#include "ListOfFeaturesRef.h"
#include "OlvarinConstraints.h"
#include "OptionFeatureRef.h"
#include "PeerRatio.h"
#include "SourceDataIntegratorInterfaces.h"
#include "ValueId.h"

namespace {

using namespace DataModelIds;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

using tlm::bench::KeepingIntegrator;

/// The models' tray sets, each its group of rows.
class TrayCalls : public olvarinconstraints::OlvarinTrayCalls {
 public:
  TrayCalls(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& device)
      : m_integrator(integrator), m_device(device) {}
  void AddQKBD() override { olvarinconstraints::AddModelTrayRows(m_integrator, m_device, 'D'); }
  void AddZ113() override { olvarinconstraints::AddModelTrayRows(m_integrator, m_device, 'Z'); }
  void AddQKBG() override { olvarinconstraints::AddModelTrayRows(m_integrator, m_device, 'G'); }
  void AddQKBF() override { olvarinconstraints::AddModelTrayRows(m_integrator, m_device, 'F'); }
  void AddQKAX() override { olvarinconstraints::AddModelTrayRows(m_integrator, m_device, 'X'); }
  void AddQKAY() override { olvarinconstraints::AddModelTrayRows(m_integrator, m_device, 'Y'); }

 private:
  IConstraintsIntegratorMkII& m_integrator;
  constraintrows::GuardEnv& m_device;
};

/// The family's own sub-sets as the device interface calls them; the sets of other subsystems
/// add nothing here, and both capability questions answer supported.
class SetCalls : public olvarinconstraints::OlvarinSetCalls {
 public:
  SetCalls(IConstraintsIntegratorMkII& integrator, olvarinconstraints::MemberGuards& device)
      : m_integrator(integrator), m_device(device) {}
  bool IsSupportedAtJobLevel(tagFeatureEnum) override { return true; }
  void AddInstallableOpt() override { olvarinconstraints::AddInstallableOptRows(m_integrator, m_device); }
  void AddOutputDestination() override { olvarinconstraints::AddOutputDestinationRows(m_integrator, m_device); }
  void AddTray() override {
    TrayCalls calls(m_integrator, m_device);
    olvarinconstraints::AddOlvarinTrayRows(m_integrator, m_device, calls);
  }
  void AddBypassTrayFeedEdge() override { olvarinconstraints::AddOlvarinBypassRows(m_integrator, m_device); }
  void AddFinishing() override { olvarinconstraints::AddFinishingRows(m_integrator, m_device); }
  void AddEnvelopeSizeTypeBidirectional() override {}
  void AddNewColorUI() override {}
  void AddJobTicket() override { olvarinconstraints::AddJobTicketRows(m_integrator, m_device); }

 private:
  IConstraintsIntegratorMkII& m_integrator;
  olvarinconstraints::MemberGuards& m_device;
};

/// A device of product id `id` over the model's integrator interfaces (the size rows take its
/// media handler).
struct Device {
  Device(SourceDataIntegratorInterfaces& integrator, IConstraintsIntegratorMkII& constraints, char16_t const* id)
      : facts(Facts(id)),
        rows(nullptr, 0, &integrator, &integrator.GetCapabilitiesIntegrator(), constraints, &facts),
        guards(rows, CXString(id)) {}
  static DeviceRowFacts Facts(char16_t const* id) {
    DeviceRowFacts facts;
    facts.productUniqueId = CXString(id);
    facts.pdlBits = 0x40;
    return facts;
  }
  DeviceRowFacts facts;
  DeviceRowGuards rows;
  olvarinconstraints::MemberGuards guards;
};

/// The whole Olvarin pass of `id` into `constraints`.
void Pass(SourceDataIntegratorInterfaces& integrator, IConstraintsIntegratorMkII& constraints, char16_t const* id) {
  Device device(integrator, constraints, id);
  SetCalls calls(constraints, device.guards);
  olvarinconstraints::AddOlvarinConstraintRows(constraints, device.guards, calls);
}

/// The finishing set of `id` alone into `constraints`.
void Finishing(SourceDataIntegratorInterfaces& integrator, IConstraintsIntegratorMkII& constraints, char16_t const* id) {
  Device device(integrator, constraints, id);
  olvarinconstraints::AddFinishingRows(constraints, device.guards);
}

/// Runs `body` while a model with the media handler's features and services populates.
void RunInIntegration(std::function<void(SourceDataIntegratorInterfaces&)> const& body) {
  media_tests::Device device;
  device.integrate = body;
  media_tests::MediaModel model(device);
  model.Populate();
}

using Step = void (*)(SourceDataIntegratorInterfaces&, IConstraintsIntegratorMkII&, char16_t const*);

/// `step` for `ours` beside `step` for `peer`: the time ratio, the allocation ratio and the
/// definitions of each.
void Compare(benchmark::State& state, Step step, char16_t const* ours, char16_t const* peer, std::string const& ratio) {
  std::size_t oursAllocations = 0, peerAllocations = 0, oursDefinitions = 0, peerDefinitions = 0;
  RunInIntegration([&](SourceDataIntegratorInterfaces& integrator) {
    RunWithCpuRatios(
        state,
        [&] {
          KeepingIntegrator constraints;
          std::size_t const before = BenchAllocations();
          step(integrator, constraints, ours);
          oursAllocations += BenchAllocations() - before;
          oursDefinitions = constraints.definitions.size();
          benchmark::DoNotOptimize(constraints.definitions.data());
        },
        std::pair{ratio, [&] {
                    KeepingIntegrator constraints;
                    std::size_t const before = BenchAllocations();
                    step(integrator, constraints, peer);
                    peerAllocations += BenchAllocations() - before;
                    peerDefinitions = constraints.definitions.size();
                    benchmark::DoNotOptimize(constraints.definitions.data());
                  }});
  });
  state.counters["definitions"] = static_cast<double>(oursDefinitions);
  state.counters["peer_definitions"] = static_cast<double>(peerDefinitions);
  state.counters["allocation_ratio"] =
      peerAllocations ? static_cast<double>(oursAllocations) / static_cast<double>(peerAllocations) : 0.0;
  state.counters["allocations_per_definition"] =
      oursDefinitions && state.iterations()
          ? static_cast<double>(oursAllocations) / static_cast<double>(oursDefinitions * state.iterations())
          : 0.0;
}

void BM_OlvarinPassQkbgAgainstQkax(benchmark::State& state) { Compare(state, Pass, u"QKBG", u"QKAX", "ratio_to_qkax"); }
BENCHMARK(BM_OlvarinPassQkbgAgainstQkax);

void BM_OlvarinFinishingQkbdAgainstQkbg(benchmark::State& state) {
  Compare(state, Finishing, u"QKBD", u"QKBG", "ratio_to_qkbg");
}
BENCHMARK(BM_OlvarinFinishingQkbdAgainstQkbg);

// The sizes the device offers, cycled through by the change: sheets in and out of the two-sided
// ranges, and an envelope.
constexpr LONG kSizes[] = {6430, 6436, 6435, 6439, 6452, 6454, 6459, 6441, 6431, 6432};
constexpr LONG kSizeOption = 168, kMediaCol = 210, kEffectiveCol = 477, kSides = 46;

/// A QKBD model offering the sizes and the sides, populated with the finishing set or without it.
class SizeModel {
 public:
  explicit SizeModel(bool withRows) {
    media_tests::Device device;
    device.sizes.assign(std::begin(kSizes), std::end(kSizes));
    device.integrate = [withRows](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeature(FeatureIdWithContext(), F(kSides), true);
      caps.SetSupportedValues(FeatureIdWithContext(F(kSides)), {V(5420), V(5421)}, false);
      integrator.GetDefaultSettings().GetOptionFeature(F(kSides)).SetValue(V(5421), true, false);
      if (withRows) Finishing(integrator, integrator.GetConstraintsIntegrator(), u"QKBD");
    };
    m_model = std::make_unique<media_tests::MediaModel>(device);
    m_model->Populate();
  }
  /// Sets the effective size to each offered size in turn.
  void Cycle() {
    for (LONG size : kSizes)
      m_model->Model().GetOptionFeature(media_tests::Path({kEffectiveCol, kMediaCol, kSizeOption})).SetValue(V(size), true, false);
  }
  std::size_t Definitions() {
    ConstraintEngineMkII* engine = m_model->Model().GetConstraintEngineMkII();
    return engine ? engine->GetDefinitions().size() : 0;
  }

 private:
  std::unique_ptr<media_tests::MediaModel> m_model;
};

void BM_OlvarinSizeChangeWithTheFinishingRowsAgainstWithout(benchmark::State& state) {
  SizeModel with(true), without(false);
  RunWithCpuRatios(
      state, [&] { with.Cycle(); }, std::pair{std::string("ratio_to_without_rows"), [&] { without.Cycle(); }});
  state.counters["definitions"] = static_cast<double>(with.Definitions());
  state.counters["sizes_per_cycle"] = static_cast<double>(std::size(kSizes));
}
BENCHMARK(BM_OlvarinSizeChangeWithTheFinishingRowsAgainstWithout)->Unit(benchmark::kMillisecond);

// ---- The tray rows: interpreter against straight-line blocks ----------------------------------

ConstrainableFeature Job(LONG feature) { return ConstrainableFeature(static_cast<tagFeatureEnum>(feature)); }
ConstrainableFeature Path(std::initializer_list<LONG> steps) {
  auto step = steps.begin();
  FeatureIdWithContext path(F(*step));
  for (++step; step != steps.end(); ++step) path.PushSetting(F(*step));
  return ConstrainableFeature(path);
}
ConstrainableFeature InSet(LONG feature, ContextSet const& contexts, tagSetIncludeOrExcludeEnum include) {
  return ConstrainableFeature(F(feature), contexts, include);
}
ValSet Set(std::initializer_list<LONG> values) {
  ValSet set;
  for (LONG value : values) set.Add(V(value));
  return set;
}
void Hand(IConstraintsIntegratorMkII& integrator, Condition const& trigger, Condition const& target,
          ConstraintMkIIOptions const& options) {
  integrator.AddConstraintDefinition(
      SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(trigger, target, options)));
}

__attribute__((noinline)) void StraightLineTrayRows(IConstraintsIntegratorMkII& integrator, MediaHandler& media) {
  ConditionOptions const none;
  ConditionOptions const notUnspecified(static_cast<ConditionOptions::TreatmentOfUnspecifiedEnum>(1));
  auto V = [](LONG value) { return static_cast<tagValueEnum>(value); };
#include "OlvarinTrayRowsStraightLine.inc"
}

/// The tray rows of the row file: the family's T and B groups and the models' groups.
std::vector<constraintrows::RowRecord> TrayRows() {
  std::vector<constraintrows::RowRecord> rows;
  for (constraintrows::RowRecord const& row : constraintrows::RowSet("olvarin"))
    if (std::strchr("TBDZGFXY", row.label[0])) rows.push_back(row);
  return rows;
}

/// The size in bytes of the code of the function at `address`, from the symbol table of the file
/// it was loaded from; 0 when the file has no symbol for it.
std::size_t CodeBytes(void const* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return 0;
  std::ifstream file(info.dli_fname, std::ios::binary);
  std::vector<char> const image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (image.size() < sizeof(Elf64_Ehdr)) return 0;
  auto const* header = reinterpret_cast<Elf64_Ehdr const*>(image.data());
  auto const offset = static_cast<Elf64_Addr>(static_cast<char const*>(address) - static_cast<char const*>(info.dli_fbase));
  for (int i = 0; i < header->e_shnum; ++i) {
    auto const* section = reinterpret_cast<Elf64_Shdr const*>(image.data() + header->e_shoff + i * header->e_shentsize);
    if (section->sh_type != SHT_SYMTAB) continue;
    auto const* symbols = reinterpret_cast<Elf64_Sym const*>(image.data() + section->sh_offset);
    for (std::size_t j = 0; j < section->sh_size / sizeof(Elf64_Sym); ++j)
      if (ELF64_ST_TYPE(symbols[j].st_info) == STT_FUNC && symbols[j].st_value == offset) return symbols[j].st_size;
  }
  return 0;
}

/// Every guard's answer is beside the point: the rows are built with their guards set aside.
class TrayDevice : public constraintrows::GuardEnv {
 public:
  explicit TrayDevice(MediaHandler& media) : m_media(media) {}
  CXString GetProductUniqueId() override { return CXString(u"QKBD"); }
  CXString GetModelName() override { return CXString(); }
  std::uint64_t GetPdlBits() override { return 0; }
  bool IsColorDevice() override { return false; }
  bool IsMkIIEngineInUse() override { return true; }
  bool IsFeatureSupported(tagFeatureEnum) override { return true; }
  MediaHandler& GetMediaHandler() override { return m_media; }

 private:
  MediaHandler& m_media;
};

void BM_OlvarinTrayRowsInterpretedAgainstStraightLine(benchmark::State& state) {
  std::vector<constraintrows::RowRecord> const rows = TrayRows();
  std::size_t ours = 0, hand = 0, oursDefinitions = 0, handDefinitions = 0;
  bool equal = true;
  RunInIntegration([&](SourceDataIntegratorInterfaces& integrator) {
    MediaHandler& media = integrator.GetMediaHandler();
    TrayDevice device(media);
    {
      // The two ways make the same definitions, field by field.
      KeepingIntegrator interpreted, straight;
      constraintrows::AddRows(interpreted, rows, device, constraintrows::Guards::SetAside);
      StraightLineTrayRows(straight, media);
      equal = interpreted.definitions.size() == straight.definitions.size();
      for (std::size_t i = 0; equal && i < interpreted.definitions.size(); ++i) {
        ConstraintDefinitionFieldTexts const a = ConstraintDefinitionFields(*interpreted.definitions[i].Get());
        ConstraintDefinitionFieldTexts const b = ConstraintDefinitionFields(*straight.definitions[i].Get());
        equal = a.trigger == b.trigger && a.target == b.target && a.options == b.options;
      }
    }
    RunWithCpuRatios(
        state,
        [&] {
          KeepingIntegrator constraints;
          std::size_t const before = BenchAllocations();
          constraintrows::AddRows(constraints, rows, device, constraintrows::Guards::SetAside);
          ours += BenchAllocations() - before;
          oursDefinitions += constraints.definitions.size();
          benchmark::DoNotOptimize(constraints.definitions.data());
        },
        std::pair{std::string("ratio_to_straight_line"), [&] {
                    KeepingIntegrator constraints;
                    std::size_t const before = BenchAllocations();
                    StraightLineTrayRows(constraints, media);
                    hand += BenchAllocations() - before;
                    handDefinitions += constraints.definitions.size();
                    benchmark::DoNotOptimize(constraints.definitions.data());
                  }});
  });
  if (!equal || oursDefinitions != handDefinitions) state.SkipWithError("the two ways made different definitions");
  state.counters["rows"] = static_cast<double>(rows.size());
  state.counters["allocation_ratio"] = hand ? static_cast<double>(ours) / static_cast<double>(hand) : 0.0;
  state.counters["straight_line_code_bytes"] = static_cast<double>(CodeBytes(reinterpret_cast<void const*>(&StraightLineTrayRows)));
  // The interpreter's code serves every set; its rows are data.
  using AddRowsFunction = void (*)(IConstraintsIntegratorMkII&, std::span<constraintrows::RowRecord const>,
                                   constraintrows::GuardEnv&, constraintrows::RowBindings const&, constraintrows::Guards);
  AddRowsFunction const addRows = &constraintrows::AddRows;
  state.counters["interpreter_entry_code_bytes"] = static_cast<double>(CodeBytes(reinterpret_cast<void const*>(addRows)));
  state.counters["row_record_bytes"] = static_cast<double>(rows.size() * sizeof(constraintrows::RowRecord));
}
BENCHMARK(BM_OlvarinTrayRowsInterpretedAgainstStraightLine);

}  // namespace
