// Benchmarks of the device constraint rows: the heaviest device's rows (a Quellis device gets
// every shared row) built by the row interpreter beside the same definitions written as
// hand-written blocks, with the ratios of their CPU time and of their allocations; and a model
// built and populated with its device interface and changed once under its constraints, beside
// libcups' whole PPD cycle; the common set's 164 rows with every guard true by the interpreter beside
// the same rows as straight-line blocks generated once (time, allocations, bytes per definition);
// the population of a model of the features the common rows act on, with the common set and
// without it; and the colour-option set of a Pendra PostScript device by the interpreter beside
// the same rows as straight-line blocks generated once (time, allocations, bytes per definition),
// and the engine's initialisation of those rows in a model beside a std::multimap of their pairs.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "AllocationCounters.h"
#include "BooleanFeatureRef.h"
#include "Condition.h"
#include "ConditionOptions.h"
#include "ConstrainableFeature.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "ColorOptionsConstraints.h"
#include "CommonConstraints.h"
#include "ConstraintRows.h"
#include "ContextSet.h"
#include "DataModelManager.h"
#include "DataSource.h"
#include "DeviceInterface.h"
#include "DeviceRowGuards.h"
#include "DisableCondition.h"
#include "FeatureIdWithContext.h"
#include "FeatureId.h"
#include "ICapabilitiesIntegrator.h"
#include "IConstraintsIntegratorMkII.h"
#include "KeepingIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "PeerRatio.h"
#include "PpdCycleRatio.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "SourceDataIntegratorInterfaces.h"
#include "ValSet.h"
#include "ValueId.h"

namespace {
/// Allocations through operator new on this thread, for the allocation ratio.
thread_local std::size_t t_allocations = 0;
/// Bytes asked of operator new on this thread, for the bytes per definition.
thread_local std::size_t t_bytes = 0;
}  // namespace

// Measures what it costs to build constraint definitions and to populate models with them, in CPU
// time, allocations and heap. The replaced allocation functions add to per-thread totals that only
// grow, so a benchmark takes a snapshot, does its work and adds the difference to its own sums.
// The row benchmarks fill a fresh KeepingIntegrator twice, once through the row interpreter and
// once through hand-written or included blocks, and turn the sums into ratios. The population
// benchmarks instead pass DataSource objects to a DataModelManager, which must not outlive them.
// Product data, string loader and facts are set up before the measured work begins.
void* operator new(std::size_t size) {
  ++t_allocations;
  t_bytes += size;
  // A request for 0 bytes becomes 1, because malloc(0) may return null, while operator new must
  // give a non-null pointer or throw.
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
// Counts for itself and calls malloc directly instead of forwarding to the single-object form, so
// an array allocation adds exactly one to the count.
void* operator new[](std::size_t size) {
  ++t_allocations;
  t_bytes += size;
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
// Failure comes back as malloc's null pointer, since this form is noexcept and must not throw.
void* operator new(std::size_t size, std::nothrow_t const&) noexcept {
  ++t_allocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept {
  ++t_allocations;
  return std::malloc(size ? size : 1);
}
// Memory from the replaced operator new forms comes from malloc, so the matching deletes must hand
// it to free. None of them lowers a counter: the totals tell how much was requested, not how much
// is live.
void operator delete(void* memory, std::nothrow_t const&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::nothrow_t const&) noexcept { std::free(memory); }
void operator delete(void* memory) noexcept { std::free(memory); }
// The size is ignored, as free needs only the pointer. Sized and unsized forms are both replaced
// so that whichever one the compiler picks ends in free.
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

// The counters have internal linkage, so other translation units can read them only through this
// function and the next. Each call reads the calling thread's own total; work done on another
// thread does not show.
std::size_t BenchAllocations() { return t_allocations; }
std::size_t BenchAllocatedBytes() { return t_bytes; }

namespace {

using namespace DataModelIds;

using tlm::bench::KeepingIntegrator;

/// The facts of a Quellis device: every shared row's guard holds.
class QuellisFacts : public constraintrows::GuardEnv {
 public:
  CXString GetProductUniqueId() override { return CXString(u"QLIS"); }
  CXString GetModelName() override { return CXString(u"Quellis"); }
  std::uint64_t GetPdlBits() override { return 0x200; }
  bool IsColorDevice() override { return true; }
  bool IsMkIIEngineInUse() override { return true; }
  // Ignores which feature is asked about, so a guard that needs a feature to be supported holds
  // whatever its number.
  bool IsFeatureSupported(tagFeatureEnum) override { return true; }
  // There is no MediaHandler to return a reference to. A shared row that came to need one would
  // stop the process here instead of quietly distorting the figures.
  MediaHandler& GetMediaHandler() override { std::abort(); }  // the shared rows have no size condition
};

// Lets the rows below be written with plain feature numbers; the cast does not check that the
// number is a known enumerator.
ConstrainableFeature Job(LONG feature) { return ConstrainableFeature(static_cast<tagFeatureEnum>(feature)); }
tagValueEnum V(LONG value) { return static_cast<tagValueEnum>(value); }

// Makes one heap-allocated definition per call and hands it over in a SharedPtr. That allocation
// is part of the hand-written side's count, so each row below costs at least one.
void Hand(IConstraintsIntegratorMkII& integrator, Condition const& trigger, Condition const& target,
          ConstraintMkIIOptions const& options) {
  integrator.AddConstraintDefinition(
      SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(trigger, target, options)));
}

/// The same eleven definitions, one block a row.
void HandWrittenRows(IConstraintsIntegratorMkII& integrator) {
  ConditionOptions const none;
  // Shared by the three rows that lead from feature 415 to feature 45. The first of them adds one
  // more flag at its call, which leaves this value unchanged for the other two.
  auto const sync = ConstraintMkIIOptions(OBSERVER_PRIORITY_FEATURE_SYNC) |
                    ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_NOTHING);
  auto const preference = ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE);
  // Two values of 415 lead to one value of 45: 8091 and 8090 both ask for 5001, while 8092 asks
  // for 5410 and 8093 for 5411.
  Hand(integrator, Condition(Job(415), EQUAL_TO, ValSet(V(8091), V(8090)), none),
       Condition(Job(45), EQUAL_TO, V(5001), none),
       sync | ConstraintMkIIOptions(ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL));
  Hand(integrator, Condition(Job(415), EQUAL_TO, V(8092), none), Condition(Job(45), EQUAL_TO, V(5410), none), sync);
  Hand(integrator, Condition(Job(415), EQUAL_TO, V(8093), none), Condition(Job(45), EQUAL_TO, V(5411), none), sync);
  // The opposite direction, from 45 back to 415. Since 5001 is reached from both 8090 and 8091, a
  // single one has to be named here, and it is 8090.
  Hand(integrator, Condition(Job(45), EQUAL_TO, V(5001), none), Condition(Job(415), EQUAL_TO, V(8090), none),
       preference);
  Hand(integrator, Condition(Job(45), EQUAL_TO, V(5410), none), Condition(Job(415), EQUAL_TO, V(8092), none),
       preference);
  Hand(integrator, Condition(Job(45), EQUAL_TO, V(5411), none), Condition(Job(415), EQUAL_TO, V(8093), none),
       preference);
  // Unlike the features made by Job, this one carries a context set, so the three triggers that
  // use it cover the contexts of AnyJobOrException. It is built once and used in all three rows.
  ConstrainableFeature const effects(FeatureId(static_cast<tagFeatureEnum>(115)),
                                     ContextSet::AnyJobOrException(), SET_INCLUDE);
  Hand(integrator, Condition(effects, EQUAL_TO, V(5001), none), Condition(Job(9), NOT_EQUAL_TO, V(5970), none),
       ConstraintMkIIOptions());
  // Reads as: when 115 is 5970, 9 must not be 5971. The model benchmark further down changes 115
  // to exactly this value to set the row to work.
  Hand(integrator, Condition(effects, EQUAL_TO, V(5970), none), Condition(Job(9), NOT_EQUAL_TO, V(5971), none),
       ConstraintMkIIOptions());
  Hand(integrator, Condition(effects, EQUAL_TO, V(5971), none), Condition(Job(9), NOT_EQUAL_TO, V(5970), none),
       ConstraintMkIIOptions());
  Hand(integrator, Condition(Job(231), EQUAL_TO, V(7363), none), Condition(Job(152), EQUAL_TO, V(5001), none),
       ConstraintMkIIOptions());
  // The trigger is a disjunction: 231 being 7361 or 7360 is enough, and so is 233 having a value
  // other than 7421, whatever 231 is.
  Hand(integrator,
       Condition(Job(231), EQUAL_TO, ValSet(V(7361), V(7360)), none) | Condition(Job(233), NOT_EQUAL_TO, V(7421), none),
       Condition(Job(152), EQUAL_TO, V(5001), none), ConstraintMkIIOptions());
}

// Both row sets go through the same facts object, and together they stand for the eleven
// hand-written definitions. A row added to either set needs its counterpart in HandWrittenRows, or
// the ratios compare unequal work.
void InterpretedRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& facts) {
  constraintrows::AddRows(integrator, constraintrows::RowSet("CollationSync"), facts);
  constraintrows::AddRows(integrator, constraintrows::RowSet("Quellis"), facts);
}

void BM_QuellisRowsInterpretedAgainstHandWrittenBlocks(benchmark::State& state) {
  QuellisFacts facts;
  // Totals over all runs of each closure, captured by reference. They are divided by each other
  // only at the end, so the allocation ratio needs both closures to run equally often.
  std::size_t ours = 0, hand = 0;
  RunWithCpuRatios(
      state,
      [&] {
        KeepingIntegrator integrator;
        // Taken after the integrator is constructed, so its own set-up is left out and only the
        // work of adding rows is counted.
        std::size_t const before = t_allocations;
        InterpretedRows(integrator, facts);
        ours += t_allocations - before;
        benchmark::DoNotOptimize(integrator.definitions.data());
      },
      std::pair{std::string("ratio_to_hand_written"), [&] {
                  // A fresh integrator for each run, as in the other closure, so definitions do
                  // not pile up and both sides start with an empty list.
                  KeepingIntegrator integrator;
                  std::size_t const before = t_allocations;
                  HandWrittenRows(integrator);
                  hand += t_allocations - before;
                  benchmark::DoNotOptimize(integrator.definitions.data());
                }});
  // Written by hand, not measured: three synchronising rows, three preferences, three for feature
  // 115 and two for feature 152. It has to change together with HandWrittenRows.
  state.counters["rows"] = 11;
  state.counters["allocation_ratio"] = hand ? static_cast<double>(ours) / static_cast<double>(hand) : 0.0;
}
BENCHMARK(BM_QuellisRowsInterpretedAgainstHandWrittenBlocks);

// ---- The common set: interpreter against straight-line blocks --------------------------------

ConstrainableFeature Path(std::initializer_list<LONG> steps) {
  // The list must hold at least one step, because the first is dereferenced without a check. It
  // starts the path and the rest are pushed in order: {753, 210, 174} starts at 753, then pushes
  // 210 and 174.
  auto step = steps.begin();
  FeatureIdWithContext path(FeatureId(static_cast<tagFeatureEnum>(*step)));
  for (++step; step != steps.end(); ++step) path.PushSetting(FeatureId(static_cast<tagFeatureEnum>(*step)));
  return ConstrainableFeature(path);
}
// For rows whose contexts are already a ContextSet; the caller chooses whether the set includes or
// excludes.
ConstrainableFeature InSet(LONG feature, ContextSet const& contexts, tagSetIncludeOrExcludeEnum include) {
  return ConstrainableFeature(FeatureId(static_cast<tagFeatureEnum>(feature)), contexts, include);
}
ConstrainableFeature InListed(LONG feature, std::initializer_list<std::initializer_list<LONG>> listed) {
  ContextSet contexts;
  // Each inner list becomes one path, built as in Path, so an inner list must not be empty either.
  // An empty outer list is allowed and leaves the context set without entries.
  for (auto const& steps : listed) {
    auto step = steps.begin();
    FeatureIdWithContext path(FeatureId(static_cast<tagFeatureEnum>(*step)));
    for (++step; step != steps.end(); ++step) path.PushSetting(FeatureId(static_cast<tagFeatureEnum>(*step)));
    contexts.Add(path);
  }
  return ConstrainableFeature(FeatureId(static_cast<tagFeatureEnum>(feature)), contexts, SET_INCLUDE);
}
// Builds a set of any length from plain numbers, for rows that name more values than are
// convenient to write as ValSet arguments.
ValSet Set(std::initializer_list<LONG> values) {
  ValSet set;
  for (LONG value : values) set.Add(ValueId(V(value)));
  return set;
}

void StraightLineCommonRows(IConstraintsIntegratorMkII& integrator) {
  // The included text is compiled inside this body, so it can use none, integrator and the helpers
  // above by name. Renaming any of them can break it.
  ConditionOptions const none;
#include "CommonRowsStraightLine.inc"
}

/// The sets the common set calls: none of them adds a definition here.
class NoCalls : public commonconstraints::CommonSetCalls {
 public:
  // The overrides are empty so that the interpreter's count holds the common set's own rows alone.
  // If one of them added definitions, the count would no longer match the straight-line side and
  // the benchmark would report an error.
  void AddCollationFeatureSyncConstraints() override {}
  void AddCommonZVTKConstraints() override {}
  void AddXpsDriverConstraints() override {}
};

/// A device on which every guard of the common set holds.
DeviceRowFacts EveryCommonGuardTrue() {
  DeviceRowFacts facts;
  facts.supported[58] = true;
  for (LONG feature : {174, 179, 175}) {
    // Records six answers, two for each of the three features. For 174, the path {210, 174} is
    // supported and {753, 210, 174} is not: making every guard hold takes some negative answers as
    // well as positive ones.
    facts.supportedPaths[{210, feature}] = true;
    facts.supportedPaths[{753, 210, feature}] = false;
  }
  // Three bits are set together, 0x680 in all, so that guards testing different bits can hold on
  // the same device.
  facts.pdlBits = 0x80 | 0x200 | 0x400;
  facts.productUniqueId = CXString(u"QKAE");
  facts.autoConfiguration = true;
  return facts;
}

void BM_CommonRowsInterpretedAgainstStraightLine(benchmark::State& state) {
  DeviceRowFacts const facts = EveryCommonGuardTrue();
  NoCalls calls;
  std::size_t ours = 0, hand = 0, oursBytes = 0, handBytes = 0, oursDefinitions = 0, handDefinitions = 0;
  RunWithCpuRatios(
      state,
      [&] {
        KeepingIntegrator integrator;
        std::size_t const before = t_allocations, bytes = t_bytes;
        // Constructed after the snapshot, so whatever the guards allocate is charged to the
        // interpreter. The facts are passed in and the integrator and capabilities pointers stay
        // null, as no model exists here.
        DeviceRowGuards device(nullptr, 0, nullptr, nullptr, integrator, &facts);
        commonconstraints::AddCommonConstraintRows(integrator, device, calls);
        ours += t_allocations - before;
        oursBytes += t_bytes - bytes;
        // Added up over the runs, like the allocations and bytes, so that the divisions at the end
        // use totals on both sides.
        oursDefinitions += integrator.definitions.size();
        benchmark::DoNotOptimize(integrator.definitions.data());
      },
      std::pair{std::string("ratio_to_straight_line"), [&] {
                  KeepingIntegrator integrator;
                  std::size_t const before = t_allocations, bytes = t_bytes;
                  StraightLineCommonRows(integrator);
                  hand += t_allocations - before;
                  handBytes += t_bytes - bytes;
                  handDefinitions += integrator.definitions.size();
                  benchmark::DoNotOptimize(integrator.definitions.data());
                }});
  // Compares totals, not single runs, which works because both closures are expected to run
  // equally often. Without this check, a row present on one side only would pass for a difference
  // in speed or memory.
  if (oursDefinitions != handDefinitions) state.SkipWithError("the two ways made different numbers of definitions");
  state.counters["rows"] = 164;
  state.counters["allocation_ratio"] = hand ? static_cast<double>(ours) / static_cast<double>(hand) : 0.0;
  // Bytes requested, not bytes kept: temporaries freed while the rows are being built count too.
  // For example, 60000 bytes over 200 definitions gives 300. With no definitions the result is 0,
  // which avoids a division by zero.
  state.counters["bytes_per_definition"] =
      oursDefinitions ? static_cast<double>(oursBytes) / static_cast<double>(oursDefinitions) : 0.0;
  state.counters["straight_line_bytes_per_definition"] =
      handDefinitions ? static_cast<double>(handBytes) / static_cast<double>(handDefinitions) : 0.0;
}
BENCHMARK(BM_CommonRowsInterpretedAgainstStraightLine);

/// Declares what the shared rows name, with a colour device's defaults.
class SharedRowsSource : public DataSource {
 public:
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    FeatureIdWithContext const job;
    // The seven features named by the eleven rows. A feature that a new shared row brings in has
    // to be declared here too, if the model is to have it.
    for (LONG feature : {9, 45, 115, 152, 231, 233, 415})
      caps.AddSupportedFeature(job, FeatureId(static_cast<tagFeatureEnum>(feature)), true);
    auto values = [&](LONG feature, std::vector<LONG> const& numbers) {
      std::vector<ValueId> ids;
      for (LONG number : numbers) ids.emplace_back(V(number));
      caps.SetSupportedValues(FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(feature))), ids, false);
    };
    // The lists cover the values that the hand-written rows name for these features. 233 also gets
    // 7420, which no row names, so that it has a value other than 7421.
    values(9, {5970, 5971});
    values(45, {5001, 5410, 5411});
    values(115, {5001, 5970, 5971});
    values(231, {7360, 7361, 7363});
    values(233, {7420, 7421});
    values(415, {8090, 8091, 8092, 8093});
    caps.SetIntegerRange(FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(152))), -5, 5);
    ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
    defaults.GetOptionFeature(FeatureId(static_cast<tagFeatureEnum>(231))).SetValue(ValueId(V(7363)), true, false);
    // The starting value matters to the timed change: with 9 at 5971, setting 115 to 5970 breaks a
    // row's target, so the engine has something to do.
    defaults.GetOptionFeature(FeatureId(static_cast<tagFeatureEnum>(9))).SetValue(ValueId(V(5971)), true, false);
  }
  void UpdateCurrentSettings(FeatureServices&) override {}
};

void BM_QuellisModelBuildPopulationAndOneChange(benchmark::State& state) {
  // A null peer ends the benchmark before anything is built, as there would be nothing to compare
  // with.
  PpdCyclePeer const* ppd = PpdCyclePeerOrSkip(state);
  if (!ppd) return;
  ProductData product;
  ProductStringLoader loader(product);
  DeviceRowFacts facts;
  facts.productUniqueId = CXString(u"QLIS");
  RunWithCpuRatios(
      state,
      [&] {
        // The source and the device are declared before the manager, so they are destroyed after
        // it and the pointers passed for population stay valid throughout its life.
        SharedRowsSource source;
        DeviceInterface device(u"Bench", u"", nullptr, DeviceInterface::BIDI_NONE, 0, nullptr, nullptr, u"", u"");
        // Has to come before the population, where the device is one of the sources and
        // contributes its rows.
        device.SetConstraintRowFacts(facts);
        DataModelManager manager(DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), loader, nullptr, false, false);
        std::vector<DataSource*> sources{&source, &device};
        manager.PopulateFromSourceData(sources, false);
        // One constrained change: colour effects to colour move the colour mode off monochrome.
        manager.GetFeatures().GetOptionFeature(FeatureId(static_cast<tagFeatureEnum>(115))).SetValue(
            ValueId(V(5970)), true, false);
        benchmark::DoNotOptimize(&manager);
      },
      PpdCycleRatio(*ppd));
}
BENCHMARK(BM_QuellisModelBuildPopulationAndOneChange)->Unit(benchmark::kMillisecond);

/// Declares the job features the common rows act on most, with a device's defaults.
class CommonFeaturesSource : public DataSource {
 public:
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    FeatureIdWithContext const job;
    // tlmd-job-type, sides, tlmd-send-talmo-job-ticket, tlmd-page-layout, tlmd-booklet
    for (LONG feature : {36, 46, 58, 215, 216})
      caps.AddSupportedFeature(job, FeatureId(static_cast<tagFeatureEnum>(feature)), true);
    // Wraps plain numbers as ValueIds and sets them as the supported values of one feature,
    // addressed without any enclosing context.
    auto values = [&](LONG feature, std::vector<LONG> const& numbers) {
      std::vector<ValueId> ids;
      for (LONG number : numbers) ids.emplace_back(V(number));
      caps.SetSupportedValues(FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(feature))), ids, false);
    };
    values(36, {7890, 7891, 7893, 7895, 7899});
    values(46, {5420, 5421, 5422});
    values(58, {5500, 5501});
    values(215, {5001, 7240, 7241});
    ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
    defaults.GetOptionFeature(FeatureId(static_cast<tagFeatureEnum>(36))).SetValue(ValueId(V(7890)), true, false);
    defaults.GetOptionFeature(FeatureId(static_cast<tagFeatureEnum>(46))).SetValue(ValueId(V(5420)), true, false);
    defaults.GetOptionFeature(FeatureId(static_cast<tagFeatureEnum>(58))).SetValue(ValueId(V(5500)), true, false);
    defaults.GetOptionFeature(FeatureId(static_cast<tagFeatureEnum>(215))).SetValue(ValueId(V(7240)), true, false);
    // 216 is handled as a boolean, so it has no value list above and its default goes through
    // GetBooleanFeature.
    defaults.GetBooleanFeature(FeatureId(static_cast<tagFeatureEnum>(216))).SetValue(false);
  }
  void UpdateCurrentSettings(FeatureServices&) override {}
};

/// Hands the common set, every guard true, to the model being populated.
class CommonSetSource : public DataSource {
 public:
  // Keeps a reference, not a copy, so the facts must outlive this source. The benchmark below
  // holds them in a local declared before its closure.
  explicit CommonSetSource(DeviceRowFacts const& facts) : m_facts(facts) {}
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
    IConstraintsIntegratorMkII& constraints = integrator.GetConstraintsIntegrator();
    // Here the guards receive the real integrator and capabilities as well as the facts, unlike in
    // the row benchmark, because the rows go into a model that is being populated.
    DeviceRowGuards device(nullptr, 0, &integrator, &integrator.GetCapabilitiesIntegrator(), constraints, &m_facts);
    NoCalls calls;
    commonconstraints::AddCommonConstraintRows(constraints, device, calls);
  }
  void UpdateCurrentSettings(FeatureServices&) override {}

 private:
  DeviceRowFacts const& m_facts;
};

void BM_PopulationWithTheCommonSetAgainstWithout(benchmark::State& state) {
  ProductData product;
  ProductStringLoader loader(product);
  DeviceRowFacts const facts = EveryCommonGuardTrue();
  std::size_t withDefinitions = 0;
  // Both sides of the comparison run this one function, so they differ only in whether the common
  // set is among the sources. The CommonSetSource is constructed either way, which keeps its small
  // cost out of the ratio.
  auto populate = [&](bool common) {
    CommonFeaturesSource features;
    CommonSetSource rows(facts);
    DataModelManager manager(DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), loader, nullptr, false, false);
    std::vector<DataSource*> sources{&features};
    if (common) sources.push_back(&rows);
    manager.PopulateFromSourceData(sources, false);
    // Stores the size instead of adding to it, so the counter shows the definitions of one model
    // however many times the closure runs. The engine pointer is tested first because it may be
    // null.
    if (common && manager.GetConstraintEngineMkII())
      withDefinitions = manager.GetConstraintEngineMkII()->GetDefinitions().size();
    benchmark::DoNotOptimize(&manager);
  };
  RunWithCpuRatios(
      state, [&] { populate(true); }, std::pair{std::string("ratio_to_population_without"), [&] { populate(false); }});
  state.counters["definitions"] = static_cast<double>(withDefinitions);
}
BENCHMARK(BM_PopulationWithTheCommonSetAgainstWithout)->Unit(benchmark::kMillisecond);

/// The colour rows of a Pendra PostScript device, one straight-line block a row; the frame's only
/// choice for it is the last block's QKBN rows, which it does not get.
void StraightLineColourRows(IConstraintsIntegratorMkII& integrator) {
  ConditionOptions const none;
  // Answers for the included blocks whether a labelled row applies. strcmp gives 0 on equality, so
  // D37 and D38 yield false and any other label, such as D36, yields true.
  auto row = [](char const* label) { return std::strcmp(label, "D37") != 0 && std::strcmp(label, "D38") != 0; };
#include "ColourRowsStraightLine.inc"
}

void BM_ColourRowsInterpretedAgainstStraightLine(benchmark::State& state) {
  DeviceRowFacts facts;
  facts.pdlBits = 0x200;
  facts.productUniqueId = CXString(u"QKBD");
  facts.required[125] = false;  // undefined-source-rgb-text
  facts.supported[286] = true;  // tlmd-print-jotf
  std::size_t ours = 0, hand = 0, oursBytes = 0, handBytes = 0, oursDefinitions = 0, handDefinitions = 0;
  RunWithCpuRatios(
      state,
      [&] {
        KeepingIntegrator integrator;
        std::size_t const before = t_allocations, bytes = t_bytes;
        DeviceRowGuards device(nullptr, 0, nullptr, nullptr, integrator, &facts);
        // The callback returns a constant, so no lookup enters the measured time or the allocation
        // count.
        colouroptions::AddColourOptionRows(integrator, device, [] { return 8430; });
        ours += t_allocations - before;
        oursBytes += t_bytes - bytes;
        oursDefinitions += integrator.definitions.size();
        benchmark::DoNotOptimize(integrator.definitions.data());
      },
      std::pair{std::string("ratio_to_straight_line"), [&] {
                  KeepingIntegrator integrator;
                  std::size_t const before = t_allocations, bytes = t_bytes;
                  StraightLineColourRows(integrator);
                  hand += t_allocations - before;
                  handBytes += t_bytes - bytes;
                  handDefinitions += integrator.definitions.size();
                  benchmark::DoNotOptimize(integrator.definitions.data());
                }});
  // The labels that the straight-line side leaves out and the facts given to the interpreter must
  // describe the same device. If they drift apart, the totals differ and the run is marked as an
  // error.
  if (oursDefinitions != handDefinitions) state.SkipWithError("the two ways made different numbers of definitions");
  // Turns the running total back into a count for one run: 120 definitions over 3 iterations are
  // reported as 40.
  state.counters["definitions"] = state.iterations() ? static_cast<double>(oursDefinitions) / state.iterations() : 0.0;
  state.counters["allocation_ratio"] = hand ? static_cast<double>(ours) / static_cast<double>(hand) : 0.0;
  state.counters["bytes_per_definition"] =
      oursDefinitions ? static_cast<double>(oursBytes) / static_cast<double>(oursDefinitions) : 0.0;
  state.counters["straight_line_bytes_per_definition"] =
      handDefinitions ? static_cast<double>(handBytes) / static_cast<double>(handDefinitions) : 0.0;
}
BENCHMARK(BM_ColourRowsInterpretedAgainstStraightLine);

/// The colour rows of a Pendra PostScript device, as the device interface hands them over.
std::vector<SharedPtr<ConstraintMkIIDefinition>> ColourDefinitions(DeviceRowFacts const& facts) {
  KeepingIntegrator integrator;
  DeviceRowGuards device(nullptr, 0, nullptr, nullptr, integrator, &facts);
  colouroptions::AddColourOptionRows(integrator, device, [] { return 8430; });
  // Returns a copy of the vector of SharedPtrs, so the definitions stay alive after the integrator
  // and the guards are destroyed here.
  return integrator.definitions;
}

/// Declares, at the job level, every feature the colour rows name, the option features with the
/// values their rows name, so that the engine makes live constraints of the rows.
class ColourFeaturesSource : public DataSource {
 public:
  // Gathers features from both the trigger and the target of every definition into one vector,
  // relying on GetParticipatingFeatureIds to append to what is already there.
  explicit ColourFeaturesSource(std::vector<SharedPtr<ConstraintMkIIDefinition>> const& definitions) {
    for (SharedPtr<ConstraintMkIIDefinition> const& definition : definitions) {
      definition->GetTriggerCondition().GetParticipatingFeatureIds(m_features);
      definition->GetTargetCondition().GetParticipatingFeatureIds(m_features);
    }
    // Sorting has to come first, as std::unique drops only neighbouring duplicates: 9, 45, 9
    // becomes 9, 9, 45 and then 9, 45. Each feature is therefore declared once.
    std::sort(m_features.begin(), m_features.end());
    m_features.erase(std::unique(m_features.begin(), m_features.end()), m_features.end());
  }
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    caps.AddSupportedFeatures(FeatureIdWithContext(), m_features, true);
    // Option features get a value list and integer features a range. A feature of any other syntax
    // is declared as supported and nothing more.
    for (FeatureId const& feature : m_features)
      if (feature.GetSyntax() == AttributeValue::AVTE_OPTION)
        caps.SetSupportedValues(FeatureIdWithContext(feature), {ValueId(V(5001)), ValueId(V(6018)), ValueId(V(6019))},
                                false);
      else if (feature.GetSyntax() == AttributeValue::AVTE_INTEGER)
        caps.SetIntegerRange(FeatureIdWithContext(feature), -10, 10);
  }
  void UpdateCurrentSettings(FeatureServices&) override {}

 private:
  std::vector<FeatureId> m_features;
};

/// Hands ready-made definitions to the model being populated.
class DefinitionsSource : public DataSource {
 public:
  // Takes the vector by value and moves it in, so a temporary list is not copied. With an empty
  // list the source adds nothing, which is how the model without rows is made.
  explicit DefinitionsSource(std::vector<SharedPtr<ConstraintMkIIDefinition>> definitions)
      : m_definitions(std::move(definitions)) {}
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
    for (SharedPtr<ConstraintMkIIDefinition> const& definition : m_definitions)
      integrator.GetConstraintsIntegrator().AddConstraintDefinition(definition);
  }
  void UpdateCurrentSettings(FeatureServices&) override {}

 private:
  std::vector<SharedPtr<ConstraintMkIIDefinition>> m_definitions;
};

/// The engine's initialisation of the colour rows of a Pendra PostScript device (a model populated
/// with the rows less the same model without them) against a std::multimap from each feature of a
/// row to the other feature of its pair. The rows are built before each timed population, and the
/// engine's time is the population with them less the population without; the counters give the
/// live constraints and the heap each keeps.
void BM_ColourRowsEngineInitialisationAgainstMultimap(benchmark::State& state) {
  ProductData product;
  ProductStringLoader loader(product);
  DeviceRowFacts facts;
  facts.pdlBits = 0x200;
  facts.productUniqueId = CXString(u"QKBD");
  facts.required[125] = false;  // undefined-source-rgb-text
  facts.supported[286] = true;  // tlmd-print-jotf
  // This copy serves for the feature list, the pairs and the definition count. The timed models do
  // not receive it: each population with rows builds its own definitions.
  std::vector<SharedPtr<ConstraintMkIIDefinition>> const sample = ColourDefinitions(facts);
  ColourFeaturesSource features(sample);
  std::vector<std::pair<FeatureId, FeatureId>> pairs;
  for (SharedPtr<ConstraintMkIIDefinition> const& definition : sample) {
    std::vector<FeatureId> triggers, targets;
    definition->GetTriggerCondition().GetParticipatingFeatureIds(triggers);
    definition->GetTargetCondition().GetParticipatingFeatureIds(targets);
    // Every trigger feature of a definition is paired with every target feature, so two triggers
    // and one target give two pairs. Pairs repeated by different definitions are kept.
    for (FeatureId const& trigger : triggers)
      for (FeatureId const& target : targets) pairs.emplace_back(trigger, target);
  }
  std::size_t constraints = 0;
  double withHeap = 0, withoutHeap = 0;  // the heap a built model holds (glibc's count)
  long long withTime = 0, withoutTime = 0, multimapTime = 0;  // CPU time of the timed parts alone
  auto populate = [&](bool rows, double& heap, long long& time) {
    // Built before the clock and the heap are read, so the cost of making the definitions stays
    // out of both figures.
    DefinitionsSource definitions(rows ? ColourDefinitions(facts) : std::vector<SharedPtr<ConstraintMkIIDefinition>>{});
    long long const start = ThreadCpuNanoseconds();
    std::size_t const before = mallinfo2().uordblks;
    {
      // The enclosing block destroys the manager before the clock is read again, so the time
      // covers building, populating and tearing down the model.
      DataModelManager manager(DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), loader, nullptr, false, false);
      std::vector<DataSource*> sources{&features, &definitions};
      manager.PopulateFromSourceData(sources, false);
      // Must be read while the manager is still alive, otherwise the model's memory would already
      // have been released. The value is overwritten on each call, so the last iteration's heap is
      // the one reported.
      heap = static_cast<double>(mallinfo2().uordblks - before);
      if (rows && manager.GetConstraintEngineMkII())
        constraints = manager.GetConstraintEngineMkII()->GetConstraints().size();
      benchmark::DoNotOptimize(&manager);
    }
    time += ThreadCpuNanoseconds() - start;
  };
  for (auto _ : state) {
    // Both populations run in every iteration, so the two time totals cover the same number of
    // models and can be subtracted. The benchmark's own reported time also includes building the
    // definitions; the counters do not.
    populate(true, withHeap, withTime);
    populate(false, withoutHeap, withoutTime);
    long long const start = ThreadCpuNanoseconds();
    std::multimap<FeatureId, FeatureId> index;
    // Each pair is entered in both directions, so that either feature leads to the other: 100
    // pairs make 200 entries. A multimap is needed because one feature can occur in many pairs.
    for (auto const& [trigger, target] : pairs) {
      index.emplace(trigger, target);
      index.emplace(target, trigger);
    }
    benchmark::DoNotOptimize(index.size());
    // Read while the index still exists, so its destruction is not part of multimapTime.
    multimapTime += ThreadCpuNanoseconds() - start;
  }
  auto ratio = [](long long a, long long b) { return b > 0 ? static_cast<double>(a) / static_cast<double>(b) : 0.0; };
  state.counters["ratio_to_model_without_rows"] = ratio(withTime, withoutTime);
  // The engine's share is the difference between the two populations. With totals of 30 ms with
  // rows, 10 ms without and 5 ms for the multimap, the ratio is (30 - 10) / 5 = 4.
  state.counters["engine_ratio_to_multimap"] = ratio(withTime - withoutTime, multimapTime);
  state.counters["definitions"] = static_cast<double>(sample.size());
  state.counters["pairs"] = static_cast<double>(pairs.size());
  state.counters["constraints"] = static_cast<double>(constraints);
  // Subtracting the heap of the model without rows leaves what the rows added: 900000 less 500000
  // bytes over 200 constraints gives 2000 each. It is 0 when the engine made no constraints.
  state.counters["heap_bytes_per_constraint"] = constraints ? (withHeap - withoutHeap) / constraints : 0;
}
BENCHMARK(BM_ColourRowsEngineInitialisationAgainstMultimap)->Unit(benchmark::kMillisecond);

}  // namespace
