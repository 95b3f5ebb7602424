// Benchmarks of constraints over a real data model: one user change on generated models of 100
// and 1,000 option features with 500 and 5,000 restrictions (latency, constraint runs and changes
// per user change), against a worklist propagation to a fixpoint over std::unordered_map with the
// same rules and ranks and against libcups' cupsResolveConflicts on a PPD of the same options and
// pairs as UIConstraints; one user change on the first-generation engine over forbidden pairs
// against the MkII engine and cupsResolveConflicts on the same pairs; and the engine's
// initialisation (definitions to live constraints and records) against a std::multimap index of
// the same pairs.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "CapabilitiesManager.h"
#include "Condition.h"
#include "ConstraintEngine.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintEngineMkIIHost.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "CpssSyntax.h"
#include "DataModelManager.h"
#include "FeatureFactory.h"
#include "IConstraintsIntegrator.h"
#include "ICapabilitiesIntegrator.h"
#include "IConstraintsIntegratorMkII.h"
#include "ListOfFeaturesRef.h"
#include "ManagerFixture.h"
#include "MultiValueCondition.h"
#include "OptionFeatureRef.h"
#include "PeerRatio.h"
#include "SourceDataIntegratorInterfaces.h"
#include "ValSet.h"
#include "ValueFactory.h"
#include "tlmwin/unicode.h"

#ifdef TLM_BENCH_CUPS
#include <cups/cups.h>
#include <cups/ppd.h>
#endif

namespace {

constexpr int kValues = 3;

/// A restriction: when feature `trigger` holds value `when`, feature `target` (ranked lower)
/// must hold `then`.
struct Rule {
  int trigger, when, target, then;
};

struct Shape {
  int features;
  std::vector<Rule> rules;
};

Shape MakeShape(int features, int rules, unsigned int seed) {
  std::mt19937 random(seed);
  Shape shape{features, {}};
  while (static_cast<int>(shape.rules.size()) < rules) {
    int a = static_cast<int>(random() % features), b = static_cast<int>(random() % features);
    if (a == b) continue;
    if (a > b) std::swap(a, b);
    shape.rules.push_back({a, static_cast<int>(random() % kValues), b, static_cast<int>(random() % kValues)});
  }
  return shape;
}

CXString Wide(std::string const& text) { return CXString(tlm::platform::Utf8ToUtf16(text).c_str()); }

/// How a model states its rules: a restriction each (when the trigger holds `when`, the target
/// must hold `then`), or a forbidden pair each (the trigger holding `when` with the target holding
/// `then`), given to the MkII engine as a restriction definition (the target must not hold `then`)
/// or to the first-generation engine as an invalid combination of two selections.
enum class Form { Restrictions, ForbiddenPairsMkII, ForbiddenPairsFirstGeneration };

/// A real data model whose option features are made at run time, ranked in their order, with its
/// rules in the given form.
struct BenchModel {
  explicit BenchModel(Shape const& shape, Form form = Form::Restrictions) {
    TracingDataSource source("bench", trace);
    source.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      IConstraintsIntegratorMkII& constraints = integrator.GetConstraintsIntegrator();
      ConstraintEngineMkII& engine = *fixture.manager->GetConstraintEngineMkII();
      for (int f = 0; f < shape.features; ++f) {
        FeatureId const feature = caps.GetOrCreateUnknownFeature(Wide("bench-f" + std::to_string(f)),
                                                                 AttributeValue::AVTE_OPTION, CpssSyntax::ECPSS_KEYWORD,
                                                                 DataModelIds::DM_MODE_DOC_AND_DEVICE, true);
        features.push_back(feature);
        std::vector<ValueId> ids;
        for (int v = 0; v < kValues; ++v) {
          ids.push_back(caps.GetOrCreateValue(feature, Wide("v" + std::to_string(v)),
                                              static_cast<DataModelIds::tagValueEnum>(ValueId::kWildcardValue), nullptr));
        }
        values.push_back(ids);
        caps.SetSupportedValues(FeatureIdWithContext(feature), ids, false);
        integrator.GetDefaultSettings().GetOptionFeature(feature).SetValue(ids.front(), true, false);
        engine.AssignOrderNumber(FeatureIdWithContext(feature));
      }
      for (Rule const& rule : shape.rules) {
        if (form == Form::ForbiddenPairsFirstGeneration) {
          using C = IDriverStateResult::OperatorComparisonEnum;
          static_cast<IConstraintsIntegrator&>(constraints)
              .AddConstraintInvalidCombination(
                  false, false, false, false, 0, FeatureFactory(features[rule.trigger].GetFeatureEnum()),
                  C::OPERATOR_EQUAL, ValueFactory(values[rule.trigger][rule.when]),
                  ValueFactory(ValueFactory::VFE_NO_VALUE), 0, FeatureFactory(features[rule.target].GetFeatureEnum()),
                  C::OPERATOR_EQUAL, ValueFactory(values[rule.target][rule.then]),
                  ValueFactory(ValueFactory::VFE_NO_VALUE), 0, false);
          continue;
        }
        ValSet when, then;
        when.Add(values[rule.trigger][rule.when]);
        then.Add(values[rule.target][rule.then]);
        constraints.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
            Condition(MultiValueCondition(ConstrainableFeature(features[rule.trigger]), DataModelIds::EQUAL_TO, when,
                                          ConditionOptions())),
            Condition(MultiValueCondition(ConstrainableFeature(features[rule.target]),
                                          form == Form::Restrictions ? DataModelIds::EQUAL_TO
                                                                     : DataModelIds::NOT_EQUAL_TO,
                                          then, ConditionOptions())),
            ConstraintMkIIOptions())));
      }
    };
    std::vector<DataSource*> sources{&source};
    fixture.manager->PopulateFromSourceData(sources, false);
    auto& host = static_cast<ConstraintEngineMkIIHost&>(fixture.manager->GetConstraintEngineMkII()->GetHost());
    host.SetTraceSink([this](ConstraintEngineMkIIHost::TraceStep const& step) {
      std::string const what = step.what;
      runs += what == "ran" ? 1 : 0;
      sets += what == "set" || what == "unspecify" ? 1 : 0;
    });
  }
  void UserSets(int feature, int value) {
    fixture.manager->GetFeatures().GetOptionFeature(features[feature]).SetValue(values[feature][value], true, false);
  }

  ManagerFixture fixture;
  std::vector<std::string> trace;
  std::vector<FeatureId> features;
  std::vector<std::vector<ValueId>> values;
  long runs = 0;
  long sets = 0;
};

/// The peer: the same rules over plain values, a worklist run to a fixpoint; a violated rule moves
/// its lower-ranked side (the target) unless the user set it, then the trigger; each rule runs at
/// most 50 times a change.
class WorklistPeer {
 public:
  explicit WorklistPeer(Shape const& shape) : m_shape(shape) {
    for (std::size_t i = 0; i < shape.rules.size(); ++i) {
      m_byFeature[shape.rules[i].trigger].push_back(i);
      m_byFeature[shape.rules[i].target].push_back(i);
    }
    for (int f = 0; f < shape.features; ++f) m_values[f] = 0;
    for (std::size_t i = 0; i < shape.rules.size(); ++i) m_work.push_back(i);
    Settle(-1);
  }
  long UserSets(int feature, int value) {
    m_values[feature] = value;
    for (std::size_t rule : m_byFeature[feature]) m_work.push_back(rule);
    return Settle(feature);
  }

 private:
  long Settle(int user) {
    std::unordered_map<std::size_t, int> runs;
    long changes = 0;
    while (!m_work.empty()) {
      std::size_t const index = m_work.front();
      m_work.pop_front();
      if (++runs[index] > 50) continue;
      Rule const& rule = m_shape.rules[index];
      if (m_values[rule.trigger] != rule.when || m_values[rule.target] == rule.then) continue;
      int const moved = rule.target == user ? rule.trigger : rule.target;
      m_values[moved] = moved == rule.target ? rule.then : (rule.when + 1) % kValues;
      ++changes;
      for (std::size_t next : m_byFeature[moved]) m_work.push_back(next);
    }
    return changes;
  }

  Shape const& m_shape;
  std::unordered_map<int, std::vector<std::size_t>> m_byFeature;
  std::unordered_map<int, int> m_values;
  std::deque<std::size_t> m_work;
};

#ifdef TLM_BENCH_CUPS
// libcups marks its PPD interface deprecated; the peer is that interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
/// The peer from libcups: a PPD with a PickOne option per feature and the rules as UIConstraints
/// (the trigger's value against each value of the target but the one it must hold; for forbidden
/// pairs, against the one it must not hold).
class CupsPeer {
 public:
  explicit CupsPeer(Shape const& shape, Form form = Form::Restrictions) {
    m_path = (std::filesystem::temp_directory_path() / ("tlm-bench-" + std::to_string(getpid()) + ".ppd")).string();
    std::ofstream ppd(m_path);
    ppd << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n*Manufacturer: \"Bench\"\n"
           "*Product: \"(Bench)\"\n*ModelName: \"Bench\"\n*ShortNickName: \"Bench\"\n*NickName: \"Bench\"\n"
           "*PSVersion: \"(3010.000) 0\"\n*OpenUI *PageSize: PickOne\n*DefaultPageSize: Letter\n"
           "*PageSize Letter: \"\"\n*CloseUI: *PageSize\n";
    for (int f = 0; f < shape.features; ++f) {
      ppd << "*OpenUI *F" << f << ": PickOne\n*DefaultF" << f << ": V0\n";
      for (int v = 0; v < kValues; ++v) ppd << "*F" << f << " V" << v << ": \"\"\n";
      ppd << "*CloseUI: *F" << f << "\n";
    }
    for (Rule const& rule : shape.rules)
      for (int v = 0; v < kValues; ++v)
        if (form == Form::Restrictions ? v != rule.then : v == rule.then)
          ppd << "*UIConstraints: *F" << rule.trigger << " V" << rule.when << " *F" << rule.target << " V" << v << "\n";
    ppd.close();
    m_ppd = ppdOpenFile(m_path.c_str());
    if (m_ppd) ppdMarkDefaults(m_ppd);
  }
  ~CupsPeer() {
    if (m_ppd) ppdClose(m_ppd);
    std::remove(m_path.c_str());
  }
  bool IsReady() const { return m_ppd != nullptr; }
  int UserSets(int feature, int value) {
    std::string const option = "F" + std::to_string(feature), choice = "V" + std::to_string(value);
    int count = 0;
    cups_option_t* options = nullptr;
    count = cupsAddOption(option.c_str(), choice.c_str(), count, &options);
    int const resolved = cupsResolveConflicts(m_ppd, option.c_str(), choice.c_str(), &count, &options);
    if (resolved) cupsMarkOptions(m_ppd, count, options);
    cupsFreeOptions(count, options);
    return resolved;
  }

 private:
  std::string m_path;
  ppd_file_t* m_ppd = nullptr;
};
#pragma GCC diagnostic pop
#endif

void BM_UserChange(benchmark::State& state) {
  Shape const shape = MakeShape(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 7);
  BenchModel model(shape);
  WorklistPeer worklist(shape);
  std::mt19937 random(11);
  std::vector<std::pair<int, int>> changes;
  for (int i = 0; i < 256; ++i) changes.emplace_back(random() % shape.features, random() % kValues);
  std::size_t next = 0;
  long userChanges = 0;
  model.runs = model.sets = 0;
#ifdef TLM_BENCH_CUPS
  CupsPeer cups(shape);
  if (!cups.IsReady()) {
    state.SkipWithError("libcups could not open the generated PPD");
    return;
  }
  std::size_t cupsNext = 0;
  auto toWorklist = [&] {
    auto const [f, v] = changes[(next - 1) % changes.size()];
    benchmark::DoNotOptimize(worklist.UserSets(f, v));
  };
  auto toCups = [&] {
    auto const [f, v] = changes[cupsNext++ % changes.size()];
    benchmark::DoNotOptimize(cups.UserSets(f, v));
  };
  RunWithCpuRatios(
      state,
      [&] {
        auto const [f, v] = changes[next++ % changes.size()];
        model.UserSets(f, v);
        ++userChanges;
      },
      std::pair<std::string, decltype(toWorklist)>("ratio_to_worklist", toWorklist),
      std::pair<std::string, decltype(toCups)>("ratio_to_cupsResolveConflicts", toCups));
#else
  RunWithPeerRatio(state, "ratio_to_worklist", [&] {
    auto const [f, v] = changes[next++ % changes.size()];
    model.UserSets(f, v);
    ++userChanges;
  }, [&] {
    auto const [f, v] = changes[(next - 1) % changes.size()];
    benchmark::DoNotOptimize(worklist.UserSets(f, v));
  });
#endif
  state.counters["runs_per_change"] = userChanges ? static_cast<double>(model.runs) / userChanges : 0;
  state.counters["sets_per_change"] = userChanges ? static_cast<double>(model.sets) / userChanges : 0;
}
BENCHMARK(BM_UserChange)->Args({100, 500})->Args({1000, 5000})->Unit(benchmark::kMicrosecond);

/// One user change on 500 and 5,000 forbidden pairs of 100 and 1,000 features: the first-generation
/// engine (the pairs added as invalid combinations through the adding operations) against the
/// MkII engine (the same pairs as restriction definitions) and against cupsResolveConflicts (the
/// same pairs as UIConstraints).
void BM_FirstGenerationUserChange(benchmark::State& state) {
  Shape const shape = MakeShape(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 7);
  BenchModel firstGeneration(shape, Form::ForbiddenPairsFirstGeneration);
  BenchModel mkII(shape, Form::ForbiddenPairsMkII);
  auto& engine = dynamic_cast<ConstraintEngine&>(firstGeneration.fixture.manager->GetConstraintsIntegrator());
  if (engine.GetConstraintCount() != shape.rules.size()) {
    state.SkipWithError("the first-generation engine did not keep every pair");
    return;
  }
  std::mt19937 random(11);
  std::vector<std::pair<int, int>> changes;
  for (int i = 0; i < 256; ++i) changes.emplace_back(random() % shape.features, random() % kValues);
  std::size_t next = 0, mkIINext = 0;
  auto ours = [&] {
    auto const [f, v] = changes[next++ % changes.size()];
    firstGeneration.UserSets(f, v);
  };
  auto toMkII = [&] {
    auto const [f, v] = changes[mkIINext++ % changes.size()];
    mkII.UserSets(f, v);
  };
#ifdef TLM_BENCH_CUPS
  CupsPeer cups(shape, Form::ForbiddenPairsMkII);
  if (!cups.IsReady()) {
    state.SkipWithError("libcups could not open the generated PPD");
    return;
  }
  std::size_t cupsNext = 0;
  auto toCups = [&] {
    auto const [f, v] = changes[cupsNext++ % changes.size()];
    benchmark::DoNotOptimize(cups.UserSets(f, v));
  };
  RunWithCpuRatios(state, ours, std::pair<std::string, decltype(toMkII)>("ratio_to_mkII_engine", toMkII),
                   std::pair<std::string, decltype(toCups)>("ratio_to_cupsResolveConflicts", toCups));
#else
  RunWithCpuRatios(state, ours, std::pair<std::string, decltype(toMkII)>("ratio_to_mkII_engine", toMkII));
#endif
  state.counters["pairs"] = static_cast<double>(shape.rules.size());
}
BENCHMARK(BM_FirstGenerationUserChange)->Args({100, 500})->Args({1000, 5000})->Unit(benchmark::kMicrosecond);

/// A model built with its restrictions (population, definitions to live constraints and records)
/// against the same model built without them, and against a multimap from each feature to the
/// rules it takes part in. The counters give the live constraints, records and the heap each
/// constraint adds to the model.
void BM_EngineInitialization(benchmark::State& state) {
  Shape const shape = MakeShape(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 7);
  Shape const bare{shape.features, {}};
  std::size_t records = 0, constraints = 0;
  double withHeap = 0, withoutHeap = 0;  // the heap a built model holds (glibc's count)
  auto withRules = [&] {
    std::size_t const before = mallinfo2().uordblks;
    BenchModel model(shape);
    withHeap = static_cast<double>(mallinfo2().uordblks - before);
    ConstraintEngineMkII& engine = *model.fixture.manager->GetConstraintEngineMkII();
    records = engine.GetHost().GetAllFeatureInfos().size();
    constraints = engine.GetConstraints().size();
  };
  auto withoutRules = [&] {
    std::size_t const before = mallinfo2().uordblks;
    BenchModel model(bare);
    withoutHeap = static_cast<double>(mallinfo2().uordblks - before);
  };
  auto multimap = [&] {
    std::multimap<int, std::size_t> index;
    for (std::size_t i = 0; i < shape.rules.size(); ++i) {
      index.emplace(shape.rules[i].trigger, i);
      index.emplace(shape.rules[i].target, i);
    }
    benchmark::DoNotOptimize(index.size());
  };
  RunWithCpuRatios(state, withRules,
                   std::pair<std::string, decltype(withoutRules)>("ratio_to_model_without_rules", withoutRules),
                   std::pair<std::string, decltype(multimap)>("ratio_to_multimap", multimap));
  state.counters["records"] = static_cast<double>(records);
  state.counters["constraints"] = static_cast<double>(constraints);
  state.counters["heap_bytes_per_constraint"] = constraints ? (withHeap - withoutHeap) / constraints : 0;
}
BENCHMARK(BM_EngineInitialization)->Args({100, 500})->Args({1000, 5000})->Unit(benchmark::kMillisecond);

}  // namespace
