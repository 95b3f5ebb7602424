// ConstraintDefinitionText: a MkII constraint definition as one line of text, for listings and
// tests.
#pragma once

#include <cstdint>
#include <string>

class ConstraintMkIIDefinition;

/// "trigger -> target", each condition as "feature comparison values [<- rollback]": the feature
/// with its one context ("420/193") or "*" for a set of contexts ("*46"); conjunctions joined by
/// " & "; a feature relation as "feature = feature other" ("*168 = feature *168"); a disable
/// condition as "disable feature" (with "all but" and "{values}" as it names them); then
/// " [request]" and " [keeps capabilities]" as the options say.
std::string ConstraintDefinitionText(ConstraintMkIIDefinition const& definition);

/// Every field of a definition, for listings that must show all of it: the trigger, the target
/// and the options as three texts.
///
/// A condition is "feature comparison operand [unspecified,special-pages,preferred]" with "-"
/// for an option left unset; the parts of a conjunction are joined by " & ". A feature is its
/// path of feature names ("media-col/media-type"; a feature at the job level by its name alone),
/// or "feature@Set" for several contexts: the predefined set they equal, else "{a;b/c}", the
/// contexts sorted ("job" for the job); "feature@!Set" and "feature@!{...}" for every context
/// outside them; a feature the dictionary lacks by the name `names` gives (below), else by its number. Operands: a value or value set by
/// number ("5001", "{7360,7361}"; a single value made at run time as "run-time:" and its keyword), "int:3",
/// "int:3..5", "true"/"false", a quoted text, "feature:" and a feature. Disable conditions are
/// "disable F", "disable F {values}", "disable F except {values}", with no options; size conditions "sizetype F =
/// 25001" and "size F != 182.000..432.000 x 140.000..297.000 mm", bounds in millimetres.
/// The options are "name=value" for type, disable, removal, bypriority, rollback, cbr, debug,
/// info and priority, "-" for each one left unset.
struct ConstraintDefinitionFieldTexts {
  std::string trigger;
  std::string target;
  std::string options;
};
/// The name of a feature the dictionary lacks (one a plug-in makes at run time); null when unknown.
using ConstraintFeatureNames = char const* (*)(std::int32_t feature);
/// As above; a feature the dictionary lacks is named by `names` where it knows one.
ConstraintDefinitionFieldTexts ConstraintDefinitionFields(ConstraintMkIIDefinition const& definition,
                                                          ConstraintFeatureNames names = nullptr);
