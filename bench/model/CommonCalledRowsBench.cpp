// Benchmark of the sets the common set and the families call (the ZVTK job-ticket, XPS-driver
// and envelope size-type rules): every row of the three, as their members hand them over with
// every guard true, built by the row interpreter into a keeping integrator, beside the same 96
// definitions built by straight-line blocks, one a row.
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Condition.h"
#include "ConditionOptions.h"
#include "ConstrainableFeature.h"
#include "ConstraintDefinitionText.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "ConstraintRows.h"
#include "ContextSet.h"
#include "DataModelManager.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "IConstraintsIntegratorMkII.h"
#include "KeepingIntegrator.h"
#include "MediaHandler.h"
#include "MediaSizeTypeCondition.h"
#include "PeerRatio.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "SharedPtr.h"
#include "ValSet.h"
#include "ValueId.h"

namespace {

using namespace DataModelIds;

using tlm::bench::KeepingIntegrator;

/// A device on which every guard holds, with a data model's media handler for the size rows.
class EveryGuardTrue : public constraintrows::GuardEnv {
 public:
  explicit EveryGuardTrue(MediaHandler& handler) : m_handler(handler) {}
  CXString GetProductUniqueId() override { return CXString(u"QKAE"); }
  CXString GetModelName() override { return CXString(u"Bench Model"); }
  std::uint64_t GetPdlBits() override { return 0x80 | 0x200 | 0x400; }
  bool IsColorDevice() override { return true; }
  bool IsMkIIEngineInUse() override { return true; }
  bool IsFeatureSupported(tagFeatureEnum) override { return true; }
  MediaHandler& GetMediaHandler() override { return m_handler; }

 private:
  MediaHandler& m_handler;
};

ConstrainableFeature Job(LONG feature) { return ConstrainableFeature(static_cast<tagFeatureEnum>(feature)); }
tagValueEnum V(LONG value) { return static_cast<tagValueEnum>(value); }
ConstrainableFeature Path(std::initializer_list<LONG> steps) {
  auto step = steps.begin();
  FeatureIdWithContext path(FeatureId(static_cast<tagFeatureEnum>(*step)));
  for (++step; step != steps.end(); ++step) path.PushSetting(FeatureId(static_cast<tagFeatureEnum>(*step)));
  return ConstrainableFeature(path);
}
ConstrainableFeature InSet(LONG feature, ContextSet const& contexts, tagSetIncludeOrExcludeEnum include) {
  return ConstrainableFeature(FeatureId(static_cast<tagFeatureEnum>(feature)), contexts, include);
}
ValSet Set(std::initializer_list<LONG> values) {
  ValSet set;
  for (LONG value : values) set.Add(ValueId(V(value)));
  return set;
}
void Hand(IConstraintsIntegratorMkII& integrator, Condition const& trigger, Condition const& target,
          ConstraintMkIIOptions const& options) {
  SharedPtr<ConstraintMkIIDefinition> definition(new ConstraintMkIIDefinition(trigger, target, options));
  integrator.AddConstraintDefinition(definition);
}

void StraightLineCalledRows(IConstraintsIntegratorMkII& integrator, MediaHandler& handler) {
  ConditionOptions const none;
#include "CommonCalledRowsStraightLine.inc"
}

void BM_CalledRowsInterpretedAgainstStraightLine(benchmark::State& state) {
  ProductData product;
  ProductStringLoader loader(product);
  DataModelManager manager(DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), loader, nullptr, false, false);
  MediaHandler& handler = manager.GetMediaHandler();
  EveryGuardTrue device(handler);
  // The two ways must make the same definitions, row by row, before they are timed.
  {
    KeepingIntegrator interpreted, straight;
    for (char const* set : {"CommonZVTK", "XpsDriver", "EnvelopeSizeType"})
      constraintrows::AddRows(interpreted, constraintrows::RowSet(set), device);
    StraightLineCalledRows(straight, handler);
    bool same = interpreted.definitions.size() == straight.definitions.size();
    for (std::size_t i = 0; same && i < interpreted.definitions.size(); ++i)
      same = ConstraintDefinitionText(*interpreted.definitions[i].Get()) ==
             ConstraintDefinitionText(*straight.definitions[i].Get());
    if (!same) {
      state.SkipWithError("the straight-line blocks differ from the rows");
      return;
    }
  }
  std::size_t ours = 0, hand = 0;
  RunWithCpuRatios(
      state,
      [&] {
        KeepingIntegrator integrator;
        for (char const* set : {"CommonZVTK", "XpsDriver", "EnvelopeSizeType"})
          constraintrows::AddRows(integrator, constraintrows::RowSet(set), device);
        ours += integrator.definitions.size();
        benchmark::DoNotOptimize(integrator.definitions.data());
      },
      std::pair{std::string("ratio_to_straight_line"), [&] {
                  KeepingIntegrator integrator;
                  StraightLineCalledRows(integrator, handler);
                  hand += integrator.definitions.size();
                  benchmark::DoNotOptimize(integrator.definitions.data());
                }});
  if (ours != hand) state.SkipWithError("the two ways made different numbers of definitions");
  state.counters["definitions"] = state.iterations() ? static_cast<double>(ours) / state.iterations() : 0.0;
}
BENCHMARK(BM_CalledRowsInterpretedAgainstStraightLine);

}  // namespace
