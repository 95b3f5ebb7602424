// ConstraintDefinitionText: a MkII constraint definition as one line of text, for listings and
// tests.
#pragma once

#include <string>

class ConstraintMkIIDefinition;

/// "trigger -> target", each condition as "feature comparison values [<- rollback]": the feature
/// with its one context ("420/193") or "*" for a set of contexts ("*46"); conjunctions joined by
/// " & "; a feature relation as "feature = feature other" ("*168 = feature *168"); a disable
/// condition as "disable feature" (with "all but" and "{values}" as it names them); then
/// " [request]" and " [keeps capabilities]" as the options say.
std::string ConstraintDefinitionText(ConstraintMkIIDefinition const& definition);
