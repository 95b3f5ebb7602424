// The import discipline through the settings importer: what ends specified, what is written
// and which settings the target's observers are told of, as a table of small trees; the list
// primitives per action; the time-zone offset; the supported-feature notification manager and
// the list-of-features notifier through fakes; an import failing part-way.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../datamodeldll/settings/tests/FakeDataModelServices.h"
#include "Attribute.h"
#include "AttributeFilterCreator.h"
#include "CapabilitiesManager.h"
#include "CapabilityId.h"
#include "CapabilityIdWithContext.h"
#include "DateTimeValue.h"
#include "DisableSettingsNotifications.h"
#include "ExceptionClasses.h"
#include "FeatureChangeObserverManager.h"
#include "IListOfFeaturesNotifier.h"
#include "IObserver.h"
#include "IntegerValue.h"
#include "ListOfAttributes.h"
#include "ListOfValues.h"
#include "OptionValue.h"
#include "Settings.h"
#include "SettingsContext.h"
#include "SettingsImporter.h"
#include "SingleSettingsImportState.h"
#include "StringValue.h"
#include "SupportedFeatureNotificationManager.h"
#include "TranslatorFixture.h"

namespace {

using namespace translator_fixture;
using Kind = AttributeValue::AttributeValueEnum;

// ---- Building and reading trees by hand -----------------------------------------------------

std::unique_ptr<AttributeValue> Int(LONG value, bool specified = true) {
  // A value built unspecified still holds its number, so Int(7, false) shows as "u7" rather than
  // as absent. The import cases rely on this to tell a kept old value from a written one.
  auto v = std::make_unique<IntegerValue>(value);
  if (!specified) v->SetIsSpecified(false);
  return v;
}

std::unique_ptr<AttributeValue> Text(char16_t const* text) { return std::make_unique<StringValue>(CXString(text)); }

/// Adds a child of `feature` to a list of attributes and answers its value.
AttributeValue& Put(ListValue& list, LONG feature, std::unique_ptr<AttributeValue> value) {
  // The list takes ownership of the new attribute, so the returned reference stays good only as
  // long as the attribute remains in that list. Callers nest calls on it to build a subtree from
  // the outside in.
  return *list.AddAttribute(std::make_unique<Attribute>(F(feature), std::move(value)))->GetValue();
}

// Adds an empty nested list and returns it for filling. A kind other than AVTE_LISTOFVALUES yields
// a ListOfAttributes, and the flag is set on the list itself, not on what is later put into it, so
// an unspecified list can hold specified children.
ListValue& PutList(ListValue& list, LONG feature, Kind kind, bool specified = true) {
  std::unique_ptr<AttributeValue> value;
  if (kind == AttributeValue::AVTE_LISTOFVALUES) {
    value = std::make_unique<ListOfValues>();
  } else {
    value = std::make_unique<ListOfAttributes>();
  }
  value->SetIsSpecified(specified);
  return Put(list, feature, std::move(value)).GetListValue();
}

ListOfValues& PutInts(ListValue& list, LONG feature, std::vector<LONG> const& items) {
  // The downcast holds because PutList builds a ListOfValues for exactly this kind. With no items
  // the result is a specified, empty list, which shows as "v#0".
  auto& values = static_cast<ListOfValues&>(PutList(list, feature, AttributeValue::AVTE_LISTOFVALUES));
  for (LONG item : items) values.AddAttributeValue(Int(item));
  return values;
}

/// The value at a path of features (and negative item ids, -1 - index), or null.
AttributeValue const* At(Settings const& settings, std::vector<LONG> const& path) {
  AttributeValue const* value = settings.GetRootList();
  for (LONG element : path) {
    // A path that is missing or runs through a value that is not a list answers null here instead
    // of failing, which lets a case expect "-" at any depth.
    if (!value || !value->IsList()) return nullptr;
    ListValue const& list = value->GetListValue();
    // Decodes an item id: -1 becomes index 0 and -2 becomes index 1, so {kOptions, -2} is the
    // second item of that list. Feature numbers must therefore never be negative in these paths.
    Attribute const* child = element < 0 ? list.FindAttributeByIndex(static_cast<std::uint32_t>(-1 - element))
                                         : list.FindAttribute(F(element));
    value = child ? child->GetValue() : nullptr;
  }
  return value;
}

/// "v" / "u" with the integer, text or item count of the value; "-" when absent.
std::string Show(AttributeValue const* value) {
  if (!value) return "-";
  // The prefix reflects the value's own flag only. A list shown as "u#1" may hold a specified
  // item, and the count includes unspecified children.
  std::string out = value->IsSpecified() ? "v" : "u";
  switch (value->GetAttributeValueType()) {
    case AttributeValue::AVTE_INTEGER:
      return out + std::to_string(static_cast<IntegerValue const*>(value)->GetInteger());
    case AttributeValue::AVTE_STRING: {
      std::u16string text(static_cast<LPCWSTR>(static_cast<StringValue const*>(value)->GetAsCpssString()));
      // Each UTF-16 unit is narrowed to one char, so expected texts have to stay within ASCII to
      // compare properly.
      return out + std::string(text.begin(), text.end());
    }
    case AttributeValue::AVTE_LISTOFVALUES:
    case AttributeValue::AVTE_LISTOFATTRIBUTES:
      return out + "#" + std::to_string(value->GetListValue().GetSize());
    default:
      return out;
  }
}

/// A path as text: feature numbers with "/" between, item ids as "[i]".
std::string Describe(SettingIdWithContext const& path) {
  std::string out;
  for (SettingIdWithContextIterator it = path.GetIterator(); it.MoreAttributeIds();) {
    AttributeId const& id = it.GetNext();
    if (id.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID) {
      // An item index is appended without a slash, while a feature gets one whenever text already
      // precedes it. Items of kCovers therefore read as the number, "[0]", then "/" and the
      // child's feature. A path with no ids gives an empty string.
      out += "[" + std::to_string(static_cast<ListOfValuesItemId const&>(id).GetItemIndex()) + "]";
    } else {
      if (!out.empty()) out += "/";
      // Capability ids take this branch as well and differ only by the trailing "c", so the
      // capability of feature 2 reads "2c" and cannot be mistaken for the setting "2".
      out += std::to_string(static_cast<SettingId const&>(id).GetFeatureEnum());
      if (id.GetAttributeIdType() == AttributeId::AIE_CAPABILITYID) out += "c";
    }
  }
  return out;
}

// Turns a set of paths into sorted, unique texts, so expectations compare as whole sets and do not
// depend on the order in which the paths were collected.
std::set<std::string> Describe(SetOfSettingIds const& set) {
  std::vector<SetOfSettingIds::SharedPath> paths;
  set.PopulateVector(paths);
  std::set<std::string> out;
  for (auto const& path : paths) out.insert(Describe(*path.Get()));
  return out;
}

// ---- The fixture ------------------------------------------------------------------------------

/// Makes the target observed; what reaches the observers is read from the target's own table of
/// announced paths. It observes every path: an announcement that reaches no registration is
/// delivered to nobody and never waits in that table.
class SilentObserver : public IObserver {
 public:
  void ProcessNotification(INotification const&, unsigned int) override {}
};

// Shared ground for the import tests: contexts and filters wired to one set of observers, policies
// and filter creator. The settings made by a test hold pointers to these members, so they have to
// be locals of the test body, which end before the fixture does.
class ImportTest : public ::testing::Test {
 protected:
  ImportTest() {
    // SharedPath takes over the cloned path, hence the release() of the unique pointer. The same
    // holds for the wildcard registration below.
    m_observers.RegisterObserver(m_observer, SETTINGS_ANY,
                                 SetOfSettingIds::SharedPath(Path({kSaved}).Clone().release()), FEAT_CHANGE_ANY, 26012);
    FeatureIdWithContext const everyPath(FeatureId(static_cast<tagFeatureEnum>(FeatureId::kWildcardFeature)));
    m_observers.RegisterObserver(m_observer, SETTINGS_ANY, SetOfSettingIds::SharedPath(everyPath.Clone().release()),
                                 FEAT_CHANGE_ANY, 26012);
  }

  // Passing another observer manager replaces the fixture's, which is how a test gets settings
  // that nobody observes. Without a notifier the context carries null in that place.
  SettingsContext Context(IListOfFeaturesNotifier* notifier = nullptr,
                          FeatureChangeObserverManager* observers = nullptr) {
    return SettingsContext(SETTINGS_CURRENT, observers ? observers : &m_observers, nullptr, &m_creator, notifier,
                           nullptr, &m_policies, nullptr, true, IOECONTEXT_EXCLUSIVE);
  }

  std::unique_ptr<AttributeFilter> Filter(LONG kind, IncludeOrExcludeContextsEnum contexts, int kindOfData = 0) {
    auto filter = m_creator.CreateAttributeFilter(static_cast<FeaturesParticipatingInFormatEnum>(kind), contexts,
                                                  IOEFE_INCLUSIVE);
    // Zero leaves the filter's own kind of data in place. Going by the cases below, that is 3 for
    // kind 201 and 2 for kind 203, so a case needs a number here only to get a different one, such
    // as 1.
    if (kindOfData) filter->SetKindOfData(kindOfData);
    return filter;
  }

  /// The paths the target announced under `kind` and not yet delivered.
  static std::set<std::string> Announced(Settings const& settings, FeatureChangeEnum kind) {
    auto const& sent = settings.GetSentNotifications();
    auto found = sent.find(FeatureChangeId(kind));
    // A kind that was never announced has no entry in the table. It is answered as an empty set,
    // so "nothing reported" can be compared like any other expectation.
    return found == sent.end() ? std::set<std::string>() : Describe(found->second);
  }

  TranslatorDictionaries m_dictionaries;
  RowPolicies m_policies;
  // The creator is handed the address of m_policies, so it is declared after it and is destroyed
  // before it.
  AttributeFilterCreator m_creator{&m_policies, DM_MODE_DOC_AND_DEVICE};
  FeatureChangeObserverManager m_observers{CXString(u"observers")};
  SilentObserver m_observer;
};

using Build = std::function<void(ListValue& target, ListValue& source)>;
using Expect = std::vector<std::pair<std::vector<LONG>, char const*>>;

// One import from a small source tree into a small target tree. The two sets are compared for
// equality, so a path reported in excess fails a case just as a missing one does, and an empty set
// means that nothing of that kind may be announced.
struct ProtocolCase {
  char const* what;
  Build build;
  LONG kind;
  IncludeOrExcludeContextsEnum contexts;
  int kindOfData;  // 0: the kind's own
  Expect values;   // path and Show() of the target's value afterwards
  std::set<std::string> valueChanged;
  std::set<std::string> parentSpecified;
};

TEST_F(ImportTest, ImportProtocol) {
  // The expected paths are texts in the form Describe gives, so the feature numbers are turned
  // into strings once and joined with "/" where a case needs a nested path.
  const std::string saved = std::to_string(kSaved), name = std::to_string(kName), options = std::to_string(kOptions);
  const std::string finishing = std::to_string(kFinishing), ctx = std::to_string(kFinishingCtx);
  const std::string covers = std::to_string(kCovers);
  constexpr auto I = IOECONTEXT_INCLUSIVE;
  constexpr auto X = IOECONTEXT_EXCLUSIVE;
  const ProtocolCase cases[] = {
      {"a source carrying part of the scope leaves the rest unspecified with its old value",
       [](ListValue& t, ListValue& s) { Put(t, kSaved, Int(1)), Put(t, kName, Text(u"a")), Put(s, kSaved, Int(2)); },
       203,
       I,
       0,
       {{{kSaved}, "v2"}, {{kName}, "ua"}},
       {saved, name},
       {}},
      {"settings outside the scope keep their state",
       [](ListValue& t, ListValue&) { Put(t, kDeviceSaved, Int(5)); },
       203,
       I,
       0,
       {{{kDeviceSaved}, "v5"}},
       {},
       {}},
      {"an equal value brought back is no change",
       [](ListValue& t, ListValue& s) { Put(t, kSaved, Int(1)), Put(s, kSaved, Int(1)); },
       203,
       I,
       0,
       {{{kSaved}, "v1"}},
       {},
       {}},
      {"an unspecified source value unspecifies, with a filter carrying every value",
       [](ListValue& t, ListValue& s) { Put(t, kSaved, Int(1)), Put(s, kSaved, Int(1, false)); },
       201,
       I,
       0,
       {{{kSaved}, "u1"}},
       {saved},
       {}},
      {"specified values only: an unspecified source value is not written",
       [](ListValue& t, ListValue& s) { Put(t, kSaved, Int(1)), Put(s, kSaved, Int(7, false)); },
       203,
       I,
       1,
       {{{kSaved}, "u1"}},
       {saved},
       {}},
      {"an unspecified source root writes nothing with specified values only, yet the scope ends unspecified",
       [](ListValue& t, ListValue& s) { Put(t, kSaved, Int(1)), Put(s, kName, Text(u"n")), s.SetIsSpecified(false); },
       203,
       I,
       1,
       {{{kSaved}, "u1"}, {{kName}, "-"}},
       {saved},
       {}},
      {"a new value is written and reported",
       [](ListValue&, ListValue& s) { Put(s, kName, Text(u"n")); },
       203,
       I,
       0,
       {{{kName}, "vn"}},
       {name},
       {}},
      {"a list of values ends with exactly the source's items",
       [](ListValue& t, ListValue& s) {
         // The target's 1 and 2 are dropped, not merged: one item remains and it is 3. The change
         // is reported once under the list's path, with no path for the separate items.
         PutInts(t, kOptions, {1, 2}), PutInts(s, kOptions, {3});
       },
       203,
       I,
       0,
       {{{kOptions}, "v#1"}, {{kOptions, -1}, "v3"}},
       {options},
       {}},
      {"an empty destination list is reported by its first item",
       [](ListValue& t, ListValue& s) {
         // Both 4 and 5 arrive in a list that had no items, yet the list's path is the one
         // announcement expected.
         PutInts(t, kOptions, {}), PutInts(s, kOptions, {4, 5});
       },
       203,
       I,
       0,
       {{{kOptions}, "v#2"}, {{kOptions, -2}, "v5"}},
       {options},
       {}},
      {"a new list is created, reported and specified as a parent",
       [](ListValue&, ListValue& s) {
         // The list exists only in the source. Making it in the target shows up in both sets: its
         // path and its child's path as changed values, and its own path as a parent specified.
         Put(PutList(s, kFinishing, AttributeValue::AVTE_LISTOFATTRIBUTES), kName, Text(u"x"));
       },
       203,
       I,
       0,
       {{{kFinishing, kName}, "vx"}},
       {finishing, finishing + "/" + name},
       {finishing}},
      {"a list replaced wholesale loses its former items without reporting them",
       [](ListValue& t, ListValue& s) {
         // The outcome for kSaved is "-", not "u1": the nested list is exchanged as a whole
         // instead of having its old children unspecified. Compare the remembered-parent cases,
         // where the old child stays in the tree and is reported.
         Put(PutList(t, kFinishing, AttributeValue::AVTE_LISTOFATTRIBUTES), kSaved, Int(1));
         Put(PutList(s, kFinishing, AttributeValue::AVTE_LISTOFATTRIBUTES), kName, Text(u"x"));
       },
       201,
       X,
       0,
       {{{kFinishing}, "v#1"}, {{kFinishing, kSaved}, "-"}, {{kFinishing, kName}, "vx"}},
       {finishing, finishing + "/" + name},
       {finishing}},
      {"a remembered parent the source lacks ends unspecified",
       [](ListValue& t, ListValue&) {
         // The source is empty here, so both the parent and its child lose their specified state
         // but keep their content: "u#1" with "u1" inside. Both paths count as changed values.
         Put(PutList(t, kFinishingCtx, AttributeValue::AVTE_LISTOFATTRIBUTES), kSaved, Int(1));
       },
       203,
       I,
       0,
       {{{kFinishingCtx}, "u#1"}, {{kFinishingCtx, kSaved}, "u1"}},
       {ctx, ctx + "/" + saved},
       {}},
      {"a remembered parent the source holds stays specified, even empty",
       [](ListValue& t, ListValue& s) {
         // The parent goes in and comes out specified, so neither set names it. Only the child,
         // which the source's empty list lacks, is unspecified and reported.
         Put(PutList(t, kFinishingCtx, AttributeValue::AVTE_LISTOFATTRIBUTES), kSaved, Int(1));
         PutList(s, kFinishingCtx, AttributeValue::AVTE_LISTOFATTRIBUTES);
       },
       203,
       I,
       0,
       {{{kFinishingCtx}, "v#1"}, {{kFinishingCtx, kSaved}, "u1"}},
       {ctx + "/" + saved},
       {}},
      // Which unspecified nested lists are carried: all (3), those holding something specified (2), none (1).
      {"kind of data 3 writes an unspecified list",
       [](ListValue&, ListValue& s) { PutList(s, kFinishing, AttributeValue::AVTE_LISTOFATTRIBUTES, false); },
       201,
       I,
       0,
       {{{kFinishing}, "u#0"}},
       {finishing},
       {}},
      {"kind of data 2 skips an unspecified list with nothing specified",
       [](ListValue&, ListValue& s) {
         // Neither the list nor its one item is specified, so nothing is made in the target and
         // nothing is announced.
         Put(PutList(s, kFinishing, AttributeValue::AVTE_LISTOFATTRIBUTES, false), kSaved, Int(1, false));
       },
       203,
       I,
       0,
       {{{kFinishing}, "-"}},
       {},
       {}},
      {"kind of data 2 writes an unspecified list holding a specified value",
       [](ListValue&, ListValue& s) {
         // The list is carried for the sake of its specified item but keeps its own unspecified
         // state, hence "u#1" around "v1". As it does not end specified, it is missing from the
         // parents reported, unlike the new list made from a specified source.
         Put(PutList(s, kFinishing, AttributeValue::AVTE_LISTOFATTRIBUTES, false), kSaved, Int(1));
       },
       203,
       I,
       0,
       {{{kFinishing}, "u#1"}, {{kFinishing, kSaved}, "v1"}},
       {finishing, finishing + "/" + saved},
       {}},
      {"kind of data 1 never writes an unspecified list, even when passing every setting",
       [](ListValue&, ListValue& s) {
         // The same source tree as in the case before, so the outcome rests on the filter alone:
         // kind of data 1 rejects the list before the specified item inside it can count.
         Put(PutList(s, kFinishing, AttributeValue::AVTE_LISTOFATTRIBUTES, false), kSaved, Int(1));
       },
       201,
       I,
       1,
       {{{kFinishing}, "-"}},
       {},
       {}},
      {"a list of collections gets new items",
       [](ListValue&, ListValue& s) {
         ListValue& list = PutList(s, kCovers, AttributeValue::AVTE_LISTOFVALUES);
         // The item is filled before it is moved into the list, since the move gives up this
         // pointer. The expected sets treat it as a parent: "[0]" appears among the parents
         // specified, while the changed values name the list and the leaf but not the item itself.
         auto item = std::make_unique<ListOfAttributes>();
         Put(*item, kName, Text(u"c"));
         static_cast<ListOfValues&>(list).AddAttributeValue(std::move(item));
       },
       203,
       I,
       0,
       {{{kCovers}, "v#1"}, {{kCovers, -1, kName}, "vc"}},
       {covers, covers + "[0]/" + name},
       {covers, covers + "[0]"}},
  };
  for (ProtocolCase const& c : cases) {
    SCOPED_TRACE(c.what);
    // New trees and a new importer are made for every case, so no announcement or value carries
    // over from one row to the next.
    Settings target(Context());
    Settings source(Context());
    // Building writes straight into the root lists. That leaves no announcements behind, as the
    // rows expecting empty sets depend on, so what is read afterwards comes from the import.
    c.build(*target.GetRootList(), *source.GetRootList());
    SettingsImporter importer(Filter(c.kind, c.contexts, c.kindOfData), target);
    importer.ImportSettings(source);
    for (auto const& [path, shown] : c.values) EXPECT_EQ(Show(At(target, path)), shown);
    // The importer is still in scope at this point. The announcements therefore have to be out by
    // the time ImportSettings returns, not when the importer is destroyed.
    EXPECT_EQ(Announced(target, FEAT_CHANGE_VALUE_CHANGED), c.valueChanged);
    EXPECT_EQ(Announced(target, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED), c.parentSpecified);
  }
}

TEST_F(ImportTest, SkippingThePreparationKeepsWhatTheSourceLacks) {
  Settings target(Context());
  Settings source(Context());
  Put(*target.GetRootList(), kName, Text(u"a"));
  Put(*source.GetRootList(), kSaved, Int(2));
  SettingsImporter importer(Filter(203, IOECONTEXT_INCLUSIVE), target);
  // The second argument skips the step that first unspecifies the scope. With it kName keeps "va"
  // although the source lacks it; the first row of the protocol table has the same trees and ends
  // with "ua".
  importer.ImportSettings(*source.GetRootList(), true);
  EXPECT_EQ(Show(At(target, {kName})), "va");
  EXPECT_EQ(Show(At(target, {kSaved})), "v2");
}

TEST_F(ImportTest, NobodyObservingCollectsAndReportsNothing) {
  // This manager has no registration at all, and both contexts use it in place of the fixture's
  // observed one.
  FeatureChangeObserverManager silent(CXString(u"silent"));
  Settings target(Context(nullptr, &silent));
  Settings source(Context(nullptr, &silent));
  Put(*target.GetRootList(), kName, Text(u"a"));
  Put(*source.GetRootList(), kSaved, Int(2));
  SettingsImporter importer(Filter(203, IOECONTEXT_INCLUSIVE), target);
  importer.ImportSettings(source);
  EXPECT_EQ(Show(At(target, {kSaved})), "v2");
  // The tree must end exactly as it does with observers, including the unspecified kName. Being
  // unobserved saves the bookkeeping and must not alter the import itself.
  EXPECT_EQ(Show(At(target, {kName})), "ua");
  EXPECT_TRUE(target.GetSentNotifications().empty());
}

TEST_F(ImportTest, DisabledNotificationsCollectAndReportNothing) {
  Settings target(Context());
  Settings source(Context());
  Put(*target.GetRootList(), kName, Text(u"a"));
  Put(*source.GetRootList(), kSaved, Int(2));
  {
    // Declared before the importer, so it outlives it: anything the importer did while being
    // destroyed would still fall under the disabled state. The checks follow the block, which also
    // shows that lifting the state does not bring out changes held back.
    DisableSettingsNotifications disabled(target);
    SettingsImporter importer(Filter(203, IOECONTEXT_INCLUSIVE), target);
    importer.ImportSettings(source);
  }
  EXPECT_EQ(Show(At(target, {kSaved})), "v2");
  EXPECT_EQ(Show(At(target, {kName})), "ua");
  EXPECT_TRUE(Announced(target, FEAT_CHANGE_VALUE_CHANGED).empty());
}

TEST_F(ImportTest, AnImporterNeedsAFilter) {
  Settings target(Context());
  // A null filter is rejected by the constructor, so an importer that exists has a filter and the
  // import steps need not test for one.
  EXPECT_THROW(SettingsImporter(nullptr, target), ExceptionInvalidArgumentNullPointer);
}

// The import into one list of a tree (the settings' own use when they fill a new collection).
TEST_F(ImportTest, ImportIntoOneListOfTheTree) {
  Settings target(Context());
  ListValue& covers = PutList(*target.GetRootList(), kCovers, AttributeValue::AVTE_LISTOFVALUES);
  auto item = std::make_unique<ListOfAttributes>();
  Put(*item, kSaved, Int(1));
  // This reference points into the target's tree and is what the importer writes to. It stays
  // usable because nothing is added to or removed from the outer list afterwards.
  ListValue& first = static_cast<ListOfValues&>(covers).AddAttributeValue(std::move(item))->GetValue()->GetListValue();
  ListOfAttributes value;
  Put(value, kName, Text(u"d"));
  const FeatureIdWithContext path = Path({kCovers, -1});
  // The path has to name the same list as the last argument. The importer works on the list but
  // reports relative to the path, which is why the announcements below start with the "[0]" prefix
  // and not at the child's feature.
  SettingsImporter importer(Filter(201, IOECONTEXT_INCLUSIVE), target, path, false, first);
  // Here the preparation is not skipped, so kSaved, which the detached source list lacks, ends as
  // "u1" within this item.
  importer.ImportSettings(value, false);
  EXPECT_EQ(Show(At(target, {kCovers, -1, kName})), "vd");
  EXPECT_EQ(Show(At(target, {kCovers, -1, kSaved})), "u1");
  const std::string prefix = std::to_string(kCovers) + "[0]/";
  EXPECT_EQ(Announced(target, FEAT_CHANGE_VALUE_CHANGED),
            (std::set<std::string>{prefix + std::to_string(kName), prefix + std::to_string(kSaved)}));
}

// ---- The list primitives per action -----------------------------------------------------------

/// Opens the translator's primitives to the test.
class PrimitiveProbe : public SettingsImporter {
 public:
  using AttributeTranslator::GetOrCreateChildAttributeList;
  using AttributeTranslator::ImportNewAttribute;
  using SettingsImporter::SettingsImporter;
};

// Drives ImportNewAttribute directly with one item per action and reads the change set from the
// import state, without running an import around it.
TEST_F(ImportTest, ListItemsPerAction) {
  struct Case {
    char const* what;
    AttributeTranslator::ImportListOfValuesActionEnum action;
    std::vector<LONG> existing;
    LONG added;
    bool result;
    std::size_t count;
    bool listReported;
  };
  using A = AttributeTranslator;
  // The equal item shows the difference between actions: merging 2 into {1, 2} returns false and
  // leaves two items, adding it returns true and makes three. The list is marked as changed when
  // merging adds something, and when the first item goes into an empty list, but not by the plain
  // add to a filled one.
  const Case cases[] = {
      {"merge skips an equal item", A::E_ACTION_MERGE, {1, 2}, 2, false, 2, false},
      {"merge adds a new item and reports it", A::E_ACTION_MERGE, {1, 2}, 3, true, 3, true},
      {"add appends an equal item", A::E_ACTION_ADD, {1, 2}, 2, true, 3, false},
      {"replace appends; the first item reports the list", A::E_ACTION_REPLACE, {}, 2, true, 1, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Settings target(Context());
    ListOfValues& list = PutInts(*target.GetRootList(), kOptions, c.existing);
    PrimitiveProbe probe(Filter(201, IOECONTEXT_INCLUSIVE), target);
    // The state takes ownership of the filter it is given, so it gets a clone and the probe keeps
    // its own.
    auto state = probe.CreateImportState(probe.GetAttributeFilter().Clone());
    auto& single = static_cast<SingleSettingsImportState&>(*state);
    const FeatureIdWithContext listPath = Path({kOptions});
    // Names the slot just past the last item: two existing items give -3, which is index 2, and an
    // empty list gives -1, which is index 0.
    const FeatureIdWithContext itemPath = Path({kOptions, -1 - static_cast<LONG>(c.existing.size())});
    EXPECT_EQ(probe.ImportNewAttribute(c.action, single, listPath, list, itemPath, false, false, false,
                                       ListOfValuesItemId(0).Clone(), Int(c.added)),
              c.result);
    EXPECT_EQ(list.GetSize(), c.count);
    EXPECT_EQ(single.valueChangedSettings.Get()->Contains(listPath), c.listReported);
  }
}

TEST_F(ImportTest, ChildListFoundOrMade) {
  Settings target(Context());
  ListValue& root = *target.GetRootList();
  ListValue& finishing = PutList(root, kFinishing, AttributeValue::AVTE_LISTOFATTRIBUTES);
  ListOfValues& covers = static_cast<ListOfValues&>(PutList(root, kCovers, AttributeValue::AVTE_LISTOFVALUES));
  // The list holds exactly this one item, which is what the merge below needs to have a single
  // candidate to go into.
  ListValue& firstCover = covers.AddAttributeValue(std::make_unique<ListOfAttributes>())->GetValue()->GetListValue();
  PrimitiveProbe probe(Filter(201, IOECONTEXT_INCLUSIVE), target);
  using A = AttributeTranslator;
  // The same flag is passed to every call. It starts false so that the first check proves it was
  // set, and it is true before the add, so the later false proves it is written in both
  // directions.
  bool found = false;
  EXPECT_EQ(probe
                .GetOrCreateChildAttributeList(root, 2, F(kFinishing), AttributeValue::AVTE_LISTOFATTRIBUTES,
                                               A::E_ACTION_REPLACE, false, found, true)
                .Get(),
            &finishing);
  EXPECT_TRUE(found);
  // A lone item of a list of values is merged into, but only when merging one item into one.
  EXPECT_EQ(probe
                .GetOrCreateChildAttributeList(covers, 1, ListOfValuesItemId(0), AttributeValue::AVTE_LISTOFATTRIBUTES,
                                               A::E_ACTION_MERGE, true, found, true)
                .Get(),
            &firstCover);
  EXPECT_TRUE(found);
  // Same list, same item id and same flags as the merge before; only the action differs. Adding
  // must not reuse the existing item, so a new list of attributes comes back and found turns
  // false.
  SharedPtr<ListValue> made = probe.GetOrCreateChildAttributeList(
      covers, 1, ListOfValuesItemId(0), AttributeValue::AVTE_LISTOFATTRIBUTES, A::E_ACTION_ADD, true, found, true);
  EXPECT_FALSE(found);
  ASSERT_NE(made.Get(), nullptr);
  EXPECT_EQ(made.Get()->GetAttributeValueType(), AttributeValue::AVTE_LISTOFATTRIBUTES);
  // The root has no kName child and the last argument is false, so the answer is null instead of a
  // newly made list.
  EXPECT_EQ(probe
                .GetOrCreateChildAttributeList(root, 2, F(kName), AttributeValue::AVTE_LISTOFVALUES,
                                               A::E_ACTION_REPLACE, false, found, false)
                .Get(),
            nullptr);
}

// ---- Time zones ---------------------------------------------------------------------------------

TEST_F(ImportTest, TimeZoneOffsetAppliesToTheDateTimesOfTheSameImport) {
  UtcTime moment;
  moment.SetWithTime64(1700000000);
  for (bool withZone : {true, false}) {
    SCOPED_TRACE(withZone);
    Settings target(Context());
    Settings source(Context());
    // The date is put in before the offset, and the offset still has to apply to it, so the result
    // may not depend on the source listing the zone first. With 90 minutes the expected moment is
    // 1700000000 - 5400 = 1699994600; without an offset it is unchanged.
    Put(*source.GetRootList(), kDate, std::make_unique<DateTimeValue>(moment));
    if (withZone) Put(*source.GetRootList(), kTimeZoneOffset, Int(90));
    SettingsImporter importer(Filter(201, IOECONTEXT_INCLUSIVE), target);
    importer.ImportSettings(source);
    auto const* date = static_cast<DateTimeValue const*>(At(target, {kDate}));
    // The lookup yields null if the date was not imported, so the test stops here instead of
    // dereferencing it.
    ASSERT_NE(date, nullptr);
    bool known = false;
    LONG offset = 0;
    date->GetUtcTime().GetTimeInOriginalTimeZone(known, offset);
    EXPECT_EQ(known, withZone);
    if (withZone) {
      EXPECT_EQ(offset, 90);
    }
    // The wall time is kept in the imported zone: the moment moves by the offset.
    EXPECT_EQ(date->GetUtcTime().GetAsTime64(), withZone ? 1700000000 - 90 * 60 : 1700000000);
    EXPECT_TRUE(date->IsSpecified());
  }
}

// ---- The supported-feature notification manager and the list-of-features notifier --------------

/// A data model for a recording manager to name; the recording never reaches it.
struct ManagerModel {
  // Declared before the capabilities manager, whose construction is handed a reference to these
  // services and a pointer to their observer manager.
  FakeDataModelServices services;
  CapabilitiesManager capabilities{services, DataModelIds::DM_MODE_DOC_AND_DEVICE, false,
                                   &services.GetFeatureChangeObserverManagerRef()};
};

// A manager that writes down the calls it gets. ManagerModel comes first among the bases because
// bases are built in that order: the services and capabilities must exist before they are passed
// to the second base's constructor.
class RecordingManager : private ManagerModel, public SupportedFeatureNotificationManager {
 public:
  RecordingManager() : SupportedFeatureNotificationManager(services, capabilities) {}
  void RegisterForParentChanges(SettingsContext&, AttributeFilter const&) override { calls.push_back("register"); }
  void UnregisterForParentChanges(SettingsContext&, AttributeFilter const&) override { calls.push_back("unregister"); }
  void ProcessParentListChanges(SettingIdWithContext const& path, bool specified, ListValue const&,
                                AttributeFilter const&, SetOfSettingIds& valueChanged, bool& handled) override {
    // The job's own path describes as an empty string, so a call for the root reads "parent
    // specified" with two spaces. The expectations below spell it that way.
    calls.push_back("parent " + Describe(path) + (specified ? " specified" : " unspecified"));
    // The root is left out of the reported values; any other parent the walk hands over is
    // entered, which is how the nested list gets into the announced changes.
    if (!path.IsFeatJob()) valueChanged.InsertSetting(path);
    // Answering true tells the walk that this parent's children are dealt with, so it does not go
    // further down. Answered at the root, it means that no nested list is handed over.
    handled = skipChildren;
  }
  std::vector<std::string> calls;
  bool skipChildren = false;
};

TEST_F(ImportTest, SupportedFeatureManagerTakesOverTheParentReporting) {
  const std::string finishing = std::to_string(kFinishing), name = std::to_string(kName);
  for (bool skipChildren : {false, true}) {
    SCOPED_TRACE(skipChildren);
    // Declared ahead of the target, which is given only its address, so the manager is still there
    // when the settings are destroyed.
    RecordingManager manager;
    manager.skipChildren = skipChildren;
    Settings target(Context());
    Settings source(Context());
    target.SetSupportedFeatureNotificationManager(&manager);
    Put(*target.GetRootList(), kName, Text(u"a"));
    Put(PutList(*source.GetRootList(), kFinishing, AttributeValue::AVTE_LISTOFATTRIBUTES), kSaved, Int(3));
    {
      SettingsImporter importer(Filter(203, IOECONTEXT_INCLUSIVE), target);
      importer.ImportSettings(source);
    }
    // The parent calls have to fall between the registration and its counterpart. With
    // skipChildren the walk ends after the root, so the line for the nested list is missing.
    std::vector<std::string> expected = {"register", "parent  specified"};
    if (!skipChildren) expected.push_back("parent " + finishing + " specified");
    expected.push_back("unregister");
    EXPECT_EQ(manager.calls, expected);
    // With a manager the value changes of the walk are the manager's to report.
    std::set<std::string> changed;
    // Only what the manager entered is expected: the nested list when its turn came, nothing when
    // the walk stopped at the root. Neither the imported kSaved nor the unspecified kName is
    // reported on its own.
    if (!skipChildren) changed.insert(finishing);
    EXPECT_EQ(Announced(target, FEAT_CHANGE_VALUE_CHANGED), changed);
    // This set does not depend on skipChildren: the import itself reports the newly made parent,
    // whatever the manager answers.
    EXPECT_EQ(Announced(target, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED), std::set<std::string>{finishing});
    // The preparation's unspecified values go to the manager's walk, not to the report.
    EXPECT_EQ(Show(At(target, {kName})), "ua");
  }
  // A filter that passes every setting leaves the manager out of import mode.
  RecordingManager manager;
  Settings target(Context());
  target.SetSupportedFeatureNotificationManager(&manager);
  Settings source(Context());
  SettingsImporter importer(Filter(201, IOECONTEXT_INCLUSIVE), target);
  importer.ImportSettings(source);
  // The walk still hands the root to the manager, even with two empty trees, but the register and
  // unregister pair is absent.
  EXPECT_EQ(manager.calls, std::vector<std::string>{"parent  specified"});
}

TEST_F(ImportTest, ImportStateEntersTheManagersImportModeOnlyForATranslator) {
  RecordingManager manager;
  Settings target(Context());
  target.SetSupportedFeatureNotificationManager(&manager);
  // Building the translator makes no calls on the manager, as the first empty check below
  // confirms. Registration belongs to the import state it is passed to.
  PrimitiveProbe translator(Filter(203, IOECONTEXT_INCLUSIVE), target);
  ListValue& root = *target.GetRootList();
  { SingleSettingsImportState withoutTranslator(nullptr, Filter(203, IOECONTEXT_INCLUSIVE), target, root, root); }
  EXPECT_TRUE(manager.calls.empty());
  { SingleSettingsImportState everything(&translator, Filter(201, IOECONTEXT_INCLUSIVE), target, root, root); }
  EXPECT_TRUE(manager.calls.empty());
  {
    SingleSettingsImportState state(&translator, Filter(203, IOECONTEXT_INCLUSIVE), target, root, root);
    // Registration happens while the state is constructed, and the matching call comes when the
    // block destroys it. Ending the state early or keeping it longer therefore moves the end of
    // the import mode.
    EXPECT_EQ(manager.calls, std::vector<std::string>{"register"});
    // The change sets in reporting order, each shared with the state.
    SingleSettingsImportState::ChangeMap changes = state.GetSettingsAffectedByImport();
    std::vector<LONG> kinds;
    for (auto const& [kind, set] : changes) kinds.push_back(kind.GetFeatureChangeEnum());
    EXPECT_EQ(kinds, (std::vector<LONG>{22003, 22006, 22007, 22008, 22009, 22014}));
    // Compares pointers, not contents: a path added through the state afterwards is visible in the
    // map, and the other way round.
    EXPECT_EQ(changes[FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED)].Get(), state.valueChangedSettings.Get());
  }
  // One pair in total, so the two states made before, one without a translator and one with filter
  // kind 201, added nothing on destruction either.
  EXPECT_EQ(manager.calls, (std::vector<std::string>{"register", "unregister"}));
}

TEST(AttributeTranslatorTexts, ActionsAndSources) {
  using A = AttributeTranslator;
  auto text = [](CXString const& s) { return std::u16string(static_cast<LPCWSTR>(s)); };
  EXPECT_EQ(text(A::GetDebugDisplayString(A::E_ACTION_REPLACE)), u"E_ACTION_REPLACE");
  EXPECT_EQ(text(A::GetDebugDisplayString(A::E_ACTION_ADD)), u"E_ACTION_ADD");
  EXPECT_EQ(text(A::GetDebugDisplayString(A::E_ACTION_MERGE)), u"E_ACTION_MERGE");
  // A number that is no enumerator of the action type must still give a text. The enum type
  // selects the overload, so both types are tried with such a value, here and in the last check.
  EXPECT_EQ(text(A::GetDebugDisplayString(static_cast<A::ImportListOfValuesActionEnum>(4))), u"UNKNOWN!");
  EXPECT_EQ(text(A::GetDebugDisplayString(A::E_INTERNAL_DATA_CURRENT_VERSION)), u"E_INTERNAL_DATA_CURRENT_VERSION");
  EXPECT_EQ(text(A::GetDebugDisplayString(A::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION)),
            u"E_EXTERNAL_DATA_MAY_BE_OLD_VERSION");
  EXPECT_EQ(text(A::GetDebugDisplayString(static_cast<A::SourceOfTranslatorDataEnum>(1))), u"UNKNOWN!");
}

class RecordingNotifier : public IListOfFeaturesNotifier {
 public:
  void ClearSupportCache() override {}
  void CollectListOfFeaturesChanges(CapabilityIdWithContext const& path, SharedFeatureIdSet const& added,
                                    SharedFeatureIdSet const& removed, ChangeMap& changes) override {
    // Builds a line such as "2c + a b - c", with the added features after the plus sign and the
    // removed ones after the minus sign, in the order in which the sets iterate.
    std::string call = Describe(path) + " +";
    for (auto const& f : added.GetSetRef()) call += " " + std::to_string(f.Get()->GetFeatureEnum());
    call += " -";
    for (auto const& f : removed.GetSetRef()) call += " " + std::to_string(f.Get()->GetFeatureEnum());
    calls.push_back(call);
    auto& set = changes[FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED)];
    // Indexing the map creates a null pointer for a kind not seen before, so the set has to be
    // made before the first insertion. A set that is already there is kept and added to.
    if (!set.Get()) set = SharedPtr<SetOfSettingIds>(new SetOfSettingIds());
    set.Get()->InsertSetting(path);
  }
  void ReportListOfFeaturesChanges(CapabilityIdWithContext const&, SharedFeatureIdSet const&,
                                   SharedFeatureIdSet const&) override {}
  std::vector<std::string> calls;
};

TEST_F(ImportTest, ListOfFeaturesNotifierHearsAddedAndRemovedFeatures) {
  RecordingNotifier notifier;
  Settings target(Context(&notifier));
  Settings source(Context(&notifier));
  const CapabilityId supported(static_cast<tagFeatureEnum>(kJob), CAPTYPE_SUPPORTED_FEATURES);
  // Puts the list into the root under the capability's id, as option values that each name a
  // feature. It goes in without an import, so the notifier hears nothing while the trees are
  // built.
  auto features = [&](Settings& settings, std::vector<LONG> const& list) {
    auto values = std::make_unique<ListOfValues>();
    for (LONG f : list) values->AddAttributeValue(std::make_unique<OptionValue>(F(f)));
    settings.GetRootList()->AddAttribute(std::make_unique<Attribute>(supported, std::move(values)));
  };
  features(target, {kSaved, kName});
  features(source, {kName, kDate});
  SettingsImporter importer(Filter(201, IOECONTEXT_INCLUSIVE), target);
  importer.ImportSettings(source);
  const std::string list = "2c";
  // The target held kSaved and kName, the source holds kName and kDate. The added set is the
  // source's whole list, so kName appears there although the target had it already; the removed
  // set holds just kSaved, which the source lacks.
  EXPECT_EQ(notifier.calls, std::vector<std::string>{list + " + " + std::to_string(kName) + " " +
                                                     std::to_string(kDate) + " - " + std::to_string(kSaved)});
  // The path the notifier entered in the change map comes out as an announcement of the target, so
  // a notifier reports through that map and need not announce by itself.
  EXPECT_EQ(Announced(target, FEAT_CHANGE_SUPPORTED_CHANGED), std::set<std::string>{list});
}

// ---- Failure ---------------------------------------------------------------------------------

TEST_F(ImportTest, ImportFailingPartWayStillAnnouncesWhatItChanged) {
  Settings target(Context());
  Settings source(Context());
  Put(*target.GetRootList(), kName, Text(u"a"));
  PutInts(*target.GetRootList(), kOptions, {1});
  Put(*source.GetRootList(), kSaved, Int(2));
  // The emptied destination list keeps its integer items' syntax: a text item cannot go in.
  auto& texts = static_cast<ListOfValues&>(PutList(*source.GetRootList(), kOptions, AttributeValue::AVTE_LISTOFVALUES));
  // The target's list held an integer, so this text is what makes the import fail, at a point
  // where the list has already been emptied.
  texts.AddAttributeValue(Text(u"odd"));
  SettingsImporter importer(Filter(201, IOECONTEXT_INCLUSIVE), target);
  EXPECT_THROW(importer.ImportSettings(source), ExceptionAttributeValueTypeMismatch);
  // What the import did before the error is in the tree and announced.
  const std::set<std::string> changed = Announced(target, FEAT_CHANGE_VALUE_CHANGED);
  // Membership is tested instead of equality because the error cuts the import short: the test
  // pins the two changes known to precede it and leaves open whether kSaved was reached.
  EXPECT_TRUE(changed.count(std::to_string(kName)));
  EXPECT_TRUE(changed.count(std::to_string(kOptions)));
  EXPECT_EQ(Show(At(target, {kName})), "ua");
  // Nothing is rolled back: the former item 1 is gone and the list stays specified and empty. A
  // caller that catches the exception has a partly changed tree, with announcements that match it.
  EXPECT_EQ(Show(At(target, {kOptions})), "v#0");
}

}  // namespace
