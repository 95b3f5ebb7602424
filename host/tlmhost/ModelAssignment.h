// ModelAssignment: the PATH=VALUE assignments of the model commands: a settings path of feature
// names, the check of a value against its syntax and what the printer offers, and its setting.
#pragma once

#include <string>
#include <vector>

#include "CXString.h"
#include "FeatureIdWithContext.h"

class AttributeValue;
class CapabilitiesManager;
class DataModelManager;

namespace tlm::host {

/// What a listing shows in place of a secret's value.
inline constexpr char kHidden[] = "(hidden)";

/// One assignment of a user change.
struct Assignment {
  FeatureIdWithContext path;
  std::string value;
};

std::string Text(CXString const& text);
CXString Wide(std::string const& text);

/// A settings path of feature names separated by '/', each feature known to the dictionary;
/// SpoolerUsage with `usage` for an empty text, SpoolerFailure naming an unknown feature.
FeatureIdWithContext ParsePath(std::string const& text, std::string const& usage);
/// The path as its feature names; "job" for the empty path.
std::string PathText(FeatureIdWithContext const& path);
/// Whether a feature of the path holds a secret.
bool IsSecret(FeatureIdWithContext const& path);
/// The CPSS text of a value, or "(hidden)" for a secret's.
std::string ValueText(FeatureIdWithContext const& path, AttributeValue const* value);

/// Refuses (SpoolerFailure) a feature the printer does not offer at its path, a value malformed
/// for the path's syntax, or one the printer does not offer there, as the capabilities state it.
void Check(CapabilitiesManager const& capabilities, Assignment const& assignment);
/// Check without the test of the feature's place: for a path relative to a collection the
/// command places it in (a special page, a named paper), checked as the job-level feature.
void CheckValue(CapabilitiesManager const& capabilities, Assignment const& assignment);
/// Sets a value Check has let through.
void Apply(DataModelManager& model, Assignment const& assignment);
/// Sets values Check has let through, together in one mass change (ended however it goes).
void ApplyTogether(DataModelManager& model, std::vector<Assignment> const& assignments);

}  // namespace tlm::host
