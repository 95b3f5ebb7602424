// Generated models of a few option features and restrictions between them over a real data
// model: after each scripted user change an independent Python script confirms that every
// restriction holds and the user's change stands; the same scripts over the in-memory test host
// give the same settings and the same changes.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "Condition.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintEngineMkIIHost.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "EngineTestHost.h"
#include "ICapabilitiesIntegrator.h"
#include "IConstraintsIntegratorMkII.h"
#include "ListOfFeaturesRef.h"
#include "MultiValueCondition.h"
#include "OptionFeatureRef.h"
#include "OptionValue.h"
#include "Settings.h"
#include "SourceDataIntegratorInterfaces.h"
#include "ValSet.h"

extern char** environ;

namespace {

using namespace DataModelIds;

constexpr LONG kUnspecified = 5001;

/// The pool: real option features of the job and their values.
struct PoolFeature {
  LONG feature;
  std::vector<LONG> values;
};
std::vector<PoolFeature> const kPool = {
    {46, {5420, 5421, 5422}},   // sides
    {139, {6380, 6381, 6415}},  // output-bin
    {45, {5410, 5411}},         // sheet-collate
    {3, {5010, 5011, 5012}},    // tlmd-ms-orientation
    {9, {5970, 5971}},          // tlmd-ms-color-mode
};

FeatureId F(LONG n) { return FeatureId(static_cast<tagFeatureEnum>(n)); }
ValueId V(LONG n) { return ValueId(static_cast<tagValueEnum>(n)); }

struct Restriction {
  LONG trigger;
  std::vector<LONG> when;
  LONG target;
  std::vector<LONG> then;
};

/// A generated model: its features in rank order (the first ranks highest), restrictions from a
/// higher-ranked trigger to a lower-ranked target, and a script of user changes.
struct Generated {
  std::vector<PoolFeature> features;
  std::vector<Restriction> restrictions;
  std::vector<std::pair<LONG, LONG>> script;
};

std::vector<LONG> Subset(std::vector<LONG> const& values, std::mt19937& random) {
  std::vector<LONG> subset;
  while (subset.empty() || subset.size() == values.size()) {
    subset.clear();
    for (LONG value : values)
      if (random() % 2) subset.push_back(value);
  }
  return subset;
}

Generated Generate(unsigned int seed) {
  std::mt19937 random(seed);
  Generated model;
  std::vector<PoolFeature> pool = kPool;
  std::shuffle(pool.begin(), pool.end(), random);
  model.features.assign(pool.begin(), pool.begin() + 3 + random() % 2);
  std::size_t const count = 4 + random() % 3;
  while (model.restrictions.size() < count) {
    std::size_t a = random() % model.features.size(), b = random() % model.features.size();
    if (a == b) continue;
    if (a > b) std::swap(a, b);
    model.restrictions.push_back({model.features[a].feature, Subset(model.features[a].values, random),
                                  model.features[b].feature, Subset(model.features[b].values, random)});
  }
  for (int i = 0; i < 6; ++i) {
    PoolFeature const& feature = model.features[random() % model.features.size()];
    model.script.emplace_back(feature.feature, feature.values[random() % feature.values.size()]);
  }
  return model;
}

Condition OneOf(LONG feature, std::vector<LONG> const& values) {
  ValSet set;
  for (LONG value : values) set.Add(V(value));
  return Condition(MultiValueCondition(ConstrainableFeature(F(feature)), EQUAL_TO, set, ConditionOptions()));
}

SharedPtr<ConstraintMkIIDefinition> Definition(Restriction const& r) {
  return SharedPtr<ConstraintMkIIDefinition>(
      new ConstraintMkIIDefinition(OneOf(r.trigger, r.when), OneOf(r.target, r.then), ConstraintMkIIOptions()));
}

/// What a run leaves after population and after each change: every value, and the changes made by
/// constraints, each as "<constraint's place among the engine's constraints> <feature>=<value>".
struct Outcome {
  std::map<LONG, LONG> populated;
  bool populationLimited = false;
  std::map<LONG, bool> required;  // as the data model answers, for the in-memory host to answer alike
  std::vector<std::map<LONG, LONG>> states;
  std::vector<std::vector<std::string>> sets;
  std::vector<bool> limited;
};

std::size_t PlaceOf(ConstraintEngineMkII const& engine, std::uint32_t id) {
  std::vector<ConstraintMkII*> const constraints = engine.GetConstraints();
  for (std::size_t i = 0; i < constraints.size(); ++i)
    if (constraints[i]->GetConstraintId() == id) return i;
  return constraints.size();
}

bool AnyAtLimit(ConstraintEngineMkII const& engine) {
  for (ConstraintMkII* constraint : engine.GetConstraints())
    if (constraint->GetTotalExecutionsForUserInitiatedChange() >= ConstraintMkII::kMaxRunsPerChange) return true;
  return false;
}

/// The script over a real data model.
Outcome RunOnModel(Generated const& generated) {
  ManagerFixture fixture;
  DataModelManager& manager = *fixture.manager;
  std::vector<std::string> trace;
  TracingDataSource source("source", trace);
  source.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    IConstraintsIntegratorMkII& constraints = integrator.GetConstraintsIntegrator();
    for (PoolFeature const& f : generated.features) {
      caps.AddSupportedFeature(FeatureIdWithContext(), F(f.feature), true);
      std::vector<ValueId> values;
      for (LONG value : f.values) values.push_back(V(value));
      caps.SetSupportedValues(FeatureIdWithContext(F(f.feature)), values, false);
      integrator.GetDefaultSettings().GetOptionFeature(F(f.feature)).SetValue(V(f.values.front()), true, false);
      manager.GetConstraintEngineMkII()->AssignOrderNumber(FeatureIdWithContext(F(f.feature)));
    }
    for (Restriction const& r : generated.restrictions) constraints.AddConstraintDefinition(Definition(r));
  };
  Outcome outcome;
  bool limited = false;
  bool populating = true;
  auto sink = [&](ConstraintEngineMkIIHost::TraceStep const& step) {
    ConstraintEngineMkII& engine = *manager.GetConstraintEngineMkII();
    if (std::string(step.what) == "ran") limited = limited || AnyAtLimit(engine);
    if (populating || std::string(step.what) != "set" || !step.feature) return;
    auto const* option = dynamic_cast<OptionValue const*>(step.value);
    LONG const value = option ? option->GetValueIdValueIncludeUnspecified().GetValueEnum() : 0;
    outcome.sets.back().push_back(std::to_string(PlaceOf(engine, step.constraintId)) + " " +
                                  std::to_string(step.feature->GetFeatureId().GetFeatureEnum()) + "=" +
                                  std::to_string(value));
  };
  auto state = [&] {
    std::map<LONG, LONG> values;
    for (PoolFeature const& f : generated.features) {
      ValueId held;
      bool const has =
          manager.GetFeatures().GetOptionFeature(F(f.feature)).GetValue(held, OptionFeatureRef::UFAE_WARN_IF_UNSUPPORTED) &&
          manager.GetCurrentSettingsRef().IsSettingSpecified(FeatureIdWithContext(F(f.feature)));
      values[f.feature] = has ? held.GetValueEnum() : kUnspecified;
    }
    return values;
  };
  // Traced from the start: population runs the constraints too.
  manager.GetConstraintsIntegrator();
  ConstraintEngineMkII& engine = *manager.GetConstraintEngineMkII();
  auto& host = static_cast<ConstraintEngineMkIIHost&>(engine.GetHost());
  host.SetTraceSink(sink);
  std::vector<DataSource*> sources{&source};
  manager.PopulateFromSourceData(sources, false);
  populating = false;
  outcome.populated = state();
  for (PoolFeature const& f : generated.features)
    outcome.required[f.feature] = host.IsFeatureRequired(FeatureIdWithContext(F(f.feature)));
  outcome.populationLimited = limited;
  for (auto const& [feature, value] : generated.script) {
    outcome.sets.emplace_back();
    limited = false;
    manager.GetFeatures().GetOptionFeature(F(feature)).SetValue(V(value), true, false);
    outcome.states.push_back(state());
    outcome.limited.push_back(limited);
  }
  host.SetTraceSink({});
  return outcome;
}

/// The same script over the in-memory test host, whose features are required where the model's are.
Outcome RunInMemory(Generated const& generated, std::map<LONG, bool> const& required) {
  auto* host = new engine_test::EngineTestHost;
  SharedPtr<IConstraintEngineMkIIHost> shared(host);
  ConstraintEngineMkII engine(shared);
  host->Row(FeatureIdWithContext()).value = 1;  // the job holds a value
  for (PoolFeature const& f : generated.features) {
    engine_test::StoreRow& row = host->Row(FeatureIdWithContext(F(f.feature)));
    row.option = true;
    row.options = f.values;
    row.value = f.values.front();
    row.defaultValue = f.values.front();  // the model's factory default, specified
    row.required = required.at(f.feature);
    engine.AssignOrderNumber(FeatureIdWithContext(F(f.feature)));
  }
  for (Restriction const& r : generated.restrictions) engine.AddConstraintDefinition(Definition(r));
  engine.Initialize();
  // Population announces every setting it makes.
  for (PoolFeature const& f : generated.features) host->Changed(FeatureIdWithContext(F(f.feature)));
  host->Settle();
  Outcome outcome;
  for (PoolFeature const& f : generated.features) {
    engine_test::StoreRow& row = host->Row(FeatureIdWithContext(F(f.feature)));
    outcome.populated[f.feature] = row.specified ? row.value : kUnspecified;
  }
  for (auto const& [feature, value] : generated.script) {
    host->log.clear();
    // The data model announces no change when the value stays: neither does the user here.
    engine_test::StoreRow& changed = host->Row(FeatureIdWithContext(F(feature)));
    if (!changed.specified || changed.value != value) host->UserSets(FeatureIdWithContext(F(feature)), value);
    std::vector<std::string> sets;
    for (std::string const& line : host->log) {
      // "set [F] by ID = V"
      if (line.rfind("set [", 0) != 0) continue;
      std::size_t const close = line.find(']');
      std::size_t const by = line.find(" by ");
      std::size_t const equals = line.find(" = ");
      std::uint32_t const id = static_cast<std::uint32_t>(std::stoul(line.substr(by + 4, equals - by - 4)));
      sets.push_back(std::to_string(PlaceOf(engine, id)) + " " + line.substr(5, close - 5) + "=" +
                     line.substr(equals + 3));
    }
    outcome.sets.push_back(sets);
    std::map<LONG, LONG> state;
    for (PoolFeature const& f : generated.features) {
      engine_test::StoreRow& row = host->Row(FeatureIdWithContext(F(f.feature)));
      state[f.feature] = row.specified ? row.value : kUnspecified;
    }
    outcome.states.push_back(state);
    outcome.limited.push_back(false);
  }
  return outcome;
}

std::string Joined(std::vector<LONG> const& values) {
  std::string text;
  for (LONG value : values) text += (text.empty() ? "" : ",") + std::to_string(value);
  return text;
}

int RunPython(std::string const& script, std::string const& input) {
  std::vector<std::string> args{"python3", script, input};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr unsigned int kSeeds = 40;

}  // namespace

TEST(GeneratedModels, EveryRestrictionHoldsAfterEachChangeAsAnIndependentCheckerSees) {
  std::filesystem::path const file =
      std::filesystem::temp_directory_path() / ("tlm-generated-" + std::to_string(getpid()) + ".tsv");
  {
    std::ofstream out(file);
    for (unsigned int seed = 1; seed <= kSeeds; ++seed) {
      Generated const generated = Generate(seed);
      out << "model\t" << seed << '\n';
      for (Restriction const& r : generated.restrictions)
        out << "restriction\t" << r.trigger << '\t' << Joined(r.when) << '\t' << r.target << '\t' << Joined(r.then)
            << '\n';
      Outcome const outcome = RunOnModel(generated);
      out << "populated\t" << (outcome.populationLimited ? 1 : 0);
      for (auto const& [feature, value] : outcome.populated) out << '\t' << feature << '=' << value;
      out << '\n';
      for (std::size_t i = 0; i < generated.script.size(); ++i) {
        out << "change\t" << generated.script[i].first << '\t' << generated.script[i].second << '\t'
            << (outcome.limited[i] ? 1 : 0) << '\n';
        out << "state";
        for (auto const& [feature, value] : outcome.states[i]) out << '\t' << feature << '=' << value;
        out << '\n';
      }
    }
  }
  int const verdict = RunPython(TLM_SOURCE_DIR "/constraintengine/tests/check_restrictions.py", file.string());
  EXPECT_EQ(verdict, 0) << "the checker found violations in " << file;
  if (verdict == 0) std::filesystem::remove(file);
}

TEST(GeneratedModels, TheInMemoryHostAndTheDataModelsHostAgree) {
  for (unsigned int seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE(seed);
    Generated const generated = Generate(seed);
    Outcome const model = RunOnModel(generated);
    Outcome const memory = RunInMemory(generated, model.required);
    EXPECT_EQ(model.populated, memory.populated);
    EXPECT_EQ(model.states, memory.states);
    EXPECT_EQ(model.sets, memory.sets);
  }
}
