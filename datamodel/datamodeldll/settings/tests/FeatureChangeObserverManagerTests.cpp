// Feature changes: the subject hash against an independent implementation, the registration
// fan-out, matching and bundling, delivery order across re-entrant changes, revoke and replace,
// and capability paths.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../../../attributes/tests/ModelFixture.h"
#include "CapabilityIdWithContext.h"
#include "FeatureChangeObserverManager.h"
#include "FeatureIdWithContext.h"
#include "RecordingObserver.h"
#include "TempRoot.h"

// POSIX leaves the declaration of this variable to the program. It has to stand outside the
// unnamed namespace, since inside it would name a different variable. RunProgram passes it on, so
// the child gets the environment of the test.
extern char** environ;

namespace {

using namespace model_fixture;
using SharedPath = FeatureChangeObserverManager::SharedPath;
using namespace DataModelIds;

// The numbers are read left to right from the outermost step to the leaf: {kCovers, 1001, kMedia}
// is the media of item 1 of the covers. An empty list gives an empty path.
SharedPath PathOf(std::vector<LONG> const& elements) {
  // Numbers below 1000 are features, the others items (number - 1000).
  auto path = std::make_unique<FeatureIdWithContext>();
  for (LONG element : elements) {
    // The boundary belongs to the items: 1000 stands for item 0. A feature number must therefore
    // stay below 1000, or it would be pushed as an item.
    if (element >= 1000) {
      path->PushListOfValuesItemId(ListOfValuesItemId(static_cast<std::uint32_t>(element - 1000)));
    } else {
      path->PushSetting(FeatureId(Feature(element)));
    }
  }
  return SharedPath(path.release());
}

// A default FeatureId is the wildcard, so this path has a single step that matches any feature. As
// the leaf itself is the wildcard, there is no concrete feature through which the registration
// could be looked up.
SharedPath AnyFeature() {
  auto path = std::make_unique<FeatureIdWithContext>();
  path->PushSetting(FeatureId());
  return SharedPath(path.release());
}

class FeatureChangeTest : public ::testing::Test {
 protected:
  // Declared first, so the model is set up before the manager exists and goes away after it.
  ModelFixture m_fixture;
  std::vector<Delivery> m_log;
  FeatureChangeObserverManager m_manager{CXString(u"DataModelFeatureChangeObserverManager")};

  /// Stages a change of `path` for every settings instance and every exact kind, then delivers.
  void NotifyEveryInstanceAndKind(SharedPath const& path) {
    // The loops run over the numbers between the named ends, so the enumerators have to stay
    // contiguous. The kind for "any but parent" lies inside the range and is left out because it
    // is a wildcard that stands for several kinds.
    for (LONG settings = SETTINGS_CURRENT; settings <= SETTINGS_TEMP; ++settings)
      for (LONG change = FEAT_CHANGE_STATE_CHANGED; change <= FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED; ++change)
        if (change != FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED)
          m_manager.AddNotification(static_cast<SettingsEnum>(settings), path, static_cast<FeatureChangeEnum>(change));
    // Delivery waits until all changes are staged, so an observer with one priority gets them in
    // one bundle and m_log gains one entry for it.
    m_manager.NotifyObservers();
  }
};

/// Runs a program found on the PATH with arguments and answers its exit status.
int RunProgram(std::vector<std::string> args) {
  // The pointers refer to the characters of the strings in args, which is a copy held for the
  // whole call, so they stay valid while the program is started. The null pointer marks the end of
  // the list, as the spawn call requires.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp reports failure through its return value, with 0 for success. The answer of -1
  // cannot be mistaken for an exit status, which lies between 0 and 255.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // The exit status has a meaning only when the child ended normally. A child killed by a signal
  // therefore gives -1 too, and the caller's comparison with 0 fails.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Writes 400 random subjects with their hashes to a file and lets a Python script work on the same
// data; exit status 0 counts as agreement. A line holds the instance, the kind, the checksum
// values of the path, an equals sign and the hash.
TEST_F(FeatureChangeTest, SubjectHashMatchesAnIndependentImplementation) {
  tlm::testing::TempRoot root;
  const std::filesystem::path data = root.Path() / "hashes.txt";
  // The seed is fixed and the standard defines the sequence of this generator, so a failing sample
  // comes up again on the next run.
  std::mt19937 random(20261231);
  const LONG features[] = {kCopies, kMedia, kMediaAlt, kPageRanges, kCovers, kMediaType};
  {
    // The block closes the stream at its end. Without it, buffered lines might not be in the file
    // yet when the script reads it.
    std::ofstream out(data);
    for (int sample = 0; sample < 400; ++sample) {
      auto path = std::make_unique<FeatureIdWithContext>();
      // The length runs from 0 to 6, so the empty path is among the samples.
      const int length = static_cast<int>(random() % 7);
      for (int i = 0; i < length; ++i) {
        // About one step in three is an item with an arbitrary 32-bit number; the others come from
        // the six features.
        if (random() % 3 == 0) {
          path->PushListOfValuesItemId(ListOfValuesItemId(static_cast<std::uint32_t>(random())));  // large sums wrap
        } else {
          path->PushSetting(FeatureId(Feature(features[random() % std::size(features)])));
        }
      }
      // The offsets start at 0, so the wildcard instance and the wildcard kind are hashed as well
      // as the concrete ones: 0 to 7 for the instance and 0 to 14 for the kind.
      const auto settings = static_cast<SettingsEnum>(SETTINGS_ANY + random() % 8);
      const auto change = static_cast<FeatureChangeEnum>(FEAT_CHANGE_ANY + random() % 15);
      FeatureChangeObserverSubject subject(settings, SharedPath(path.release()), change);
      out << settings << ' ' << change;
      // The values are read back from the subject, not from the path that was built, so the file
      // shows what the subject itself holds.
      for (std::uint32_t value : subject.GetSettingIdWithContext().GetSettingIdWithContextVectorChecksum())
        out << ' ' << value;
      out << " = " << subject.GetHashValue() << '\n';
    }
  }
  const std::string script = TLM_SOURCE_DIR "/datamodel/datamodeldll/settings/tests/FeatureChangeSubjectHash.py";
  // The test needs python3 on the PATH. When it cannot be run, the result is not 0 and the test
  // fails instead of being skipped.
  EXPECT_EQ(RunProgram({"python3", script, data.string()}), 0);
}

/// Counts the subjects a registration stands for, by kind of storage.
class CountingOperator : public BaseFeatureChangeRegistrationOperator {
 public:
  using BaseFeatureChangeRegistrationOperator::BaseFeatureChangeRegistrationOperator;
  // Called once for each subject that the registration is expanded into. It just counts and
  // registers nothing, so the fan-out can be measured by itself.
  void operator()(SharedPtr<ObserverRef>&, FeatureChangeObserverSubject const& subject) override {
    // The conditional expression yields the counter itself, not a copy of its value, so the
    // increment changes the chosen member.
    ++(subject.HasWildcards() ? wildcard : concrete);
  }
  int concrete = 0;
  int wildcard = 0;
};

// Wildcards of instance and kind are expanded into concrete subjects, which multiplies the counts:
// leaving out one of the 12 kinds turns 7 x 12 = 84 into 7 x 11 = 77. A wildcard in the path
// cannot be expanded this way, so even "any kind" stays a single subject there.
TEST_F(FeatureChangeTest, FanOutOfInstanceAndKindWildcards) {
  RecordingObserver observer("o", m_log);
  struct Case {
    SettingsEnum settings;
    FeatureChangeEnum change;
    bool wildcardPath;
    int concrete, wildcard;
  } const cases[] = {
      {SETTINGS_ANY, FEAT_CHANGE_ANY, false, 84, 0},  // 7 instances x 12 kinds
      {SETTINGS_ANY, FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, false, 77, 0},  // 7 x 11
      {SETTINGS_CURRENT, FEAT_CHANGE_ANY, false, 12, 0},
      {SETTINGS_ANY, FEAT_CHANGE_VALUE_CHANGED, false, 7, 0},
      {SETTINGS_CURRENT, FEAT_CHANGE_VALUE_CHANGED, false, 1, 0},
      {SETTINGS_CURRENT, FEAT_CHANGE_ANY, true, 0, 1},  // a wildcard path is stored unchanged
  };
  for (Case const& c : cases) {
    // Each case gets a new counter, so its totals start at 0 and do not include earlier cases.
    CountingOperator counter(m_manager);
    m_manager.ApplyRegistrationOperator(counter, observer, c.settings, c.wildcardPath ? AnyFeature() : PathOf({kMedia}),
                                        c.change, 26007);
    EXPECT_EQ(counter.concrete, c.concrete) << c.settings << ' ' << c.change;
    EXPECT_EQ(counter.wildcard, c.wildcard) << c.settings << ' ' << c.change;
  }
}

// The second observer misses one kind in each of the seven instances, so it hears 84 - 7 = 77
// changes. Its priority of 26008 puts its entry second in the log.
TEST_F(FeatureChangeTest, EveryFannedOutCombinationIsDeliveredAndUnregisteringRemovesThemAll) {
  RecordingObserver all("all", m_log);
  RecordingObserver butParent("butParent", m_log);
  m_manager.RegisterObserver(all, SETTINGS_ANY, PathOf({kMedia}), FEAT_CHANGE_ANY, 26007);
  m_manager.RegisterObserver(butParent, SETTINGS_ANY, PathOf({kMedia}),
                             FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, 26008);
  NotifyEveryInstanceAndKind(PathOf({kMedia}));
  ASSERT_EQ(m_log.size(), 2u);
  EXPECT_EQ(m_log[0].changes.size(), 84u);
  EXPECT_EQ(m_log[1].changes.size(), 77u);
  // The same wildcards have to be given as in the registration, so that they expand to the same
  // subjects. HasObservers would stay true if a single one were left.
  m_manager.UnregisterObserver(all, SETTINGS_ANY, PathOf({kMedia}), FEAT_CHANGE_ANY, 26007);
  m_manager.UnregisterObserver(butParent, SETTINGS_ANY, PathOf({kMedia}),
                               FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, 26008);
  EXPECT_FALSE(m_manager.HasObservers());
}

// Registering a path for several (instance, kind) pairs at once, through one reference to the
// observer, registers what one call per pair does: the same changes heard, wildcards fanned out,
// and each pair removed by the one-pair unregistering.
TEST_F(FeatureChangeTest, PairsRegisteredAtOnceAreHeardAndRemovedAsOneByOne) {
  RecordingObserver together("together", m_log);
  RecordingObserver apart("apart", m_log);
  using Pair = FeatureChangeObserverManager::InstanceAndKind;
  // The pairs stand for 1 + 7 + 12 = 20 subjects. The second and the third overlap: a supported
  // change of the capabilities instance belongs to both, so the test also covers a subject that is
  // named twice.
  std::vector<Pair> const pairs{{SettingsInstanceId(SETTINGS_CURRENT), FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED)},
                                {SettingsInstanceId(SETTINGS_ANY), FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED)},
                                {SettingsInstanceId(SETTINGS_CAPABILITIES), FeatureChangeId(FEAT_CHANGE_ANY)}};
  m_manager.RegisterObserver(together, PathOf({kMedia}), {pairs[0], pairs[1], pairs[2]}, 26007);
  for (Pair const& pair : pairs) m_manager.RegisterObserver(apart, pair.settings, PathOf({kMedia}), pair.change, 26008);
  NotifyEveryInstanceAndKind(PathOf({kMedia}));
  ASSERT_EQ(m_log.size(), 2u);
  EXPECT_EQ(m_log[0].observer, "together");
  EXPECT_EQ(m_log[1].observer, "apart");
  ASSERT_EQ(m_log[0].changes.size(), m_log[1].changes.size());
  // Equal sizes alone would also hold for two nearly empty bundles, so a lower bound is checked
  // too.
  EXPECT_GT(m_log[0].changes.size(), 10u);
  // The bundles are compared position by position, so both ways of registering must also yield the
  // same order of changes.
  for (std::size_t i = 0; i < m_log[0].changes.size(); ++i) {
    EXPECT_EQ(m_log[0].changes[i].GetSettingsInstanceId().GetSettingsEnum(),
              m_log[1].changes[i].GetSettingsInstanceId().GetSettingsEnum()) << i;
    EXPECT_EQ(m_log[0].changes[i].GetFeatureChangeId().GetFeatureChangeEnum(),
              m_log[1].changes[i].GetFeatureChangeId().GetFeatureChangeEnum()) << i;
  }
  // The three pairs registered in one call are taken out one at a time, overlap included, and
  // nothing may remain after the last.
  for (Pair const& pair : pairs) {
    m_manager.UnregisterObserver(together, pair.settings, PathOf({kMedia}), pair.change, 26007);
    m_manager.UnregisterObserver(apart, pair.settings, PathOf({kMedia}), pair.change, 26008);
  }
  EXPECT_FALSE(m_manager.HasObservers());
}

// The two equal changes count once for each registered path. The concrete path and the wildcard
// path each match, which gives two entries; both registrations have priority 26007, so the entries
// arrive in a single delivery.
TEST_F(FeatureChangeTest, BundlesDropDuplicatesButKeepEachRegisteredPath) {
  RecordingObserver observer("o", m_log);
  m_manager.RegisterObserver(observer, SETTINGS_CURRENT, PathOf({kMedia}), FEAT_CHANGE_ANY, 26007);
  m_manager.RegisterObserver(observer, SETTINGS_CURRENT, AnyFeature(), FEAT_CHANGE_VALUE_CHANGED, 26007);
  m_manager.AddNotification(SETTINGS_CURRENT, PathOf({kMedia}), FEAT_CHANGE_VALUE_CHANGED);
  m_manager.AddNotification(SETTINGS_CURRENT, PathOf({kMedia}), FEAT_CHANGE_VALUE_CHANGED);
  m_manager.AddNotification(SETTINGS_DEFAULT, PathOf({kMedia}), FEAT_CHANGE_VALUE_CHANGED);  // not registered
  m_manager.NotifyObservers();
  ASSERT_EQ(m_log.size(), 1u);
  ASSERT_EQ(m_log[0].changes.size(), 2u);  // once per registered path that matched
  EXPECT_EQ(m_log[0].priority, 26007u);
  int wildcardMatches = 0;
  for (FeatureChangeNotification const& change : m_log[0].changes) {
    // Each entry carries the path it was registered under. That is the one way to tell the two
    // entries apart here, since instance, kind and changed path are the same.
    ASSERT_NE(change.GetOriginallyRegisteredSetting(), nullptr);
    if (change.GetOriginallyRegisteredSetting()->ContainsWildcards()) ++wildcardMatches;
  }
  EXPECT_EQ(wildcardMatches, 1);
}

// A registration whose path holds a wildcard before a concrete leaf is found through that leaf:
// it hears the leaf's changes in any context and nothing else, beside one on any feature.
TEST_F(FeatureChangeTest, AWildcardPathWithAConcreteLeafHearsOnlyThatLeaf) {
  RecordingObserver leaf("leaf", m_log);
  RecordingObserver any("any", m_log);
  auto path = std::make_unique<FeatureIdWithContext>();
  path->PushSetting(FeatureId());
  path->PushSetting(FeatureId(Feature(kMedia)));
  m_manager.RegisterObserver(leaf, SETTINGS_CURRENT, SharedPath(path.release()), FEAT_CHANGE_VALUE_CHANGED, 26003);
  m_manager.RegisterObserver(any, SETTINGS_CURRENT, AnyFeature(), FEAT_CHANGE_VALUE_CHANGED, 26007);
  // Three changes are staged: media at the top, media of item 1 of the covers, and copies. The
  // registration with the media leaf takes the first two, and the one on any feature takes all
  // three.
  for (std::vector<LONG> const& changed :
       {std::vector<LONG>{kMedia}, std::vector<LONG>{kCovers, 1001, kMedia}, std::vector<LONG>{kCopies}})
    m_manager.AddNotification(SETTINGS_CURRENT, PathOf(changed), FEAT_CHANGE_VALUE_CHANGED);
  m_manager.NotifyObservers();
  ASSERT_EQ(m_log.size(), 2u);
  EXPECT_EQ(m_log[0].observer, "leaf");
  EXPECT_EQ(m_log[0].changes.size(), 2u);  // media at the job level and in a cover, not copies
  EXPECT_EQ(m_log[1].observer, "any");
  EXPECT_EQ(m_log[1].changes.size(), 3u);
}

// After each observer the next one is chosen anew by priority. 26003 runs, then 26007 stages a
// media change, so 26003 is owed again and runs before 26012, which was already waiting.
TEST_F(FeatureChangeTest, AnObserverOwedAgainRunsBeforeHigherPriorities) {
  RecordingObserver values("26003", m_log);
  RecordingObserver sync("26007", m_log);
  RecordingObserver constraints("26012", m_log);
  m_manager.RegisterObserver(values, SETTINGS_CURRENT, PathOf({kMedia}), FEAT_CHANGE_ANY, 26003);
  m_manager.RegisterObserver(sync, SETTINGS_CURRENT, PathOf({kCopies}), FEAT_CHANGE_ANY, 26007);
  m_manager.RegisterObserver(constraints, SETTINGS_CURRENT, PathOf({kCopies}), FEAT_CHANGE_ANY, 26012);
  // The 26007 observer changes the setting that the 26003 observer watches.
  sync.m_react = [this](int calls) {
    // The reaction is limited to the first call, so that the observer adds exactly one further
    // change.
    if (calls == 1) m_manager.AddNotification(SETTINGS_CURRENT, PathOf({kMedia}), FEAT_CHANGE_VALUE_CHANGED);
  };
  m_manager.AddNotification(SETTINGS_CURRENT, PathOf({kMedia}), FEAT_CHANGE_VALUE_CHANGED);
  m_manager.AddNotification(SETTINGS_CURRENT, PathOf({kCopies}), FEAT_CHANGE_VALUE_CHANGED);
  m_manager.NotifyObservers();
  std::vector<std::string> order;
  for (Delivery const& d : m_log) order.push_back(d.observer);
  EXPECT_EQ(order, (std::vector<std::string>{"26003", "26007", "26003", "26012"}));
}

// NotifyObservers is not called here: the delivery has to happen inside AddNotification, which is
// what priority 0 stands for.
TEST_F(FeatureChangeTest, PriorityZeroIsServedAtOnce) {
  RecordingObserver now("now", m_log);
  m_manager.RegisterObserver(now, SETTINGS_CURRENT, PathOf({kMedia}), FEAT_CHANGE_VALUE_CHANGED, 0);
  m_manager.AddNotification(SETTINGS_CURRENT, PathOf({kMedia}), FEAT_CHANGE_VALUE_CHANGED);
  ASSERT_EQ(m_log.size(), 1u);
  EXPECT_EQ(m_log[0].priority, 0u);
}

// Three changes are staged in each pass: a value change and a state change of the current
// settings, and a state change of the supplemental defaults. Any kind in the current settings
// removes the first two and leaves 1; a state change in any instance removes the last two and also
// leaves 1.
TEST_F(FeatureChangeTest, RevokeAndReplaceWidenByWildcards) {
  struct Case {
    SettingsEnum settings;
    FeatureChangeEnum change;
    bool wildcardPath;
    std::size_t left;  // of the three staged notifications
  } const cases[] = {
      {SETTINGS_CURRENT, FEAT_CHANGE_VALUE_CHANGED, false, 2},
      {SETTINGS_CURRENT, FEAT_CHANGE_ANY, false, 1},  // every kind of that instance and path
      {SETTINGS_ANY, FEAT_CHANGE_STATE_CHANGED, false, 1},  // that kind in every instance
      {SETTINGS_ANY, FEAT_CHANGE_ANY, false, 0},
      {SETTINGS_CURRENT, FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, true, 1},  // wildcard step
      {SETTINGS_DEFAULT, FEAT_CHANGE_ANY, false, 3},
  };
  for (bool replace : {false, true}) {
    for (Case const& c : cases) {
      // The log and the manager live on from one pass to the next, so old deliveries are cleared
      // before they could be counted again.
      m_log.clear();
      RecordingObserver observer("o", m_log);
      RecordingObserver now("now", m_log);
      m_manager.RegisterObserver(observer, SETTINGS_ANY, PathOf({kMedia}), FEAT_CHANGE_ANY, 26007);
      m_manager.RegisterObserver(now, SETTINGS_ANY, PathOf({kCopies}), FEAT_CHANGE_ANY, 0);
      m_manager.AddNotification(SETTINGS_CURRENT, PathOf({kMedia}), FEAT_CHANGE_VALUE_CHANGED);
      m_manager.AddNotification(SETTINGS_CURRENT, PathOf({kMedia}), FEAT_CHANGE_STATE_CHANGED);
      m_manager.AddNotification(SETTINGS_SUPPLEMENTAL_DEFAULT, PathOf({kMedia}), FEAT_CHANGE_STATE_CHANGED);
      SharedPath target = c.wildcardPath ? AnyFeature() : PathOf({kMedia});
      if (replace) {
        // The new notification reaches the observer only when it lost one.
        m_manager.ReplaceNotification(c.settings, *target.Get(), c.change, SETTINGS_CURRENT,
                                      *PathOf({kMedia}).Get(), FEAT_CHANGE_OPTIONS_STATE_CHANGED);
      } else {
        // The target path is passed by reference and belongs to the local shared pointer, so it
        // stays valid for the call.
        m_manager.RevokeNotification(c.settings, *target.Get(), c.change);
      }
      m_manager.NotifyObservers();
      const bool lostOne = c.left < 3;
      // A replacement adds one change if it removed at least one. With everything removed, 0 are
      // left and 1 is expected; for SETTINGS_DEFAULT nothing matches, so the 3 staged changes stay
      // and none is added.
      const std::size_t expected = c.left + (replace && lostOne ? 1 : 0);
      std::size_t delivered = 0;
      // The changes are summed over all deliveries to "o", so the check does not depend on how
      // they are bundled.
      for (Delivery const& d : m_log)
        if (d.observer == "o") delivered += d.changes.size();
      EXPECT_EQ(delivered, expected) << (replace ? "replace " : "revoke ") << c.settings << ' ' << c.change;
      // Both observers end with this pass while the manager goes on, so they have to be
      // unregistered here; a later pass would otherwise reach objects that no longer exist.
      m_manager.UnregisterObserver(observer, SETTINGS_ANY, PathOf({kMedia}), FEAT_CHANGE_ANY, 26007);
      m_manager.UnregisterObserver(now, SETTINGS_ANY, PathOf({kCopies}), FEAT_CHANGE_ANY, 0);
    }
  }
}

// Nothing is staged for media, so there is nothing to replace and the new change is not staged for
// the observer at 26007. The observer of priority 0 hears it all the same, because it is not
// served from the staged changes.
TEST_F(FeatureChangeTest, AReplacementThatMatchedNothingReachesOnlyPriorityZero) {
  RecordingObserver staged("staged", m_log);
  RecordingObserver now("now", m_log);
  m_manager.RegisterObserver(staged, SETTINGS_CURRENT, PathOf({kCopies}), FEAT_CHANGE_ANY, 26007);
  m_manager.RegisterObserver(now, SETTINGS_CURRENT, PathOf({kCopies}), FEAT_CHANGE_ANY, 0);
  // The paths come from temporaries that live until the end of this statement, so the references
  // are valid for the length of the call.
  m_manager.ReplaceNotification(SETTINGS_CURRENT, *PathOf({kMedia}).Get(), FEAT_CHANGE_VALUE_CHANGED, SETTINGS_CURRENT,
                                *PathOf({kCopies}).Get(), FEAT_CHANGE_VALUE_CHANGED);
  m_manager.NotifyObservers();
  ASSERT_EQ(m_log.size(), 1u);
  EXPECT_EQ(m_log[0].observer, "now");
}

// For three capability types the subject turns a value change into a kind of its own, while
// supported values keep the value change. In all four cases the path becomes that of the plain
// feature.
TEST_F(FeatureChangeTest, CapabilityValueChangesBecomeTheirKindOnTheFeaturePath) {
  struct Case {
    CapabilityTypeEnum type;
    FeatureChangeEnum announced;
  } const cases[] = {
      {CAPTYPE_SUPPORTED_FEATURES, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED},
      {CAPTYPE_REQUIRED_FEATURES, FEAT_CHANGE_REQUIRED_FEATURES_CHANGED},
      {CAPTYPE_USER_DEFINABLE, FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED},
      {CAPTYPE_SUPPORTED_VALUES, FEAT_CHANGE_VALUE_CHANGED},
  };
  for (Case const& c : cases) {
    SharedPath capability(new CapabilityIdWithContext(FeatureIdWithContext(FeatureId(Feature(kMedia))), c.type));
    FeatureChangeObserverSubject subject(SETTINGS_CURRENT, capability, FEAT_CHANGE_VALUE_CHANGED);
    EXPECT_EQ(subject.GetFeatureChangeId().GetFeatureChangeEnum(), c.announced);
    EXPECT_TRUE(subject.GetSettingIdWithContext().IsEqual(*PathOf({kMedia}).Get()));
    EXPECT_FALSE(subject.HasWildcards());
  }
  RecordingObserver observer("o", m_log);
  // The registration names the feature path and the converted kind, while the change is added with
  // a capability path and a value change. They meet only if the subject of the change is converted
  // before the look-up.
  m_manager.RegisterObserver(observer, SETTINGS_CAPABILITIES, PathOf({kMedia}), FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED,
                             26002);
  m_manager.AddNotification(SETTINGS_CAPABILITIES,
                            SharedPath(new CapabilityIdWithContext(FeatureIdWithContext(FeatureId(Feature(kMedia))),
                                                                 CAPTYPE_SUPPORTED_FEATURES)),
                            FEAT_CHANGE_VALUE_CHANGED);
  m_manager.NotifyObservers();
  EXPECT_EQ(m_log.size(), 1u);
}

// The default kind is the wildcard. The flag of the dump text chooses between the number, as in
// "FeatureChangeId=22003", and the name; a number without a name gives "UNKNOWN!".
TEST(FeatureChangeId, NamesAndDumps) {
  EXPECT_EQ(FeatureChangeId().GetFeatureChangeEnum(), FEAT_CHANGE_ANY);
  EXPECT_TRUE(FeatureChangeId::GetDebugDisplayString(FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED) ==
              CXString(u"FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED"));
  EXPECT_TRUE(FeatureChangeId::GetDebugDisplayString(static_cast<FeatureChangeEnum>(22016)) == CXString(u"UNKNOWN!"));
  EXPECT_TRUE(FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED).GetDumpDisplayString(false) == CXString(u"FeatureChangeId=22003"));
  EXPECT_TRUE(FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED).GetDumpDisplayString(true) ==
              CXString(u"FEAT_CHANGE_VALUE_CHANGED"));
}

}  // namespace

// IsObserved asks the filters before it builds a subject: it must answer as the full look-up
// does for every mix of exact, indexed-wildcard and unindexed-wildcard registrations.
TEST_F(FeatureChangeTest, IsObservedAnswersAsTheSubjectsLookUp) {
  RecordingObserver observer("o", m_log);
  std::mt19937 random(20270101);
  const LONG features[] = {kCopies, kMedia, kMediaAlt, kPageRanges, kCovers, kMediaType};
  // Builds a path of one to three steps. An item is not used as the first step, and item numbers
  // are just 0 or 1, so that random registrations and samples meet often enough.
  auto randomPath = [&](bool wildcards) {
    auto path = std::make_unique<FeatureIdWithContext>();
    const int length = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < length; ++i) {
      if (wildcards && random() % 4 == 0) {
        path->PushSetting(FeatureId());
      } else if (i > 0 && random() % 4 == 0) {
        path->PushListOfValuesItemId(ListOfValuesItemId(static_cast<std::uint32_t>(random() % 2)));
      } else {
        path->PushSetting(FeatureId(Feature(features[random() % std::size(features)])));
      }
    }
    return SharedPath(path.release());
  };
  // The wildcard has to stay the first element here and in the list of kinds: registrations draw
  // from the whole list, while samples skip index 0 and so carry a concrete instance and kind.
  const SettingsEnum instances[] = {SETTINGS_ANY, SETTINGS_CURRENT, SETTINGS_DEFAULT, SETTINGS_CAPABILITIES};
  const FeatureChangeEnum kinds[] = {FEAT_CHANGE_ANY, FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_SUPPORTED_CHANGED,
                                     FEAT_CHANGE_REQUIRED_CHANGED, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED};
  int observed = 0;
  // Registrations are kept from round to round. Round 0 checks the empty manager, rounds 1 and 2
  // use exact paths, and from round 3 on paths may hold wildcards.
  for (int round = 0; round < 6; ++round) {
    // Each round adds registrations: none at first, then exact ones, then wildcard ones too.
    for (int n = 0; n < (round == 0 ? 0 : 3); ++n) {
      m_manager.RegisterObserver(observer, instances[random() % std::size(instances)], randomPath(round >= 3),
                                 kinds[random() % std::size(kinds)], 26007);
    }
    // Random paths might not end in a wildcard, so the last round adds one that surely does, for a
    // kind and an instance that the samples use.
    if (round == 5) m_manager.RegisterObserver(observer, SETTINGS_CURRENT, AnyFeature(), FEAT_CHANGE_SUPPORTED_CHANGED, 26007);
    for (int sample = 0; sample < 300; ++sample) {
      const SettingsEnum settings = instances[1 + random() % (std::size(instances) - 1)];
      const FeatureChangeEnum change = kinds[1 + random() % (std::size(kinds) - 1)];
      // Every tenth sample may itself hold a wildcard in its path, so the two answers are compared
      // for such paths too.
      SharedPath path = randomPath(sample % 10 == 0);
      if (sample % 7 == 0) {
        // The cast is valid because randomPath builds a FeatureIdWithContext. The new path is
        // constructed from the old one before the assignment replaces it.
        path = SharedPath(new CapabilityIdWithContext(static_cast<FeatureIdWithContext const&>(*path.Get()),
                                                      CAPTYPE_SUPPORTED_FEATURES));
      }
      // The full look-up through a subject serves as the reference, so the test needs no expected
      // values of its own.
      const bool expected = m_manager.HasMatchingEntries(FeatureChangeObserverSubject(settings, path, change));
      EXPECT_EQ(m_manager.IsObserved(settings, path, change), expected) << round << ' ' << sample;
      observed += expected ? 1 : 0;
    }
  }
  // If no sample matched, both ways would agree on false throughout and prove little; of the 1800
  // samples more than 20 must be observed.
  EXPECT_GT(observed, 20);  // the table reaches both answers
}
