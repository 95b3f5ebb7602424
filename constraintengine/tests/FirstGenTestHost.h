// FirstGenTestHost: an in-memory host for the first-generation engine's tests: a vocabulary of
// a few features (options, an integer, a flag, a list of options, a list of collections and a
// passcode), a store of current values, supported values and policies, and a log of every value
// the engine tries and every restriction it hands the host.
#pragma once

#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../datamodel/datamodeldll/dictionaries/tests/PlainFeatureRow.h"
#include "../../datamodel/datamodeldll/dictionaries/tests/ThreadModelDictionaries.h"
#include "../../datamodel/datamodeldll/settings/tests/NumberedPath.h"
#include "AttributeValue.h"
#include "BooleanValue.h"
#include "ConstraintEngine.h"
#include "DriverStateResult.h"
#include "HostValueComparison.h"
#include "IConstraintEngineHost.h"
#include "IntegerValue.h"
#include "OptionValue.h"
#include "StringValue.h"
#include "tlmwin/unicode.h"

namespace first_gen_test {

using numbered_path::Path;

// The features.
constexpr LONG kJob = 2;
constexpr LONG kCopies = 5;     // integer
constexpr LONG kMedia = 6;      // option
constexpr LONG kAlt = 7;        // option
constexpr LONG kFlag = 8;       // boolean
constexpr LONG kType = 9;       // option
constexpr LONG kItems = 62;     // list of options
constexpr LONG kCovers = 61;    // list of collections
// Lies inside the 197 to 200 range that GetContextRootFeature tests, so a setting that is this
// feature or sits below it reports 197 as its root, with kind 1.
constexpr LONG kFront = 197;    // a special-page context
constexpr LONG kPasscode = 638; // a secret string
// The values.
constexpr LONG kA = 6001, kB = 6002, kC = 6003, kD = 6004, kNone = 5001;

// The rows and the table struct are function-local statics: FirstGenModel passes their addresses
// on, so they must outlive each model a test creates. Only kItems and kCovers carry a second,
// plural name.
inline FeatureDictionaryTables const& FeatureTables() {
  static const FeatureTableRow rows[] = {
      PlainFeatureRow(kJob, u"tlmd-job", nullptr, AttributeValue::AVTE_LISTOFATTRIBUTES),
      PlainFeatureRow(kCopies, u"copies", nullptr, AttributeValue::AVTE_INTEGER),
      PlainFeatureRow(kMedia, u"media", nullptr, AttributeValue::AVTE_OPTION),
      PlainFeatureRow(kAlt, u"media-alt", nullptr, AttributeValue::AVTE_OPTION),
      PlainFeatureRow(kFlag, u"flag", nullptr, AttributeValue::AVTE_BOOLEAN),
      PlainFeatureRow(kType, u"media-type", nullptr, AttributeValue::AVTE_OPTION),
      PlainFeatureRow(kItems, u"item", u"items", AttributeValue::AVTE_OPTION),
      PlainFeatureRow(kCovers, u"cover", u"covers", AttributeValue::AVTE_LISTOFATTRIBUTES),
      PlainFeatureRow(kFront, u"cover-front", nullptr, AttributeValue::AVTE_LISTOFATTRIBUTES),
      PlainFeatureRow(kPasscode, u"passcode", nullptr, AttributeValue::AVTE_STRING),
  };
  static const FeatureDictionaryTables tables{{rows, std::size(rows)}, {}, {}, {}, {}, {}, {}, nullptr, 0};
  return tables;
}

// Only the four values 6001 to 6004 have rows. kNone has none, although the host still hands it
// out as a default and as an allowed value.
inline ValueDictionaryTables const& ValueTables() {
  static const LONG any[] = {1};
  static const ValueTableRow rows[] = {
      {kA, any, 1, AttributeValue::AVTE_OPTION, u"a"},
      {kB, any, 1, AttributeValue::AVTE_OPTION, u"b"},
      {kC, any, 1, AttributeValue::AVTE_OPTION, u"c"},
      {kD, any, 1, AttributeValue::AVTE_OPTION, u"d"},
  };
  static const ValueDictionaryTables tables{{rows, std::size(rows)}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  return tables;
}

/// While it lives, the calling thread's dictionaries hold the vocabulary above.
struct FirstGenModel : ThreadModelDictionaries {
  FirstGenModel() : ThreadModelDictionaries(&FeatureTables(), &ValueTables(), nullptr) {}
};

// The cast checks nothing, so a number without a row in the tables passes through as well.
inline DataModelIds::tagValueEnum V(LONG n) { return static_cast<DataModelIds::tagValueEnum>(n); }
inline FeatureId F(LONG n) { return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(n)); }
// Opt, Int and Bool each return a fresh object that the caller owns, ready to be moved into
// FirstGenTestHost::Set.
inline std::unique_ptr<AttributeValue> Opt(LONG n) { return std::make_unique<OptionValue>(ValueId(V(n))); }
inline std::unique_ptr<AttributeValue> Int(LONG n) { return std::make_unique<IntegerValue>(n); }
inline std::unique_ptr<AttributeValue> Bool(bool b) { return std::make_unique<BooleanValue>(b); }
inline std::string Utf8(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }

/// A value as the log writes it: an option's number, an integer, true/false, a string.
inline std::string Text(AttributeValue const* value) {
  // A null pointer gives "none", which keeps a missing value apart from one that exists but is
  // unspecified.
  if (value == nullptr) return "none";
  // Options are handled before the IsSpecified test, so an option holding 5001 is logged as "5001"
  // and not as "unspecified". Opt(kB) on feature 9 gives the "6002" in "try 9 6002".
  if (auto const* option = dynamic_cast<OptionValue const*>(value)) {
    return std::to_string(static_cast<LONG>(option->GetValueIdValue().GetValueForChecksum()));
  }
  if (!value->IsSpecified()) return "unspecified";
  return Utf8(value->GetAsCpssString());
}
/// A setting as the log writes it: its leaf feature's number, "[item]" for an item.
inline std::string Text(SettingIdWithContext const& setting) {
  FeatureIdWithContext const feature = ToFeatureSetting(setting);
  std::vector<ListOfValuesItemId> items;
  // GetFeatureId fills `items` as a side effect, so this must run before the loop below. A setting
  // without list items stays a bare number, such as "9" for type.
  std::string text = std::to_string(static_cast<LONG>(feature.GetFeatureId(items).GetValueForChecksum()));
  for (ListOfValuesItemId const& item : items) text += "[" + std::to_string(item.GetItemIndex()) + "]";
  return text;
}

// Answers the engine from plain containers that a test edits directly between calls. Each
// container is keyed by FeatureIdWithContext, so methods that receive a SettingIdWithContext
// convert it with ToFeatureSetting before the lookup. Requests to disable something and
// notifications are only logged: they leave the stored values and supported lists as they were.
class FirstGenTestHost : public IConstraintEngineHost {
 public:
  // A setting without an entry has no current value, and Value then returns null.
  std::map<FeatureIdWithContext, SharedPtr<AttributeValue>> values;
  // A missing entry and an empty list differ: GetSupportedValues returns false for the first, and
  // true with no values for the second.
  std::map<FeatureIdWithContext, std::vector<LONG>> supported;
  std::map<FeatureIdWithContext, LONG> listCounts;
  // All four start empty, so by default each setting can be changed, is not locked, is optional
  // and is applicable.
  std::set<FeatureIdWithContext> immutable, locked, required, notApplicable;
  // Read only when the engine calls ProvideFeatureOrder; changing it afterwards does not reach the
  // engine until it asks again.
  std::vector<FeatureIdWithContext> order;
  /// Which values the host accepts; every one by default.
  std::function<bool(SettingIdWithContext const&, AttributeValue const*)> accepts;
  // Lines stand in the order of the calls. Tests clear it just before the step they want to
  // observe.
  std::vector<std::string> log;
  bool detached = false;
  int orderLoads = 0;

  // Takes ownership and replaces any earlier value. Unlike SetValue it writes no log line, does
  // not consult `accepts` and tells the engine nothing, so a test can change a value behind the
  // engine's back and then trigger the update itself.
  void Set(FeatureIdWithContext const& setting, std::unique_ptr<AttributeValue> value) {
    values[setting] = SharedPtr<AttributeValue>(value.release());
  }
  // The pointer is borrowed from `values`; do not keep it across a Set of the same setting, which
  // may destroy the object.
  AttributeValue const* Value(FeatureIdWithContext const& setting) const {
    auto found = values.find(setting);
    return found != values.end() ? found->second.Get() : nullptr;
  }
  /// The log lines that start with the prefix.
  std::vector<std::string> Lines(std::string const& prefix) const {
    std::vector<std::string> lines;
    for (std::string const& line : log) {
      // Matches at position 0 only. "disable" picks up both "disable 9" and "disable-values 9
      // 6002"; "disable " with the trailing space picks up just the first kind.
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
  }

  bool IsFeatureRequired(FeatureIdWithContext const& f) override { return required.count(f) > 0; }
  bool IsFeatureFixed(SettingIdWithContext const& s) override { return locked.count(ToFeatureSetting(s)) > 0; }
  bool IsImmutable(SettingIdWithContext const& s) override { return immutable.count(ToFeatureSetting(s)) > 0; }
  bool IsFeatureAllowedInDataModelMode(SettingIdWithContext const& s) override {
    return notApplicable.count(ToFeatureSetting(s)) == 0;
  }
  bool IsFeatureWithinRestrictions(SettingIdWithContext const& s) override {
    // Without active restrictions each setting passes. With them only an exact member of the set
    // does: a setting below a listed one is not included.
    return !m_restricted || m_restrictions.count(ToFeatureSetting(s)) > 0;
  }
  bool AreFeatureRestrictionsActive() override { return m_restricted; }
  bool CompareCurrentValue(SettingIdWithContext const& s, AttributeValue const* reference, LONG comparison) override {
    // A setting without a value is compared as null. CompareValues goes through the same function,
    // so stored and passed values are judged by the same rules.
    return HostValueComparison::Satisfies(Value(ToFeatureSetting(s)), reference, comparison);
  }
  bool CompareValues(AttributeValue const* value, AttributeValue const* reference, LONG comparison) override {
    return HostValueComparison::Satisfies(value, reference, comparison);
  }
  void RemoveFeatureFromParent(FeatureIdWithContext const& f) override { log.push_back("disable " + Text(f)); }
  // Writes one line for the whole call, for example "disable-values 9 6002 6003", and reports
  // success whatever was removed.
  bool RemoveSupportedValues(FeatureIdWithContext const& f, std::vector<ValueId> const& removed) override {
    std::string line = "disable-values " + Text(f);
    for (ValueId const& value : removed) line += " " + std::to_string(value.GetValueForChecksum());
    log.push_back(line);
    return true;
  }
  void RefreshCapability(FeatureIdWithContext const& f) override { log.push_back("disallow-unspecified " + Text(f)); }
  /// Called whenever a current value is read: a host that reaches back into the engine.
  std::function<void()> onGetCurrentValue;
  std::unique_ptr<AttributeValue> GetCurrentValue(SettingIdWithContext const& s) override {
    // The hook runs before the lookup, so a value it sets is already seen by this read, and no
    // pointer into `values` is held while it runs. A hook that files records can cause further
    // reads and so be called again; it needs a limit of its own, like the 50 in the test of the
    // walk.
    if (onGetCurrentValue) onGetCurrentValue();
    AttributeValue const* value = Value(ToFeatureSetting(s));
    // The caller gets its own copy, which later calls of Set do not alter.
    return value != nullptr ? value->Clone() : nullptr;
  }
  std::unique_ptr<AttributeValue> GetDefaultValue(FeatureIdWithContext const& f) override {
    auto found = defaults.find(f);
    // The fallback is the option value 5001 whatever the feature's type, so an integer such as
    // copies needs an entry in `defaults` to get an integer back.
    return found != defaults.end() ? found->second.Get()->Clone() : Opt(kNone);
  }
  // Entries must not be null: GetDefaultValue clones them without a check.
  std::map<FeatureIdWithContext, SharedPtr<AttributeValue>> defaults;
  bool SetValue(SettingIdWithContext const& s, AttributeValue const* value, bool& changed, bool testOnly,
                bool specifyOnly) override {
    FeatureIdWithContext const setting = ToFeatureSetting(s);
    // Logged before any decision, so refused attempts show up too. The word "probe" marks a
    // test-only call, which keeps it out of Lines("try").
    log.push_back(std::string(testOnly ? "probe " : "try ") + Text(setting) + " " + Text(value) +
                  (specifyOnly ? " specify-only" : ""));
    if (accepts && !accepts(setting, value)) return false;
    // A probe ends here: it reports acceptance but touches neither the store nor `changed`.
    if (testOnly) return true;
    AttributeValue const* current = Value(setting);
    // The comparison has to precede Set, which may destroy the object `current` points to.
    // `changed` is only ever raised, never cleared, so the caller initializes it and can collect
    // over several calls. With media at 6001, setting 6002 raises it; setting 6002 again leaves it
    // alone.
    if (value == nullptr || current == nullptr || !current->IsEqual(*value)) changed = true;
    if (value != nullptr) Set(setting, value->Clone());
    return true;
  }
  LONG GetContextRootFeature(SettingIdWithContext const& s, int& kind) override {
    kind = 0;
    // The walk starts at the setting itself and goes outwards, so the innermost matching context
    // wins. It ends at the job or when there is no parent; type on its own therefore yields kJob
    // with kind 0.
    for (std::unique_ptr<SettingIdWithContext> parent = s.Clone(); parent && !parent->IsFeatJob();
         parent = parent->GetSettingParent()) {
      LONG const feature = static_cast<LONG>(parent->GetSetting().GetValueForChecksum());
      if (feature >= 197 && feature <= 200) {
        kind = 1;
        return feature;
      }
    }
    return kJob;
  }
  int GetEnclosingContextKind(SettingIdWithContext const&, SettingIdWithContext const&) override { return 0; }
  void SetListItemIndices(FeatureIdWithContext const&, std::vector<int>&) override {}
  LONG GetListValueCount(SettingIdWithContext const& s) override {
    auto found = listCounts.find(ToFeatureSetting(s));
    return found != listCounts.end() ? found->second : 0;
  }
  /// A statement's setting is itself in every context, unless `translations` says otherwise.
  std::map<FeatureIdWithContext, FeatureIdWithContext> translations;
  // `untranslatable` takes precedence over `translations`. `skipped` is independent of both: a
  // setting in `skipped` and `untranslatable` gives null with `skip` set to true.
  std::set<FeatureIdWithContext> untranslatable, skipped;
  std::unique_ptr<FeatureIdWithContext> FindFeatureInEnclosingContext(SettingIdWithContext const&,
                                                                      SettingIdWithContext const& feature,
                                                                      bool& skip, bool) override {
    FeatureIdWithContext const setting = ToFeatureSetting(feature);
    skip = skipped.count(setting) > 0;
    if (untranslatable.count(setting) > 0) return nullptr;
    auto found = translations.find(setting);
    return std::make_unique<FeatureIdWithContext>(found != translations.end() ? found->second : setting);
  }
  /// The setting without its contexts: its leaf feature at the job.
  std::unique_ptr<FeatureIdWithContext> MapFeatureToContext(SettingIdWithContext const&,
                                                            SettingIdWithContext const& feature) override {
    return std::make_unique<FeatureIdWithContext>(ToFeatureSetting(feature).GetFeatureId());
  }
  bool FindCorrespondingFeature(SettingIdWithContext const&, SettingIdWithContext const&, SettingIdWithContext const&,
                                SharedPtr<FeatureIdWithContext>&, bool& inherited) override {
    inherited = false;
    return false;
  }
  bool IsInSameContext(SettingIdWithContext const&, SettingIdWithContext const&) override { return true; }
  bool GetSupportedValues(FeatureIdWithContext const& f, std::vector<ValueId>& out) override {
    // Cleared first, so a reused vector never keeps values of an earlier setting, even when false
    // is returned.
    out.clear();
    auto found = supported.find(f);
    if (found == supported.end()) return false;
    for (LONG value : found->second) out.emplace_back(V(value));
    return true;
  }
  bool GetAllowedValues(FeatureIdWithContext const& f, std::vector<ValueId>& out) override {
    // The result is ignored on purpose of the lookup alone: a setting without a supported list
    // still succeeds, with 5001 as its single value if it is optional. For type this gives 6001 to
    // 6004 and then 5001; once type is in `required`, just the first four.
    GetSupportedValues(f, out);
    if (!IsFeatureRequired(f)) out.emplace_back(V(kNone));
    return true;
  }
  void NotifyFeatureStateChanged(FeatureIdWithContext const& f) override { log.push_back("notify-feature " + Text(f)); }
  void NotifyUnspecifiedStateChanged(FeatureIdWithContext const& f) override {
    log.push_back("notify-unspecified " + Text(f));
  }
  void NotifyOptionStateChanged(FeatureIdWithContext const& f) override { log.push_back("notify-option " + Text(f)); }
  void DetachEngine() override { detached = true; }
  void ProvideFeatureOrder(ConstraintEngine& engine) override {
    ++orderLoads;
    // Hands the order over within the call itself, and `orderLoads` counts how often the engine
    // asked.
    engine.SetFeatureEvaluationOrder(order);
  }
  void SetFeatureRestrictions(std::vector<FeatureIdWithContext> const& features) override {
    m_restrictions = std::set<FeatureIdWithContext>(features.begin(), features.end());
    // An empty list lifts the restrictions instead of shutting out every setting.
    m_restricted = !features.empty();
  }
  void RemoveFeatureRestrictions() override {
    m_restrictions.clear();
    m_restricted = false;
  }
  void AddContextSet(SharedPtr<ContextSet>) override {}

 private:
  std::set<FeatureIdWithContext> m_restrictions;
  bool m_restricted = false;
};

/// The vocabulary, a host the test keeps a pointer to, and an engine that owns it.
struct FirstGenWorld {
  // Declared first so that the dictionaries are in place before the engine and the paths are
  // built, and are removed only after those are gone.
  FirstGenModel model;
  // Must stay ahead of `engine`, whose initializer takes ownership of this object. The pointer is
  // for access only: never delete it, and do not use it once the engine is destroyed.
  FirstGenTestHost* host = new FirstGenTestHost;
  ConstraintEngine engine{std::unique_ptr<IConstraintEngineHost>(host), nullptr};
  FeatureIdWithContext const media = Path({kMedia});
  FeatureIdWithContext const alt = Path({kAlt});
  FeatureIdWithContext const type = Path({kType});
  FeatureIdWithContext const copies = Path({kCopies});
  FeatureIdWithContext const flag = Path({kFlag});
  FeatureIdWithContext const items = Path({kItems});

  FirstGenWorld() {
    // Only these three get supported values. `items` is left without a value or a supported list,
    // so a test that needs them has to add them.
    for (FeatureIdWithContext const& option : {media, alt, type}) {
      host->supported[option] = {kA, kB, kC, kD};
      host->Set(option, Opt(kA));
    }
    host->Set(copies, Int(1));
    host->Set(flag, Bool(false));
    // Order numbers 2, 3, 4 ...: media ranks first.
    host->order = {media, alt, type, copies, flag, items};
  }
};

}  // namespace first_gen_test
