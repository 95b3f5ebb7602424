// The constraint-row interpreter: guards decided as the device's facts say and asked no more often
// than needed, each kind of row built as a hand-written block would build it, the shared rows of
// every device as their hand-written blocks, and what the integrator is handed when rows fail.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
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
#include "DisableCondition.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "RangeOfInteger.h"
#include "RecordingConstraintsIntegrator.h"
#include "ValSet.h"

namespace {

using namespace constraintrows;
using namespace DataModelIds;
using recording_integrator::RecordingConstraintsIntegrator;

/// Device facts of a test, with a count of every question asked.
class FakeGuards : public GuardEnv {
 public:
  // Matches kQuellisId, so rows under kQuellisGuard come by default; a test of another device sets
  // a different id before the rows are added.
  CXString productId{u"QLIS"};
  // Has to stay equal to the entry of kModel: the "model in full" case changes nothing on the
  // device and expects the model guard to hold.
  CXString modelName{u"Fixture Model"};
  // A single driver bit, the one the PostScript guards test. A guard on 0x400 therefore fails on
  // the default device, because 0x200 & 0x400 is 0.
  std::uint64_t pdlBits = 0x200;
  bool colour = true, mkII = true;
  // Empty at the start, so a support question is answered with no until a test lists the feature
  // here.
  std::set<LONG> supported;
  // One counter for each of four questions. The PDL bits, colour and MkII answers are given
  // without counting, so a zero in all four counters says nothing about those three.
  int idAsks = 0, modelAsks = 0, supportAsks = 0, handlerAsks = 0;

  // The comma operator raises the counter first and then yields the id, so the count includes the
  // question being answered.
  CXString GetProductUniqueId() override { return ++idAsks, productId; }
  CXString GetModelName() override { return ++modelAsks, modelName; }
  std::uint64_t GetPdlBits() override { return pdlBits; }
  bool IsColorDevice() override { return colour; }
  bool IsMkIIEngineInUse() override { return mkII; }
  bool IsFeatureSupported(tagFeatureEnum feature) override { return ++supportAsks, supported.count(feature) != 0; }
  /// No handler here: a size condition fails while its row is built.
  MediaHandler& GetMediaHandler() override {
    // Counted before the throw, so a test can still tell after the failure that the handler was
    // asked for, and how often.
    ++handlerAsks;
    throw std::runtime_error("no media handler");
  }
};

// Joins trigger, target and options into one tab-separated text, the form in which an interpreted
// row is compared with a hand-written definition. The definition id and the origin label are not
// added, so two definitions made at different moments compare equal when their conditions and
// options read alike.
std::string Line(ConstraintMkIIDefinition const& definition) {
  ConstraintDefinitionFieldTexts const fields = ConstraintDefinitionFields(definition);
  return fields.trigger + "\t" + fields.target + "\t" + fields.options;
}

// Keeps the order in which the integrator holds the definitions, so comparing two such lists
// checks the sequence and the count as well as the texts.
std::vector<std::string> Lines(RecordingConstraintsIntegrator const& integrator) {
  std::vector<std::string> lines;
  for (auto const& definition : integrator.definitions) lines.push_back(Line(*definition.Get()));
  return lines;
}

/// The id the next definition gets (and one definition made to learn it).
std::uint32_t NextDefinitionId() { return ConstraintMkIIDefinition().GetConstraintDefinitionId() + 1; }

// These three shorten the casts from the plain numbers in the records to the enum types of the
// hand-written side. F gives a bare feature id, used to build paths and contexts, while Job gives
// the feature with no context named.
FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ConstrainableFeature Job(LONG feature) { return ConstrainableFeature(static_cast<tagFeatureEnum>(feature)); }
tagValueEnum V(LONG value) { return static_cast<tagValueEnum>(value); }

// ---- Records of the tests' rows --------------------------------------------------------------

constexpr LONG kCollation[] = {415}, kSheetCollate[] = {45}, kColorEffects[] = {115}, kMsColor[] = {9};
// The records below hold spans over these arrays instead of copies of the numbers. At namespace
// scope the arrays outlive each row built from them; an array local to a helper would leave its
// span dangling.
constexpr LONG kDarkness[] = {152}, kPdl[] = {231}, kColorCap[] = {233}, kSecure[] = {38}, kSaveName[] = {65};
// A path runs from the outer feature to the inner one: {210, 175} corresponds to a path started at
// feature 210 with 175 pushed onto it. A single number is a feature without a collection around
// it.
constexpr LONG kMediaTypePath[] = {210, 175}, kSizeOption[] = {168};
// 5001 is compared as a value even for feature 152, whose other operands are integers, so the
// operand kind belongs to the record and does not follow from the feature alone.
constexpr LONG kUnspecified[] = {5001}, kColor[] = {5970}, kPclSet[] = {7360, 7361}, kThree[] = {3};
// How the numbers are read depends on the operand kind beside them: {1} under Boolean becomes
// true, and {-5, 5} under IntegerRange becomes the range from -5 to 5, lower bound first.
constexpr LONG kTrue[] = {1}, kRange[] = {-5, 5}, kEnvelope[] = {6806}, kAnyCustom[] = {25009};
// Contexts are recorded as pointers to the functions that return them, not as sets. Where two are
// listed, as in the next array, the row's feature gets the union of both sets.
constexpr ContextSetGetter kJobOrException[] = {&ContextSet::AnyJobOrException};
constexpr ContextSetGetter kCoverOrException[] = {&ContextSet::AnyCover, &ContextSet::AnyException};
// Contexts can also be listed by path. Each inner span is one path, so two one-element arrays give
// two separate contexts and not one path of two steps.
constexpr LONG kEffectiveCol[] = {477}, kApplicationCol[] = {478};
constexpr std::span<LONG const> kEffectiveAndApplication[] = {std::span<LONG const>(kEffectiveCol),
                                                              std::span<LONG const>(kApplicationCol)};
// The empty span is an entry of its own: it corresponds to a default-made FeatureIdWithContext,
// the job itself. Dropping it would leave feature 477 as the sole listed context.
constexpr std::span<LONG const> kJobAndEffective[] = {std::span<LONG const>(), std::span<LONG const>(kEffectiveCol)};
// Each entry pairs a kind of option with its value. The first names 5970 as the preferred value;
// all three are joined into one ConditionOptions when the row is built.
constexpr ConditionOption kPreferredAndValue[] = {{ConditionOption::Preferred, 5970},
                                                 {ConditionOption::Unspecified, 1},
                                                 {ConditionOption::SpecialPages, 1}};
// An option is a kind and a number. The options test below fixes what the numbers must become: 24
// under Disable gives DBE_DISABLE_NOTHING, and 31 under Removal gives
// CRE_PREVENT_CAPABILITY_REMOVAL.
constexpr OptionRecord kFeatureSync[] = {{OptionRecord::Priority, OBSERVER_PRIORITY_FEATURE_SYNC},
                                         {OptionRecord::Disable, 24},
                                         {OptionRecord::Removal, 31}};
// Type 11 has to come out as CT_INTERATTRIBUTE_PREFERENCE, and 1234 as the message id that
// GetInfoBtnMsgId returns.
constexpr OptionRecord kPreferenceWithInfo[] = {{OptionRecord::Type, 11}, {OptionRecord::Info, 1234}};
// Here 22 under Disable has to give DBE_DISABLE_CONTROLS_AND_HIDE, and 51 under Rollback
// RB_PREVENT_ROLLBACK.
constexpr OptionRecord kHide[] = {{OptionRecord::Disable, 22}, {OptionRecord::Rollback, 51}};
// Two ids, so the guard cases can match the second entry as well as the first, and a negated guard
// has to reject both.
constexpr char16_t const* kIds[] = {u"QKBD", u"QKBG"};
constexpr char16_t const* kQuellisId[] = {u"QLIS"};
constexpr char16_t const* kModel[] = {u"Fixture Model"};

// Builds a comparison record at compile time. The comparison numbers used in these tests pair with
// the operators so: 27001 equal, 27002 not equal, 27004 greater than, 27005 less than or equal.
// The feature, value and option spans are kept as passed, so their arrays must outlive the record.
constexpr ConditionRecord Compare(std::span<LONG const> feature, OperandKind kind, std::span<LONG const> values,
                                  LONG comparison = 27001, std::span<ConditionOption const> options = {}) {
  // The fields left empty here are the text operand, the second feature and the contexts. Cases
  // that need one of them write the whole record out instead of calling this helper.
  return {ConditionKind::Compare, RowFeature{feature, {}}, comparison, kind, values, nullptr, RowFeature{},
          {0, 0, 0, 0}, 5, options};
}

// Compares feature 231 with 5001 for "not equal". Most rows in these tests share it as their
// trigger, and its hand-written counterpart is Condition(Job(231), NOT_EQUAL_TO, V(5001), ...); a
// change to one needs the same change to the other.
constexpr ConditionRecord kCollationIsPdl[] = {Compare(kPdl, OperandKind::Value, kUnspecified, 27002)};
// The usual target: feature 9 equal to 5970, written by hand as Condition(Job(9), EQUAL_TO,
// V(5970), ...).
constexpr ConditionRecord kMsColorIsColor[] = {Compare(kMsColor, OperandKind::Value, kColor)};
// A size condition needs the media handler, which FakeGuards refuses with an exception. That makes
// this record the means of failing a row in the middle of a call.
constexpr ConditionRecord kAnyCustomSize[] = {{ConditionKind::SizeType, RowFeature{kSizeOption, {}}, 27002,
                                               OperandKind::Integer, kAnyCustom, nullptr, RowFeature{}, {0, 0, 0, 0},
                                               5, {}}};
// An atom holds its kind, whether it is negated, the texts to match and a number. Id and model
// atoms use the texts; PDL and support atoms use the number.
constexpr GuardAtom kQuellisGuard[] = {{GuardAtom::Ids, false, kQuellisId, 0}};
// Fails on a default FakeGuards, whose supported set is empty, and holds once a test puts 38
// there.
constexpr GuardAtom kSupportedGuard[] = {{GuardAtom::Supported, false, {}, 38}};

// A row whose conditions are the same whatever the arguments, for tests about guards, labels and
// order. With no guard passed the row comes on any device. The origin is passed separately from
// the label and is not derived from it.
constexpr RowRecord PlainRow(char const* label, char16_t const* origin, std::span<GuardAtom const> guard = {}) {
  return {"Test", label, origin, guard, kCollationIsPdl, kMsColorIsColor, {}};
}

// ---- Guards ----------------------------------------------------------------------------------

TEST(ConstraintRowGuards, AtomsHoldAsTheDeviceFactsSay) {
  // Plain and negated atoms are paired over the same texts or bit, so a case for each side shows
  // that the flag turns the answer round and does not merely switch the atom off.
  constexpr GuardAtom ids[] = {{GuardAtom::Ids, false, kIds, 0}};
  constexpr GuardAtom notIds[] = {{GuardAtom::Ids, true, kIds, 0}};
  constexpr GuardAtom model[] = {{GuardAtom::Models, false, kModel, 0}};
  constexpr GuardAtom notModel[] = {{GuardAtom::Models, true, kModel, 0}};
  constexpr GuardAtom postScript[] = {{GuardAtom::Pdl, false, {}, 0x200}};
  constexpr GuardAtom notPostScript[] = {{GuardAtom::Pdl, true, {}, 0x200}};
  constexpr GuardAtom xps[] = {{GuardAtom::Pdl, false, {}, 0x400}};
  // Two atoms in one guard: both have to hold. The cases make each of them fail in turn while the
  // other holds, so a guard that read only its first or only its last atom would be noticed.
  constexpr GuardAtom colourAndIds[] = {{GuardAtom::Colour, false, {}, 0}, {GuardAtom::Ids, false, kIds, 0}};
  constexpr GuardAtom notColour[] = {{GuardAtom::Colour, true, {}, 0}};
  constexpr GuardAtom mkII[] = {{GuardAtom::MkII, false, {}, 0}};
  constexpr GuardAtom notSupported[] = {{GuardAtom::Supported, true, {}, 38}};
  constexpr GuardAtom all[] = {{GuardAtom::All, false, {}, 0}};
  struct Case {
    char const* name;
    std::span<GuardAtom const> guard;
    // Applied to a default device just before the guard is decided, so a case states just the
    // facts in which its device differs.
    std::function<void(FakeGuards&)> device;
    bool holds;
  };
  Case const cases[] = {
      {"all", all, [](FakeGuards&) {}, true},
      {"listed id", ids, [](FakeGuards& d) { d.productId = u"QKBG"; }, true},
      // Ids compare exactly: case and blanks count.
      {"id in lower case", ids, [](FakeGuards& d) { d.productId = u"qkbd"; }, false},
      {"id with a trailing blank", ids, [](FakeGuards& d) { d.productId = u"QKBD "; }, false},
      {"empty id", ids, [](FakeGuards& d) { d.productId = u""; }, false},
      {"all but, another id", notIds, [](FakeGuards& d) { d.productId = u"QKAA"; }, true},
      {"all but, a listed id", notIds, [](FakeGuards& d) { d.productId = u"QKBD"; }, false},
      {"model in full", model, [](FakeGuards&) {}, true},
      {"model that begins with the listed name", model, [](FakeGuards& d) { d.modelName = u"Fixture Model Plus"; },
       false},
      {"model not, another model", notModel, [](FakeGuards& d) { d.modelName = u"Fixture Model Plus"; }, true},
      {"model not, the model", notModel, [](FakeGuards&) {}, false},
      {"PostScript driver", postScript, [](FakeGuards&) {}, true},
      {"XPS guard on a PostScript driver", xps, [](FakeGuards&) {}, false},
      // A driver whose language none of the five names has no bit: every driver guard fails,
      // every not-a-driver guard holds.
      {"no PDL bit, driver guard", postScript, [](FakeGuards& d) { d.pdlBits = 0; }, false},
      {"no PDL bit, not-a-driver guard", notPostScript, [](FakeGuards& d) { d.pdlBits = 0; }, true},
      // ";" is "and".
      {"colour; ids, both hold", colourAndIds, [](FakeGuards& d) { d.productId = u"QKBD"; }, true},
      {"colour; ids, not colour", colourAndIds,
       [](FakeGuards& d) {
         // The id is listed on purpose: with it matching, the colour answer is the one reason left
         // for the guard to fail.
         d.productId = u"QKBD";
         d.colour = false;
       },
       false},
      {"colour; ids, another id", colourAndIds, [](FakeGuards& d) { d.productId = u"QKAA"; }, false},
      {"not a colour device", notColour, [](FakeGuards& d) { d.colour = false; }, true},
      {"MkII in use", mkII, [](FakeGuards&) {}, true},
      {"MkII not in use", mkII, [](FakeGuards& d) { d.mkII = false; }, false},
      {"feature not supported", notSupported, [](FakeGuards&) {}, true},
      {"feature supported", notSupported, [](FakeGuards& d) { d.supported = {38}; }, false},
  };
  for (Case const& c : cases) {
    // Device and GuardDecision are made anew for each case. A decision keeps the id once it has
    // asked for it, so sharing one would let the first case's id answer the later ones.
    FakeGuards device;
    c.device(device);
    EXPECT_EQ(GuardDecision(device).Holds(c.guard), c.holds) << c.name;
  }
}

// Rows 1 and 3 share the id guard, rows 2 and 4 the support guard. The id is remembered for the
// whole AddRows call, while a support answer is asked for again by each guard that needs it.
TEST(ConstraintRowGuards, TheIdIsAskedOncePerCallAndSupportOncePerGuard) {
  constexpr RowRecord rows[] = {PlainRow("1", u"Test#1", kQuellisGuard), PlainRow("2", u"Test#2", kSupportedGuard),
                                PlainRow("3", u"Test#3", kQuellisGuard), PlainRow("4", u"Test#4", kSupportedGuard)};
  FakeGuards device;
  // Makes the support guard hold. Together with the default id all four rows then come, which the
  // count of definitions at the end relies on.
  device.supported = {38};
  RecordingConstraintsIntegrator integrator;
  AddRows(integrator, rows, device);
  EXPECT_EQ(device.idAsks, 1);
  // Two support guards, two questions, although both ask about feature 38.
  EXPECT_EQ(device.supportAsks, 2);
  // A second member asks again: no answer is kept between calls.
  AddRows(integrator, rows, device);
  // The second call asks for the id afresh, taking the count from 1 to 2. An id kept between calls
  // would leave it at 1, and a device whose id had changed would go on getting the old rows.
  EXPECT_EQ(device.idAsks, 2);
  // Four rows in each of two calls, added one after the other: 4 + 4 = 8. Rows from an earlier
  // call are neither replaced nor merged.
  EXPECT_EQ(integrator.definitions.size(), 8u);
  // No guard here has a model atom, so the model name must not be read: facts are fetched when a
  // guard needs them, not ahead of time.
  EXPECT_EQ(device.modelAsks, 0);
}

// ---- Each kind of row, by interpreter and by a hand-written block ------------------------------

struct KindCase {
  char const* name;
  ConditionRecord record;
  // A function and not a finished Condition, so the hand-written side is built while its own case
  // runs and a failure in it falls under that case's trace.
  std::function<Condition()> handWritten;
};

// Puts each record in as the target of a row with a fixed trigger, runs the row through AddRows
// and compares the result with a definition built directly from the same numbers. A new condition
// or operand kind gets its case in the table here.
TEST(ConstraintRowKinds, EachKindIsBuiltAsAHandWrittenBlock) {
  static constexpr LONG kOtherPath[] = {233};
  // Used after the table, as a trigger: three records in one row have to become one condition
  // joined with |, not three definitions.
  static constexpr ConditionRecord kParts[] = {Compare(kPdl, OperandKind::Value, kUnspecified, 27002),
                                               Compare(kSecure, OperandKind::Boolean, kTrue),
                                               Compare(kDarkness, OperandKind::Integer, kThree, 27005)};
  ConditionOptions const none;
  KindCase const cases[] = {
      {"value", Compare(kMsColor, OperandKind::Value, kColor, 27002),
       [&] { return Condition(Job(9), NOT_EQUAL_TO, V(5970), none); }},
      {"value set", Compare(kPdl, OperandKind::ValueSet, kPclSet),
       [&] {
         // Added in the opposite order to kPclSet, which lists 7360 first. The two sides must
         // still read alike, so the order in which values enter a set must not show in the result.
         ValSet set;
         set.Add(ValueId(V(7361)));
         set.Add(ValueId(V(7360)));
         return Condition(Job(231), EQUAL_TO, set, none);
       }},
      {"integer", Compare(kDarkness, OperandKind::Integer, kThree, 27004),
       [&] { return Condition(Job(152), GREATER_THAN, 3, none); }},
      {"unspecified of an integer feature", Compare(kDarkness, OperandKind::Value, kUnspecified),
       [&] { return Condition(Job(152), EQUAL_TO, V(5001), none); }},
      {"boolean", Compare(kSecure, OperandKind::Boolean, kTrue),
       [&] { return Condition(Job(38), EQUAL_TO, true, none); }},
      {"empty text",
       {ConditionKind::Compare, RowFeature{kSaveName, {}}, 27002, OperandKind::Text, {}, u"", RowFeature{},
        {0, 0, 0, 0}, 5, {}},
       [&] { return Condition(Job(65), NOT_EQUAL_TO, CXString(u""), none); }},
      {"another feature",
       {ConditionKind::Compare, RowFeature{kPdl, {}}, 27001, OperandKind::Feature, {}, nullptr,
        RowFeature{kOtherPath, {}}, {0, 0, 0, 0}, 5, {}},
       [&] { return Condition(Job(231), EQUAL_TO, Job(233), none); }},
      {"integer range", Compare(kDarkness, OperandKind::IntegerRange, kRange),
       [&] { return Condition(Job(152), EQUAL_TO, RangeOfInteger(-5, 5), none); }},
      {"path",
       {ConditionKind::Compare, RowFeature{kMediaTypePath, {}}, 27001, OperandKind::Value, kEnvelope, nullptr,
        RowFeature{}, {0, 0, 0, 0}, 5, {}},
       [&] {
         // The outer collection is given first and the inner feature pushed after it, the same
         // order as in kMediaTypePath.
         FeatureIdWithContext path(F(210));
         path.PushSetting(F(175));
         return Condition(ConstrainableFeature(path), EQUAL_TO, V(6806), none);
       }},
      {"predefined set",
       {ConditionKind::Compare, RowFeature{kColorEffects, kJobOrException}, 27001, OperandKind::Value, kColor,
        nullptr, RowFeature{}, {0, 0, 0, 0}, 5, {}},
       [&] {
         return Condition(ConstrainableFeature(F(115), ContextSet::AnyJobOrException(), SET_INCLUDE), EQUAL_TO,
                          V(5970), none);
       }},
      {"union of sets",
       {ConditionKind::Compare, RowFeature{kColorEffects, kCoverOrException}, 27001, OperandKind::Value, kColor,
        nullptr, RowFeature{}, {0, 0, 0, 0}, 5, {}},
       [&] {
         // The record lists two getters; joining the sets with | states that a context in either
         // of them counts.
         ContextSet const both = ContextSet::AnyCover() | ContextSet::AnyException();
         return Condition(ConstrainableFeature(F(115), both, SET_INCLUDE), EQUAL_TO, V(5970), none);
       }},
      {"listed contexts",
       {ConditionKind::Compare, RowFeature{kSizeOption, {}, kEffectiveAndApplication}, 27001, OperandKind::Value,
        kUnspecified, nullptr, RowFeature{}, {0, 0, 0, 0}, 5, {}},
       [&] {
         // Each listed path becomes one Add. The record has no getter here, so the contexts start
         // from an empty set.
         ContextSet contexts;
         contexts.Add(FeatureIdWithContext(F(477)));
         contexts.Add(FeatureIdWithContext(F(478)));
         return Condition(ConstrainableFeature(F(168), contexts, SET_INCLUDE), EQUAL_TO, V(5001), none);
       }},
      {"a set and listed contexts, the job among them",
       {ConditionKind::Compare, RowFeature{kColorEffects, kJobOrException, kJobAndEffective}, 27001,
        OperandKind::Value, kColor, nullptr, RowFeature{}, {0, 0, 0, 0}, 5, {}},
       [&] {
         // Starts from the predefined set and then adds the listed paths, so getters and listed
         // contexts complement each other. The default-made FeatureIdWithContext is the
         // counterpart of the empty span in kJobAndEffective.
         ContextSet contexts = ContextSet::AnyJobOrException();
         contexts.Add(FeatureIdWithContext());
         contexts.Add(FeatureIdWithContext(F(477)));
         return Condition(ConstrainableFeature(F(115), contexts, SET_INCLUDE), EQUAL_TO, V(5970), none);
       }},
      {"excluded set",
       {ConditionKind::Compare, RowFeature{kColorEffects, kJobOrException, {}, true}, 27001, OperandKind::Value, kColor,
        nullptr, RowFeature{}, {0, 0, 0, 0}, 5, {}},
       [&] {
         // The true at the end of the record's RowFeature turns SET_INCLUDE into SET_EXCLUDE; the
         // context set itself is the same as in the "predefined set" case.
         return Condition(ConstrainableFeature(F(115), ContextSet::AnyJobOrException(), SET_EXCLUDE), EQUAL_TO,
                          V(5970), none);
       }},
      {"condition options joined as written", Compare(kMsColor, OperandKind::Value, kColor, 27002, kPreferredAndValue),
       [&] {
         // Joined one at a time onto an empty ConditionOptions, as a hand-written block would do
         // it, and compared with the three entries of kPreferredAndValue.
         ConditionOptions options = ConditionOptions() | ConditionOptions(V(5970));
         options = options | ConditionOptions(ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED);
         options = options | ConditionOptions(ConditionOptions::USE_UNSPECIFIED);
         return Condition(Job(9), NOT_EQUAL_TO, V(5970), options);
       }},
      {"disable",
       {ConditionKind::Disable, RowFeature{kMsColor, {}}, 27001, OperandKind::ValueSet, {}, nullptr, RowFeature{},
        {0, 0, 0, 0}, 5, {}},
       [&] { return Condition(DisableCondition(Job(9), SET_INCLUDE, ValSet())); }},
      {"disable values",
       {ConditionKind::DisableValues, RowFeature{kPdl, {}}, 27001, OperandKind::ValueSet, kPclSet, nullptr,
        RowFeature{}, {0, 0, 0, 0}, 5, {}},
       [&] { return Condition(DisableCondition(Job(231), SET_INCLUDE, ValSet(V(7360), V(7361)))); }},
      {"disable all but",
       {ConditionKind::DisableExcept, RowFeature{kPdl, {}}, 27001, OperandKind::ValueSet, kPclSet, nullptr,
        RowFeature{}, {0, 0, 0, 0}, 5, {}},
       [&] { return Condition(DisableCondition(Job(231), SET_EXCLUDE, ValSet(V(7360), V(7361)))); }},
  };
  for (KindCase const& c : cases) {
    SCOPED_TRACE(c.name);
    // The row refers to its target through a span, so the record needs an array that lives until
    // AddRows has returned.
    ConditionRecord const target[] = {c.record};
    RowRecord const row = {"Test", "1", u"Test#1", {}, kCollationIsPdl, target, {}};
    RecordingConstraintsIntegrator integrator;
    FakeGuards device;
    AddRows(integrator, std::span<RowRecord const>(&row, 1), device);
    ASSERT_EQ(integrator.definitions.size(), 1u);
    // Made after the interpreted row, so its definition id is a different one. The comparison
    // therefore goes by text and not by identity.
    ConstraintMkIIDefinition const handWritten(Condition(Job(231), NOT_EQUAL_TO, V(5001), ConditionOptions()),
                                               c.handWritten(), ConstraintMkIIOptions());
    // Compared both field by field and as the full definition text, so a difference in either form
    // of listing shows up.
    EXPECT_EQ(Line(*integrator.definitions[0].Get()), Line(handWritten));
    EXPECT_EQ(ConstraintDefinitionText(*integrator.definitions[0].Get()), ConstraintDefinitionText(handWritten));
  }
  // A conjunction of three parts is one condition of three parts.
  RowRecord const row = {"Test", "1", u"Test#1", {}, kParts, kMsColorIsColor, kPreferenceWithInfo};
  RecordingConstraintsIntegrator integrator;
  FakeGuards device;
  AddRows(integrator, std::span<RowRecord const>(&row, 1), device);
  // The | between conditions means "and" within one trigger, while the | between options merges
  // settings. The order of the three parts follows kParts.
  ConstraintMkIIDefinition const handWritten(Condition(Job(231), NOT_EQUAL_TO, V(5001), ConditionOptions()) |
                                                 Condition(Job(38), EQUAL_TO, true, ConditionOptions()) |
                                                 Condition(Job(152), LESS_THAN_OR_EQUAL_TO, 3, ConditionOptions()),
                                             Condition(Job(9), EQUAL_TO, V(5970), ConditionOptions()),
                                             ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE) |
                                                 ConstraintMkIIOptions(std::uint32_t{1234}));
  ASSERT_EQ(integrator.definitions.size(), 1u);
  EXPECT_EQ(Line(*integrator.definitions[0].Get()), Line(handWritten));
  // Guards against both sides losing a part in the same way. The text for feature 38 must stand
  // between two " & ", which is possible only if a condition comes before it and another after it.
  EXPECT_NE(Line(handWritten).find(" & tlmd-secure-saved-job = true [-,-,-] & "), std::string::npos) << Line(handWritten);
}

// Conditions stay fixed while the options vary, so a difference in the result can come only from
// how the option records were joined.
TEST(ConstraintRowKinds, OptionsAreJoinedFromLeftToRight) {
  struct Case {
    std::span<OptionRecord const> options;
    // The options as a block would write them with |. The first case leaves the record list empty
    // and expects the same as a default-made ConstraintMkIIOptions.
    ConstraintMkIIOptions handWritten;
  };
  Case const cases[] = {
      {{}, ConstraintMkIIOptions()},
      {kFeatureSync, ConstraintMkIIOptions(OBSERVER_PRIORITY_FEATURE_SYNC) |
                         ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_NOTHING) |
                         ConstraintMkIIOptions(ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL)},
      {kPreferenceWithInfo, ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE) |
                                ConstraintMkIIOptions(std::uint32_t{1234})},
      {kHide, ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_HIDE) |
                  ConstraintMkIIOptions(ConstraintMkIIOptions::RB_PREVENT_ROLLBACK)},
  };
  for (Case const& c : cases) {
    RowRecord const row = {"Test", "1", u"Test#1", {}, kCollationIsPdl, kMsColorIsColor, c.options};
    RecordingConstraintsIntegrator integrator;
    FakeGuards device;
    AddRows(integrator, std::span<RowRecord const>(&row, 1), device);
    ASSERT_EQ(integrator.definitions.size(), 1u);
    ConstraintMkIIOptions const& made = integrator.definitions[0]->GetConstraintOptions();
    EXPECT_TRUE(made == c.handWritten);
    // Priority and message id are compared again on their own: when they differ, EXPECT_EQ prints
    // both numbers, whereas the equality check above reports merely false.
    EXPECT_EQ(made.GetPriority(), c.handWritten.GetPriority());
    EXPECT_EQ(made.GetInfoBtnMsgId(), c.handWritten.GetInfoBtnMsgId());
    ConstraintMkIIDefinition const handWritten(Condition(Job(231), NOT_EQUAL_TO, V(5001), ConditionOptions()),
                                               Condition(Job(9), EQUAL_TO, V(5970), ConditionOptions()), c.handWritten);
    EXPECT_EQ(Line(*integrator.definitions[0].Get()), Line(handWritten));
  }
}

// ---- Per-call variables and table rows ----------------------------------------------------------

std::vector<std::string> HandWrittenLinesOf(std::vector<ConstraintMkIIDefinition> const& definitions) {
  std::vector<std::string> lines;
  for (auto const& definition : definitions) lines.push_back(Line(definition));
  return lines;
}

// Takes the record by value, so the caller's record stays as it was. Just the pointer to the name
// is stored, which is why string literals are passed.
ConditionRecord WithVariable(ConditionRecord record, char const* variable) {
  record.variable = variable;
  return record;
}

TEST(ConstraintRowVariables, EachVariableIsBuiltAsAHandWrittenBlock) {
  // The value 0 beside the name is not used as the preferred value: the row takes what "P" is
  // bound to, 6430 in this test.
  static constexpr ConditionOption kPreferP[] = {{ConditionOption::Preferred, 0, "P"}};
  ConditionOptions const none;
  RowBindings bindings;
  // "S" is bound out of order and with 6436 twice. The expected set holds 6430 and 6436 once each,
  // so duplicates in a member's list are harmless and its order does not matter.
  bindings.BindValues("S", {6436, 6430, 6436}).BindValue("P", 6430).BindValue("W", 5970);
  bindings.BindContexts("C", ContextSet::AnyCover());
  KindCase const cases[] = {
      {"value set and preferred value",
       WithVariable(Compare(kSizeOption, OperandKind::ValueSet, {}, 27001, kPreferP), "S"),
       [&] {
         ValSet sizes;
         sizes.Add(ValueId(V(6430)));
         sizes.Add(ValueId(V(6436)));
         // Two variables meet in one condition: the set comes from "S" and the preferred value
         // from "P". Each is looked up by its own name.
         return Condition(Job(168), EQUAL_TO, sizes, ConditionOptions(V(6430)));
       }},
      {"value", WithVariable(Compare(kMsColor, OperandKind::Value, {}), "W"),
       [&] { return Condition(Job(9), EQUAL_TO, V(5970), none); }},
      {"contexts",
       {ConditionKind::Compare, RowFeature{kColorEffects, {}, {}, false, "C"}, 27001, OperandKind::Value, kColor,
        nullptr, RowFeature{}, {0, 0, 0, 0}, 5, {}},
       [&] { return Condition(ConstrainableFeature(F(115), ContextSet::AnyCover(), SET_INCLUDE), EQUAL_TO, V(5970), none); }},
  };
  for (KindCase const& c : cases) {
    SCOPED_TRACE(c.name);
    ConditionRecord const target[] = {c.record};
    RowRecord const row = {"Test", "1", u"Test#1", {}, kCollationIsPdl, target, {}};
    RecordingConstraintsIntegrator integrator;
    FakeGuards device;
    // The bindings go along with the call and are not part of the row, so one constant row can
    // serve members with different values.
    AddRows(integrator, std::span<RowRecord const>(&row, 1), device, bindings);
    ASSERT_EQ(integrator.definitions.size(), 1u);
    ConstraintMkIIDefinition const handWritten(Condition(Job(231), NOT_EQUAL_TO, V(5001), ConditionOptions()),
                                               c.handWritten(), ConstraintMkIIOptions());
    EXPECT_EQ(Line(*integrator.definitions[0].Get()), Line(handWritten));
  }
}

// A variable the member left unbound fails the row that uses it, naming both; the rows before it
// stay with the integrator.
TEST(ConstraintRowVariables, AnUnboundVariableFailsItsRowAndKeepsTheRowsBefore) {
  // The record has no values of its own, so all it can compare with is what "S" supplies.
  static ConditionRecord const kSizes[] = {WithVariable(Compare(kSizeOption, OperandKind::ValueSet, {}), "S")};
  RowRecord const rows[] = {PlainRow("1", u"Test#1"), {"Test", "2", u"Test#2", {}, kCollationIsPdl, kSizes, {}}};
  RecordingConstraintsIntegrator integrator;
  FakeGuards device;
  // The probe takes one id itself. If it gets 10, next is 11, the id the first row's definition
  // will have.
  std::uint32_t const next = NextDefinitionId();
  try {
    // "P" is bound and "S" is not, so the failure comes from the missing name and not from an
    // empty set of bindings.
    AddRows(integrator, rows, device, RowBindings().BindValue("P", 6430));
    ADD_FAILURE() << "no failure";
  } catch (std::logic_error const& e) {
    // The message must carry the row's origin and the variable's name with its $, which is what
    // leads from the failure back to the row and to the missing Bind call.
    EXPECT_NE(std::string(e.what()).find("Test#2"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("$S"), std::string::npos) << e.what();
  }
  ASSERT_EQ(integrator.definitions.size(), 1u);
  // Only the first row's definition was made.
  EXPECT_EQ(NextDefinitionId(), next + 2);
}

// A table row has a trigger but no target: for each entry bound to "V" the interpreter forms the
// target and the options from the entry, and asks the guard again with that entry's feature.
TEST(ConstraintTableRows, EachSupportedEntryIsOneDefinitionAsAHandWrittenBlock) {
  // The feature number stays 0 because the atom takes the feature from the entry at hand.
  static constexpr GuardAtom kEntrySupported[] = {{GuardAtom::EntrySupported, false, {}, 0}};
  static constexpr OptionRecord kEntry[] = {{OptionRecord::Entry, 0}};
  // The path applies to the entry whose feature ends it: 175 is looked for inside 210, while 152,
  // 9 and 38 are taken as features of the job.
  RowRecord const row = {"Test", "18", u"Test#18", kEntrySupported, kCollationIsPdl, {}, kEntry, "V", kMediaTypePath};
  // An entry gives the feature, how to read its value, the value, whether to clear the control,
  // and the message id. The 0 of feature 152 is a real integer to compare with, not a mark for "no
  // value".
  std::vector<TableEntry> const entries = {
      {175, OperandKind::Value, 6806, true, 15000},  // media-type: the row's path
      {152, OperandKind::Integer, 0, true, 15008},
      {9, OperandKind::Value, 5970, false, 0},       // not supported below
      {38, OperandKind::Boolean, 1, false, 15011},
  };
  ConditionOptions const none;
  Condition const trigger(Job(231), NOT_EQUAL_TO, V(5001), none);
  // Spells out the options expected from an entry: the restriction type in any case, then the
  // message if there is one, then the clearing behaviour if the entry asks for it.
  auto restriction = [](std::uint32_t message, bool clear) {
    ConstraintMkIIOptions options(ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION);
    // A message id of 0 means no message, so no option is joined for it.
    if (message) options = options | ConstraintMkIIOptions(message);
    if (clear) options = options | ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_CLEAR);
    return options;
  };
  FeatureIdWithContext mediaType(F(210));
  mediaType.PushSetting(F(175));
  std::vector<ConstraintMkIIDefinition> handWritten;
  handWritten.emplace_back(trigger, Condition(ConstrainableFeature(mediaType), EQUAL_TO, V(6806), none),
                           restriction(15000, true));
  handWritten.emplace_back(trigger, Condition(Job(152), EQUAL_TO, 0, none), restriction(15008, true));
  handWritten.emplace_back(trigger, Condition(Job(38), EQUAL_TO, true, none), restriction(15011, false));

  RecordingConstraintsIntegrator integrator;
  FakeGuards device;
  // Feature 9 is left out on purpose, so the third entry is dropped between two that come.
  device.supported = {175, 152, 38};
  AddRows(integrator, std::span<RowRecord const>(&row, 1), device, RowBindings().BindEntries("V", entries));
  // Three definitions from four entries, in table order, with the gap closed up in the sequence
  // itself.
  EXPECT_EQ(Lines(integrator), HandWrittenLinesOf(handWritten));
  EXPECT_EQ(device.supportAsks, 4);  // each entry's feature, once
  std::vector<CXString> origins;
  for (auto const& definition : integrator.definitions) origins.push_back(definition->GetDebugOriginLocationString());
  // Labelled by the entry's place in its table, so the unsupported third leaves a gap.
  EXPECT_EQ(origins, (std::vector<CXString>{CXString(u"Test#18.1"), CXString(u"Test#18.2"), CXString(u"Test#18.4")}));
  for (std::size_t i = 0; i < handWritten.size(); ++i)
    EXPECT_TRUE(integrator.definitions[i]->GetConstraintOptions() == handWritten[i].GetConstraintOptions()) << i;

  // Guards set aside: every entry; an empty table: none.
  RecordingConstraintsIntegrator all, empty;
  // The device still lacks feature 9, yet its entry is built too: setting guards aside covers the
  // question asked per entry as well as the guards of whole rows.
  AddRows(all, std::span<RowRecord const>(&row, 1), device, RowBindings().BindEntries("V", entries), Guards::SetAside);
  EXPECT_EQ(all.definitions.size(), 4u);
  // A table bound to no entries is not a failure; the row simply yields nothing.
  AddRows(empty, std::span<RowRecord const>(&row, 1), device, RowBindings().BindEntries("V", {}));
  EXPECT_TRUE(empty.definitions.empty());
}

// ---- The rows every device shares, by interpreter and by hand-written blocks ------------------

std::vector<std::string> HandWrittenLines(std::vector<ConstraintMkIIDefinition> const& definitions) {
  std::vector<std::string> lines;
  for (auto const& definition : definitions) lines.push_back(Line(definition));
  return lines;
}

// The first three rows lead from feature 415 to feature 45 and the last three lead back. 8090 and
// 8091 both pair with 5001, but 5001 leads back to 8090 alone; 8092 pairs with 5410 and 8093 with
// 5411 in both directions.
TEST(SharedConstraintRows, CollationSyncRowsAreTheHandWrittenBlocks) {
  ConditionOptions const none;
  // Shared by the three rows that lead from 415 to 45. The first of them adds the option against
  // capability removal, the other two do not.
  auto const sync = ConstraintMkIIOptions(OBSERVER_PRIORITY_FEATURE_SYNC) |
                    ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_NOTHING);
  // The way back is a preference and carries neither the feature-sync priority nor the disable
  // option.
  auto const preference = ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE);
  ValSet defaults;
  defaults.Add(ValueId(V(8091)));
  defaults.Add(ValueId(V(8090)));
  std::vector<ConstraintMkIIDefinition> handWritten;
  handWritten.emplace_back(Condition(Job(415), EQUAL_TO, defaults, none), Condition(Job(45), EQUAL_TO, V(5001), none),
                           sync | ConstraintMkIIOptions(ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL));
  handWritten.emplace_back(Condition(Job(415), EQUAL_TO, V(8092), none), Condition(Job(45), EQUAL_TO, V(5410), none),
                           sync);
  handWritten.emplace_back(Condition(Job(415), EQUAL_TO, V(8093), none), Condition(Job(45), EQUAL_TO, V(5411), none),
                           sync);
  handWritten.emplace_back(Condition(Job(45), EQUAL_TO, V(5001), none), Condition(Job(415), EQUAL_TO, V(8090), none),
                           preference);
  handWritten.emplace_back(Condition(Job(45), EQUAL_TO, V(5410), none), Condition(Job(415), EQUAL_TO, V(8092), none),
                           preference);
  handWritten.emplace_back(Condition(Job(45), EQUAL_TO, V(5411), none), Condition(Job(415), EQUAL_TO, V(8093), none),
                           preference);
  // Whatever the device: the rows read nothing of it.
  for (CXString const& id : {CXString(u"QLIS"), CXString(u"")}) {
    FakeGuards device;
    device.productId = id;
    RecordingConstraintsIntegrator integrator;
    AddRows(integrator, RowSet("CollationSync"), device);
    EXPECT_EQ(Lines(integrator), HandWrittenLines(handWritten));
    // The counters never go below zero, so a sum of 0 means that none of the four questions was
    // asked.
    EXPECT_EQ(device.idAsks + device.modelAsks + device.supportAsks + device.handlerAsks, 0);
    for (std::size_t i = 0; i < integrator.definitions.size(); ++i) {
      EXPECT_TRUE(integrator.definitions[i]->GetConstraintOptions() == handWritten[i].GetConstraintOptions());
      // The order in which rows take effect can depend on more than their text, so the
      // definition's own priority is compared besides its options.
      EXPECT_EQ(integrator.definitions[i]->GetPriority(), handWritten[i].GetPriority());
      // Labels count from 1 while the index counts from 0: the definition at index 0 carries
      // "CollationSync#1".
      EXPECT_EQ(integrator.definitions[i]->GetDebugOriginLocationString(),
                CXString(("CollationSync#" + std::to_string(i + 1)).c_str()));
    }
  }
}

TEST(SharedConstraintRows, QuellisRowsAreTheHandWrittenBlocksForQuellisOnly) {
  ConditionOptions const none;
  // The same feature with the same contexts triggers the first three rows, so it is built once and
  // reused.
  ConstrainableFeature const effects(F(115), ContextSet::AnyJobOrException(), SET_INCLUDE);
  std::vector<ConstraintMkIIDefinition> handWritten;
  handWritten.emplace_back(Condition(effects, EQUAL_TO, V(5001), none), Condition(Job(9), NOT_EQUAL_TO, V(5970), none),
                           ConstraintMkIIOptions());
  handWritten.emplace_back(Condition(effects, EQUAL_TO, V(5970), none), Condition(Job(9), NOT_EQUAL_TO, V(5971), none),
                           ConstraintMkIIOptions());
  handWritten.emplace_back(Condition(effects, EQUAL_TO, V(5971), none), Condition(Job(9), NOT_EQUAL_TO, V(5970), none),
                           ConstraintMkIIOptions());
  handWritten.emplace_back(Condition(Job(231), EQUAL_TO, V(7363), none), Condition(Job(152), EQUAL_TO, V(5001), none),
                           ConstraintMkIIOptions());
  // The one row here with a trigger of two parts: feature 231 is 7360 or 7361, and feature 233 is
  // not 7421. Both must be joined into a single condition ahead of the target.
  handWritten.emplace_back(Condition(Job(231), EQUAL_TO, ValSet(V(7361), V(7360)), none) |
                               Condition(Job(233), NOT_EQUAL_TO, V(7421), none),
                           Condition(Job(152), EQUAL_TO, V(5001), none), ConstraintMkIIOptions());
  struct Case {
    CXString id;
    std::size_t rows;
  };
  // Besides an unrelated and an empty id, the list has the right letters in lower case and the
  // right id with a trailing blank. Both give no rows, so ids are neither trimmed nor folded.
  for (Case const& c : {Case{u"QLIS", 5}, Case{u"QKBD", 0}, Case{u"", 0}, Case{u"qlis", 0}, Case{u"QLIS ", 0}}) {
    FakeGuards device;
    device.productId = c.id;
    RecordingConstraintsIntegrator integrator;
    AddRows(integrator, RowSet("Quellis"), device);
    // One question for five guarded rows, and also one where the guard fails: a negative result
    // does not make the next row ask again.
    EXPECT_EQ(device.idAsks, 1);
    if (c.rows) {
      // The hand-written list has five entries, so this comparison also checks the number of rows.
      EXPECT_EQ(Lines(integrator), HandWrittenLines(handWritten));
    } else {
      EXPECT_TRUE(integrator.definitions.empty());
    }
  }
}

TEST(SharedConstraintRows, EveryGeneratedSetIsFoundByName) {
  for (RowSetEntry const& entry : GeneratedRowSets()) {
    // Compares addresses, not contents: the lookup has to return the very rows of this entry. If
    // two sets bore the same name, the lookup by that name could not match both.
    EXPECT_EQ(RowSet(entry.set).data(), entry.rows.data()) << entry.set;
    for (RowRecord const& row : entry.rows)
      EXPECT_EQ(CXString(row.origin), CXString((std::string(entry.set) + "#" + row.label).c_str()));
  }
  // An unknown name gives no rows and no error, so a misspelled set name at a call shows up as
  // missing definitions and not as a failure.
  EXPECT_TRUE(RowSet("NoSuchSet").empty());
}

// ---- What the integrator is handed -----------------------------------------------------------

TEST(ConstraintRowHandOver, GuardsThatAllFailMakeNoDefinition) {
  constexpr RowRecord rows[] = {PlainRow("1", u"Test#1", kQuellisGuard), PlainRow("2", u"Test#2", kQuellisGuard)};
  FakeGuards device;
  device.productId = u"QKAA";
  RecordingConstraintsIntegrator integrator;
  std::uint32_t const before = NextDefinitionId();
  AddRows(integrator, rows, device);
  // Looks at the calls and not just the definitions: when no guard holds, the integrator must not
  // be touched at all.
  EXPECT_TRUE(integrator.calls.empty());
  // If the first probe took id 10, before is 11. The second probe then takes 11 and returns 12,
  // which leaves no id for a definition made and thrown away in between.
  EXPECT_EQ(NextDefinitionId(), before + 1);  // only the probe's own definition
}

TEST(ConstraintRowHandOver, TwoEqualRowsGiveTwoDefinitions) {
  // Label, origin and conditions are all the same, which gives the interpreter every reason to
  // merge the rows if it did so.
  constexpr RowRecord rows[] = {PlainRow("1", u"Test#1"), PlainRow("1", u"Test#1")};
  FakeGuards device;
  RecordingConstraintsIntegrator integrator;
  AddRows(integrator, rows, device);
  ASSERT_EQ(integrator.definitions.size(), 2u);
  EXPECT_NE(integrator.definitions[0].Get(), integrator.definitions[1].Get());
  // Consecutive ids show that one definition was made per row, with no spare one between them.
  EXPECT_EQ(integrator.definitions[1]->GetConstraintDefinitionId(),
            integrator.definitions[0]->GetConstraintDefinitionId() + 1);
  EXPECT_EQ(Line(*integrator.definitions[0].Get()), Line(*integrator.definitions[1].Get()));
}

// A row that fails while its conditions are built (here: its size condition's media handler)
// makes no definition: the rows before it stay with the integrator, the counter moved once for
// each of them, the failure reaches the caller and nothing of the failing row is left behind.
TEST(ConstraintRowHandOver, AThrowAtRowKLeavesTheRowsBeforeIt) {
  // The failing row is third of four, so the test sees both sides: two rows that must remain and
  // one after the failure that must not be reached.
  static constexpr RowRecord rows[] = {
      PlainRow("1", u"Test#1"),
      PlainRow("2", u"Test#2"),
      {"Test", "3", u"Test#3", {}, kCollationIsPdl, kAnyCustomSize, {}},
      PlainRow("4", u"Test#4"),
  };
  FakeGuards device;
  RecordingConstraintsIntegrator integrator;
  std::uint32_t const before = NextDefinitionId();
  // The exception thrown by the handler arrives with its own type; AddRows neither swallows it nor
  // turns it into another.
  EXPECT_THROW(AddRows(integrator, rows, device), std::runtime_error);
  EXPECT_EQ(device.handlerAsks, 1);
  ASSERT_EQ(integrator.definitions.size(), 2u);
  // before is the id following the first probe's, so the first row must receive exactly that one
  // and the second row the next.
  EXPECT_EQ(integrator.definitions[0]->GetConstraintDefinitionId(), before);
  EXPECT_EQ(integrator.definitions[1]->GetConstraintDefinitionId(), before + 1);
  // If before is 11, the rows hold 11 and 12, this probe takes 13 and returns 14, that is before +
  // 3. An id used up by the third or fourth row would push it higher.
  EXPECT_EQ(NextDefinitionId(), before + 3);  // the two rows and the second probe
}

TEST(ConstraintRowHandOver, GuardsSetAsideBuildEveryRow) {
  constexpr RowRecord rows[] = {PlainRow("1", u"Test#1", kQuellisGuard), PlainRow("2", u"Test#2", kSupportedGuard)};
  FakeGuards device;
  // With this id, and with 38 not in the supported set, both guards would fail, so the two
  // definitions can come only from the guards being set aside.
  device.productId = u"QKAA";
  RecordingConstraintsIntegrator integrator;
  AddRows(integrator, rows, device, Guards::SetAside);
  EXPECT_EQ(integrator.definitions.size(), 2u);
  // Setting guards aside means not asking, rather than asking and ignoring the answer, so rows can
  // be built without a device's facts.
  EXPECT_EQ(device.idAsks + device.supportAsks, 0);
}

// ---- The listing ---------------------------------------------------------------------------------

// A plug-in's private feature, made at run time, may not be in this thread's dictionary when the
// rows are listed: the listing shows its number instead of failing.
TEST(ConstraintRowListing, AFeatureTheDictionaryLacksIsShownByNumber) {
  constexpr LONG kPrivateFeature = 2300;
  // The precondition of the test: if 2300 were already known in this thread, the listing could
  // find a name for it and the check below would prove nothing.
  ASSERT_FALSE(FeatureId::DoesFeatureIdExist(static_cast<tagFeatureEnum>(kPrivateFeature)));
  ConstraintMkIIDefinition const definition(Condition(Job(231), NOT_EQUAL_TO, V(5001), ConditionOptions()),
                                            Condition(Job(kPrivateFeature), EQUAL_TO, true, ConditionOptions()),
                                            ConstraintMkIIOptions());
  // The number takes the place of the feature's name, while operator, value and the bracketed part
  // read as they do for a known feature.
  EXPECT_EQ(ConstraintDefinitionFields(definition).target, "2300 = true [-,-,-]");
}

}  // namespace
