// ConstraintDefinitionText: a MkII constraint definition as one line of text, for listings and
// tests: "trigger -> target" with the conditions' features, comparisons, values and rollbacks;
// and every field of a definition by name, for listings.
#include "ConstraintDefinitionText.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BooleanValue.h"
#include "ComplexCondition.h"
#include "ConditionOptions.h"
#include "ConstrainableFeature.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "ContextSetIterator.h"
#include "DisableCondition.h"
#include "FeatureIdWithContext.h"
#include "FeatureRelationCondition.h"
#include "ListOfValuesItemId.h"
#include "MultiValueCondition.h"
#include "OptionValue.h"
#include "SingleValueCondition.h"
#include "ValSet.h"
#include "Dimension.h"
#include "FeatureId.h"
#include "IntegerValue.h"
#include "MediaSizeRangeCondition.h"
#include "MediaSizeTypeCondition.h"
#include "PredefinedContextSets.h"
#include "RangeOfIntegerValue.h"
#include "StringValue.h"
#include "tlmwin/unicode.h"

namespace {

/// "a/b/" for a context path (item ids as "[i]"); "" for the job.
std::string ContextText(FeatureIdWithContext const& context) {
  std::string text;
  SettingIdWithContextIterator elements = context.GetIterator();
  while (elements.MoreAttributeIds()) {
    AttributeId const& element = elements.GetNext();
    // The type tag decides which cast is valid: anything that is not a list item id is read as a
    // setting. Each element ends in a slash, so the caller can append the feature number directly;
    // 420, item 3, then 193 gives "420/[3]/193/".
    if (element.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID)
      text += "[" + std::to_string(static_cast<ListOfValuesItemId const&>(element).GetItemIndex()) + "]/";
    else
      text += std::to_string(static_cast<SettingId const&>(element).GetFeatureEnum()) + "/";
  }
  return text;
}

/// The feature with its one context ("420/193"), or "*" before it for a set of contexts ("*46").
std::string FeatureText(ConstrainableFeature const& feature) {
  // The star also stands for a feature with no contexts at all; only a count of exactly 1 is
  // spelled out as a path.
  std::string where = "*";
  if (feature.GetNumberOfContexts() == 1) where = ContextText(feature.GetContextSetIterator().GetItem());
  return where + std::to_string(feature.GetFeatureId().GetFeatureEnum());
}

// An option value without a value id falls through to "?", as does every kind other than boolean
// and option. OperandText is the fuller form.
std::string ValueText(AttributeValue const& value) {
  if (auto const* flag = dynamic_cast<BooleanValue const*>(&value)) return flag->GetBoolean() ? "true" : "false";
  if (auto const* option = dynamic_cast<OptionValue const*>(&value))
    if (ValueId const* id = option->GetValueIdIfValue()) return std::to_string(id->GetValueEnum());
  return "?";
}

std::string RollbackText(ConditionOptions const& options) {
  // The local holder keeps the value alive while its text is made. A condition "420=3" that
  // prefers value 1 reads "420=3 <- 1"; without a preference nothing is added.
  auto preferred = options.GetPreferredAlternateValue();
  return preferred.Get() ? " <- " + ValueText(*preferred.Get()) : std::string();
}

// The first cast that succeeds decides the form, and a kind not listed gives "?".
std::string Text(IConditionMkII const& condition) {
  if (auto const* complex = dynamic_cast<ComplexCondition const*>(&condition)) {
    std::string text;
    // Parts are joined without brackets, so a complex condition inside another one reads as one
    // flat chain: "1=2 & 3=4 & 5=6".
    for (auto const& part : complex->GetParts()) text += (text.empty() ? "" : " & ") + Text(*part.Get());
    return text;
  }
  if (auto const* multi = dynamic_cast<MultiValueCondition const*>(&condition)) {
    std::string values;
    // The holder is named because a range-for over the dereferenced temporary would let the holder
    // go before the loop runs, perhaps taking the vector with it. The same pattern returns
    // wherever a value set is listed.
    const SharedPtr<std::vector<ValueId>> set = multi->GetValueSet().GetValuesAsVectorOfValueId();
    for (ValueId const& value : *set.Get())
      values += (values.empty() ? "" : ",") + std::to_string(value.GetValueEnum());
    // Values appear in the order the set gives them, as in "420 in {3,5}". Fields sorts them and
    // prints the exact comparison symbol.
    return FeatureText(multi->GetConstrainableFeature()) +
           (multi->GetComparison() == DataModelIds::EQUAL_TO ? " in {" : " !in {") + values + "}" +
           RollbackText(multi->GetConditionOptions());
  }
  if (auto const* disable = dynamic_cast<DisableCondition const*>(&condition)) {
    std::string values;
    const SharedPtr<std::vector<ValueId>> set = disable->GetValueSet().GetValuesAsVectorOfValueId();
    // The opening brace comes with the first value and the closing one only when there was a
    // value, so an empty set leaves no "{}": "disable 46 {3,5}" against "disable 46".
    for (ValueId const& value : *set.Get())
      values += (values.empty() ? " {" : ",") + std::to_string(value.GetValueEnum());
    return "disable " + std::string(disable->GetIncludeOrExcludeEnum() == DataModelIds::SET_EXCLUDE ? "all but " : "") +
           FeatureText(disable->GetConstrainableFeature()) + (values.empty() ? "" : values + "}");
  }
  if (auto const* relation = dynamic_cast<FeatureRelationCondition const*>(&condition))
    return FeatureText(relation->GetConstrainableFeature()) +
           (relation->GetComparison() == DataModelIds::EQUAL_TO ? " = " : " != ") + "feature " +
           FeatureText(relation->GetSecondConstrainableFeature());
  if (auto const* single = dynamic_cast<SingleValueCondition const*>(&condition))
    return FeatureText(single->GetConstrainableFeature()) +
           (single->GetComparison() == DataModelIds::EQUAL_TO ? "=" : "!=") + ValueText(single->GetValue()) +
           RollbackText(single->GetConditionOptions());
  return "?";
}

/// "trigger -> target", with " (request, keeps capabilities)" as the options say.
}  // namespace

std::string ConstraintDefinitionText(ConstraintMkIIDefinition const& definition) {
  // The conditions are read only after this check, since the trigger and target are dereferenced
  // as soon as their text is made.
  if (!definition.HasConditions()) return "(no conditions)";
  // A full line can read "420=3 -> disable 46 {5} [request] [keeps capabilities]". Each suffix is
  // in its own square brackets and absent when its option is not set.
  std::string text = Text(definition.GetTriggerCondition()) + " -> " + Text(definition.GetTargetCondition());
  ConstraintMkIIOptions const& options = definition.GetConstraintOptions();
  if (options.GetConstraintMsgRequest().Get()) text += " [request]";
  if (options.GetAllowOrPreventCapabilityRemovalEnum() == ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL)
    text += " [keeps capabilities]";
  return text;
}


// ---- Every field, for listings ---------------------------------------------------------------

namespace {

constexpr LONG kJobFeature = 2;  // "tlmd-job", the root every job-level context starts from

// Names, string values and option texts pass through here, so the field listing is UTF-8
// throughout.
std::string Narrow(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }

/// The names the caller of ConstraintDefinitionFields knows for features the dictionary lacks,
/// for the length of that call on this thread.
thread_local ConstraintFeatureNames t_knownNames = nullptr;

/// The feature's unique name; its number where neither the dictionary nor the caller has a name.
std::string FeatureName(FeatureId const& feature) {
  // A feature made at run time that this thread's dictionary has not (yet) got has no name of
  // the dictionary's.
  if (!FeatureId::DoesFeatureIdExist(feature.GetFeatureEnum())) {
    // Both steps may come up empty: the caller may have passed no lookup, or the lookup may return
    // null for this feature. The number is then the last resort, so a feature always has some
    // text.
    char const* const known = t_knownNames ? t_knownNames(feature.GetFeatureEnum()) : nullptr;
    return known ? std::string(known) : std::to_string(feature.GetFeatureEnum());
  }
  std::string name = Narrow(feature.GetUniqueName());
  // A feature the dictionary has can still have an empty name. Its number is used so that paths
  // such as "a//b" cannot arise.
  return name.empty() ? std::to_string(feature.GetFeatureEnum()) : name;
}

/// A context as its path of names, the job root left out: "" for the job, "cover-front/" below it.
std::string ContextNames(FeatureIdWithContext const& context) {
  std::string text;
  SettingIdWithContextIterator elements = context.GetIterator();
  bool first = true;
  while (elements.MoreAttributeIds()) {
    AttributeId const& element = elements.GetNext();
    // List item ids leave the flag alone, so a job root that follows one is still dropped.
    if (element.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID) {
      text += "[" + std::to_string(static_cast<ListOfValuesItemId const&>(element).GetItemIndex()) + "]/";
      continue;
    }
    FeatureId const feature(static_cast<SettingId const&>(element).GetFeatureEnum());
    // Only the first feature of the path can be dropped as the root; a job feature further down is
    // written out.
    if (!(first && feature.GetFeatureEnum() == kJobFeature)) text += FeatureName(feature) + "/";
    first = false;
  }
  return text;
}

// One included context gives the path form, "cover-front/f". Otherwise the contexts follow the
// name, as "f@" with a set's name or "f@{cover-front;job}", and "@!" marks exclusion. A single
// excluded context takes this second form too, so the exclusion stays visible.
std::string FeatureNames(ConstrainableFeature const& feature) {
  bool const exclude = feature.GetIncludeOrExcludeEnum() == DataModelIds::SET_EXCLUDE;
  std::string const name = FeatureName(feature.GetFeatureId());
  std::string const at = exclude ? "@!" : "@";
  if (feature.GetNumberOfContexts() == 1 && !exclude)
    return ContextNames(feature.GetContextSetIterator().GetItem()) + name;
  PredefinedContextSets::Table const table = PredefinedContextSets::Generated();
  std::vector<std::string> contexts;
  for (ContextSetIterator it = feature.GetContextSetIterator(); it.MoreContexts();) {
    std::string context = ContextNames(it.GetItemThenIncrement());
    // Drops the trailing slash. The check matters because pop_back on an empty string is
    // undefined, and the job's path is empty; it is listed as "job" instead.
    if (!context.empty()) context.pop_back();
    contexts.push_back(context.empty() ? "job" : context);
  }
  // The sets may list their contexts in different orders. Sorting both sides makes equal
  // membership compare equal and gives the written-out list a stable order.
  std::sort(contexts.begin(), contexts.end());
  // The first predefined set with the same members gives the name, so the table's order decides
  // between equal sets. The entries' paths are built anew on each call, which costs work in
  // proportion to the table's size.
  for (std::size_t i = 0; i < table.entryCount; ++i) {
    ContextSet const& set = table.entries[i].get();
    std::vector<std::string> members;
    for (ContextSetIterator mine = set.GetIterator(); mine.MoreContexts();) {
      std::string context = ContextNames(mine.GetItemThenIncrement());
      if (!context.empty()) context.pop_back();
      // The members must be spelled exactly as the feature's contexts above, including "job" for
      // the empty path, or the comparison would fail.
      members.push_back(context.empty() ? "job" : context);
    }
    std::sort(members.begin(), members.end());
    if (members == contexts) return name + at + Narrow(CXString(table.entries[i].name));
  }
  // No predefined set matches, so the contexts are written out. A feature without contexts can end
  // here as "f@{}".
  std::string list;
  for (std::string const& context : contexts) list += (list.empty() ? "" : ";") + context;
  return name + at + "{" + list + "}";
}

char const* ComparisonSymbol(DataModelIds::tagComparisonEnum comparison) {
  switch (comparison) {
    case DataModelIds::EQUAL_TO: return "=";
    case DataModelIds::NOT_EQUAL_TO: return "!=";
    case DataModelIds::LESS_THAN: return "<";
    case DataModelIds::GREATER_THAN: return ">";
    case DataModelIds::LESS_THAN_OR_EQUAL_TO: return "<=";
    case DataModelIds::GREATER_THAN_OR_EQUAL_TO: return ">=";
    case DataModelIds::EQUAL_TO_INVERSE_OF: return "=inverse";
    case DataModelIds::NOT_EQUAL_TO_INVERSE_OF: return "!=inverse";
    case DataModelIds::CONTAINS: return "contains";
    case DataModelIds::DOES_NOT_CONTAIN: return "!contains";
  }
  // Reached when the comparison holds a number outside the cases above, so the text is never null.
  return "?";
}

std::string ValuesByNumber(ValSet const& values) {
  std::vector<LONG> numbers;
  const SharedPtr<std::vector<ValueId>> set = values.GetValuesAsVectorOfValueId();
  for (ValueId const& value : *set.Get()) numbers.push_back(value.GetValueEnum());
  // Sorting the numbers rather than their texts puts 3 before 12, so {12,3} prints as "{3,12}".
  // Two sets with the same values give the same text whatever their order, and an empty set gives
  // "{}".
  std::sort(numbers.begin(), numbers.end());
  std::string text;
  for (LONG number : numbers) text += (text.empty() ? "" : ",") + std::to_string(number);
  return "{" + text + "}";
}

/// A value by its number; one made at run time, whose number differs from run to run, as
/// "run-time:" and its keyword.
std::string ValueNumberText(ValueId const& id) {
  // The keyword is asked for only when the dictionary has the value; a run-time value it lacks
  // falls back to its number.
  if (id.IsDynamicallyGeneratedAttributeId() && ValueId::DoesValueIdExist(id.GetValueEnum()))
    return "run-time:" + Narrow(id.GetValueName());
  return std::to_string(id.GetValueEnum());
}

std::string OperandText(AttributeValue const& value) {
  // Option values are settled here completely, with or without an id, so none of them reaches the
  // tests below.
  if (auto const* option = dynamic_cast<OptionValue const*>(&value)) {
    if (ValueId const* id = option->GetValueIdIfValue()) return ValueNumberText(*id);
    return "5001";
  }
  // Must come before the typed reads: an unspecified integer or string would otherwise be printed
  // as though its content counted. It gives the same text as an option value without an id.
  if (!value.IsSpecified()) return "5001";
  if (auto const* flag = dynamic_cast<BooleanValue const*>(&value)) return flag->GetBoolean() ? "true" : "false";
  // The prefix keeps the integer 3, "int:3", apart from the option value numbered 3, which is
  // plain "3". A range from 1 to 5 reads "int:1..5".
  if (auto const* integer = dynamic_cast<IntegerValue const*>(&value)) return "int:" + std::to_string(integer->GetInteger());
  if (auto const* range = dynamic_cast<RangeOfIntegerValue const*>(&value))
    return "int:" + std::to_string(range->GetLowerBound()) + ".." + std::to_string(range->GetUpperBound());
  if (auto const* text = dynamic_cast<StringValue const*>(&value)) return "\"" + Narrow(text->GetString()) + "\"";
  return "?";
}

std::string OptionsText(ConditionOptions const& options) {
  // The raw fields are read, not the interpreted ones, so "-" means that the condition leaves the
  // field unset. A treatment set explicitly to its default value still shows by name.
  std::string unspecified = "-", special = "-", preferred = "-";
  if (auto treatment = options.GetTreatmentOfUnspecified(); treatment.Get())
    unspecified = *treatment.Get() == ConditionOptions::OR_VALUE_IS_UNSPECIFIED ? "OR_VALUE_IS_UNSPECIFIED"
                                                                                : "AND_VALUE_IS_NOT_UNSPECIFIED";
  if (auto treatment = options.GetTreatmentOfUnspecifiedInSpecialPages(); treatment.Get())
    special = *treatment.Get() == ConditionOptions::USE_JOB_LEVEL_VALUE ? "USE_JOB_LEVEL_VALUE" : "USE_UNSPECIFIED";
  // An option set with nothing but the preferred value 3 gives " [-,-,3]".
  if (auto value = options.GetPreferredAlternateValue(); value.Get()) preferred = OperandText(*value.Get());
  // The treatment of an unsupported feature is shown only where a condition sets it, so that the
  // lines of every other condition keep their three fields.
  std::string unsupported;
  // This field brings its own leading comma, so the brackets hold three entries when it is unset
  // and four when it is set.
  if (auto treatment = options.GetTreatmentOfUnsupportedFeature(); treatment.Get()) {
    switch (*treatment.Get()) {
      case ConditionOptions::CONDITION_INVALID_IF_FEATURE_UNSUPPORTED:
        unsupported = ",CONDITION_INVALID_IF_FEATURE_UNSUPPORTED";
        break;
      case ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED:
        unsupported = ",CONDITION_TRUE_IF_FEATURE_UNSUPPORTED";
        break;
      case ConditionOptions::CONDITION_FALSE_IF_FEATURE_UNSUPPORTED:
        unsupported = ",CONDITION_FALSE_IF_FEATURE_UNSUPPORTED";
        break;
    }
  }
  return " [" + unspecified + "," + special + "," + preferred + unsupported + "]";
}

std::string Millimetres(Dimension const& dimension) {
  char text[32];
  // Three decimals are always written, so 210 mm becomes "210.000". The size limit cuts an
  // overlong number short, and the text stays terminated.
  std::snprintf(text, sizeof text, "%.3f", dimension.GetDoubleValue(Dimension::MMs));
  return text;
}

// The counterpart of Text for the field listing: the same walk with names for numbers, the exact
// comparison symbol and the condition's options. The size conditions have forms of their own here.
std::string Fields(IConditionMkII const& condition) {
  if (auto const* complex = dynamic_cast<ComplexCondition const*>(&condition)) {
    std::string text;
    for (auto const& part : complex->GetParts()) text += (text.empty() ? "" : " & ") + Fields(*part.Get());
    return text;
  }
  // The process range comes first and the cross-process range second, each as minimum..maximum. An
  // exact size has equal ends, as in "210.000..210.000 x 297.000..297.000 mm".
  if (auto const* range = dynamic_cast<MediaSizeRangeCondition const*>(&condition))
    return "size " + FeatureNames(range->GetConstrainableFeature()) + " " + ComparisonSymbol(range->GetComparison()) +
           " " + Millimetres(range->GetMinProcessDimension()) + ".." + Millimetres(range->GetMaxProcessDimension()) +
           " x " + Millimetres(range->GetMinCrossProcessDimension()) + ".." +
           Millimetres(range->GetMaxCrossProcessDimension()) + " mm" + OptionsText(range->GetConditionOptions());
  if (auto const* type = dynamic_cast<MediaSizeTypeCondition const*>(&condition)) {
    std::string types;
    // The types keep the condition's own order, unlike the values of a set, which are sorted.
    for (auto t : type->GetPageSizeTypes()) types += (types.empty() ? "" : ",") + std::to_string(t);
    return "sizetype " + FeatureNames(type->GetConstrainableFeature()) + " " + ComparisonSymbol(type->GetComparison()) +
           " " + types + OptionsText(type->GetConditionOptions());
  }
  if (auto const* disable = dynamic_cast<DisableCondition const*>(&condition)) {
    // The size is tested first because ValuesByNumber would give "{}" for an empty set, and a
    // condition that lists no values should show none.
    std::string const values = disable->GetValueSet().GetSize() ? " " + ValuesByNumber(disable->GetValueSet()) : "";
    bool const except = disable->GetIncludeOrExcludeEnum() == DataModelIds::SET_EXCLUDE;
    // With values 3 and 5 the two modes read "disable f {3,5}" and "disable f except {3,5}". No
    // options bracket follows, unlike the other simple conditions.
    return "disable " + FeatureNames(disable->GetConstrainableFeature()) + (except ? " except" : "") + values;
  }
  if (auto const* multi = dynamic_cast<MultiValueCondition const*>(&condition))
    return FeatureNames(multi->GetConstrainableFeature()) + " " + ComparisonSymbol(multi->GetComparison()) + " " +
           ValuesByNumber(multi->GetValueSet()) + OptionsText(multi->GetConditionOptions());
  if (auto const* relation = dynamic_cast<FeatureRelationCondition const*>(&condition))
    return FeatureNames(relation->GetConstrainableFeature()) + " " + ComparisonSymbol(relation->GetComparison()) +
           " feature:" + FeatureNames(relation->GetSecondConstrainableFeature()) +
           OptionsText(relation->GetConditionOptions());
  if (auto const* single = dynamic_cast<SingleValueCondition const*>(&condition))
    return FeatureNames(single->GetConstrainableFeature()) + " " + ComparisonSymbol(single->GetComparison()) + " " +
           OperandText(single->GetValue()) + OptionsText(single->GetConditionOptions());
  return "?";
}

std::string Field(char const* name, CXString const& text) {
  // An empty text becomes "-", so every name in the options line is followed by something and the
  // line can be split at its blanks and equal signs.
  return std::string(name) + "=" + (text.IsEmpty() ? std::string("-") : Narrow(text));
}

}  // namespace

ConstraintDefinitionFieldTexts ConstraintDefinitionFields(ConstraintMkIIDefinition const& definition,
                                                          ConstraintFeatureNames names) {
  // All three texts become "-", and the options are not read either.
  if (!definition.HasConditions()) return {"-", "-", "-"};
  // The names hold for this call only, however it ends.
  struct Scope {
    // The previous lookup is saved, not just cleared, so a call made from within another one gives
    // the outer call its names back.
    explicit Scope(ConstraintFeatureNames names) : previous(t_knownNames) { t_knownNames = names; }
    // Runs after the return value has been built, so the condition texts in the return statement
    // still see the names. It also runs when an exception leaves the function.
    ~Scope() { t_knownNames = previous; }
    ConstraintFeatureNames previous;
  } const scope(names);
  ConstraintMkIIOptions const& o = definition.GetConstraintOptions();
  CXString info;
  // The display string serves only as the test for whether a number is set; what gets printed is
  // the number itself. Otherwise info stays empty and Field turns it into "-".
  if (!o.GetConstrInfoBtnMsgResIdDumpDisplayString(false).IsEmpty())
    info = CXString(std::to_string(o.GetInfoBtnMsgId()).c_str());
  // The fields stand in a fixed order with one blank between them, and unset ones are kept, so the
  // lines of two definitions can be compared field by field.
  std::string const options =
      Field("type", o.GetConstraintTypeDumpDisplayString(false)) + " " +
      Field("disable", o.GetDisableBehaviorDumpDisplayString(false)) + " " +
      Field("removal", o.GetAllowOrPreventCapabilityRemovalDumpDisplayString(false)) + " " +
      Field("bypriority", o.GetDisableBasedOnFeaturePriorityDumpDisplayString(false)) + " " +
      Field("rollback", o.GetAllowOrPreventRollbackDumpDisplayString(false)) + " " +
      Field("cbr", o.GetIsCbrConstraintDumpDisplayString(false)) + " " +
      Field("debug", o.GetConstraintDebugDumpDisplayString(false)) + " " + Field("info", info) + " " +
      Field("priority", o.GetPriorityDumpDisplayString(false));
  return {Fields(definition.GetTriggerCondition()), Fields(definition.GetTargetCondition()), options};
}
