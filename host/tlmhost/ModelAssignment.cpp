// ModelAssignment: the assignments of the model commands, parsed, checked against the printer's
// capabilities and applied.
#include "ModelAssignment.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "AttributeValue.h"
#include "BooleanFeatureRef.h"
#include "CapabilitiesManager.h"
#include "CapabilityId.h"
#include "CapabilityIdWithContext.h"
#include "DataModelManager.h"
#include "FeatureId.h"
#include "IntegerFeatureRef.h"
#include "ListOfValuesSettingsReference.h"
#include "OptionFeatureRef.h"
#include "SavedStateSecrets.h"
#include "Settings.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "StringFeatureRef.h"
#include "TsvCell.h"
#include "ValueId.h"
#include "tlmwin/unicode.h"

namespace tlm::host {

std::string Text(CXString const& text) {
  return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}

CXString Wide(std::string const& text) { return CXString(tlm::platform::Utf8ToUtf16(text).c_str()); }

FeatureIdWithContext ParsePath(std::string const& text, std::string const& usage) {
  if (text.empty()) throw SpoolerUsage{usage, "a PATH names a feature"};
  FeatureIdWithContext path;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t const end = std::min(text.find('/', start), text.size());
    std::string const name = text.substr(start, end - start);
    try {
      path.PushSetting(FeatureId(Wide(name)));
    } catch (std::exception const&) {
      throw SpoolerFailure{"unknown feature '" + ShownText(name) + "' in '" + ShownText(text) + "'", 0};
    }
    start = end + 1;
  }
  return path;
}

/// The path as its feature names; the job for the empty path.
std::string PathText(FeatureIdWithContext const& path) {
  std::vector<FeatureIdWithContext> components;
  path.GetComponents(components);
  std::string text;
  for (FeatureIdWithContext const& component : components)
    text += (text.empty() ? "" : "/") + TsvCell(component.GetFeatureId().GetUniqueName());
  return text.empty() ? std::string("job") : text;
}

bool IsSecret(FeatureIdWithContext const& path) {
  std::vector<FeatureIdWithContext> components;
  path.GetComponents(components);
  for (FeatureIdWithContext const& component : components)
    if (SavedStateSecrets::IsSecretFeature(component.GetFeatureId().GetFeatureEnum())) return true;
  return false;
}

/// The CPSS text of a value, or "(hidden)" for a secret's.
std::string ValueText(FeatureIdWithContext const& path, AttributeValue const* value) {
  if (IsSecret(path)) return kHidden;
  if (value == nullptr) return "";
  if (!value->IsSpecified()) return "unspecified";
  return TsvCell(value->GetAsCpssString());
}

namespace {

/// The value as a message shows it: escaped, or "(hidden)" for a secret's.
std::string Shown(Assignment const& assignment) {
  return IsSecret(assignment.path) ? std::string(kHidden) : "'" + ShownText(assignment.value) + "'";
}

/// Refuses the value: "PATH takes ..., not 'VALUE'" or "PATH does not offer 'VALUE': ...".
[[noreturn]] void Refuse(Assignment const& assignment, std::string const& what) {
  throw SpoolerFailure{PathText(assignment.path) + " takes " + what + ", not " + Shown(assignment), 0};
}

[[noreturn]] void RefuseUnoffered(Assignment const& assignment, std::string const& offered) {
  throw SpoolerFailure{PathText(assignment.path) + " does not offer " + Shown(assignment) + ": " + offered, 0};
}

/// A whole decimal number, an optional sign and digits only: no blank, no trailing text.
bool ParseNumber(std::string const& text, int& number) {
  std::size_t const digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (text.size() == digits) return false;
  for (std::size_t i = digits; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  try {
    number = std::stoi(text);
  } catch (std::exception const&) {
    return false;
  }
  return true;
}

/// What the printer's capabilities offer at one path, as the data model states them (the
/// capabilities model settings --capabilities lists): an option feature's supported values, an
/// integer's range. A path the capabilities say nothing of takes any value of its syntax.
class OfferedValues {
 public:
  /// `placed`: the path is where the value goes, so a feature the printer offers there without
  /// the list of values its kind states offers none.
  OfferedValues(CapabilitiesManager const& capabilities, FeatureIdWithContext const& path, bool placed)
      : m_capabilities(capabilities), m_path(path), m_placed(placed) {}

  /// Refuses an option value that is not among the supported values; a value the user defined
  /// (a custom size) passes where the capabilities let the user define values of the feature.
  void CheckOption(Assignment const& assignment, ValueId const& value) const {
    bool found = false;
    ListOfValuesSettingsReference const supported = m_capabilities.GetSupportedValuesReference(m_path, &found);
    // A feature whose values the printer states in a list offers none without one.
    if (!found && (!m_placed || !CapabilityId::DoesCapabilityIdExist(m_path.GetFeatureId(),
                                                                     DataModelIds::CAPTYPE_SUPPORTED_VALUES)))
      return;
    if (found && supported.IsValueIdInList(value)) return;
    if (value.IsDynamicallyGeneratedAttributeId() && m_capabilities.IsFeatureUserDefinable(m_path, true)) return;
    std::vector<ValueId> values;
    supported.GetVectorOfValues(values);
    std::string offered;
    for (ValueId const& each : values)
      if (each.GetValueEnum() != ValueId::kWildcardValue)
        offered += (offered.empty() ? "" : ", ") + ShownText(Text(each.GetAsCpssString()));
    RefuseUnoffered(assignment, offered.empty() ? "the printer offers no value of it" : "the printer offers " + offered);
  }

  /// Refuses a number outside the integer range of the capabilities.
  void CheckInteger(Assignment const& assignment, int number) const {
    int low = 0, high = 0;
    if (!m_capabilities.GetIntegerRange(m_path, low, high) || (number >= low && number <= high)) return;
    RefuseUnoffered(assignment, "the printer offers " + std::to_string(low) + " to " + std::to_string(high));
  }

 private:
  CapabilitiesManager const& m_capabilities;
  FeatureIdWithContext const& m_path;
  bool m_placed;
};

/// A blank around a keyword, number or truth value is a typing slip, never part of the value.
bool HasOuterBlank(std::string const& text) {
  auto const blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  return !text.empty() && (blank(text.front()) || blank(text.back()));
}

/// Whether the printer's table offers values of a job feature that the job does not support now:
/// a device constraint whose trigger the job cannot move took it out of what the job supports,
/// which leaves the values stored but no longer offered. A feature without values of its own
/// (the driver's switches) is not one, nor a feature inside a collection, whose values the
/// driver derives or carries over from other contexts.
bool IsTakenOutOfTheCapabilities(CapabilitiesManager const& capabilities, FeatureIdWithContext const& path) {
  std::vector<FeatureIdWithContext> components;
  path.GetComponents(components);
  if (components.size() != 1 || capabilities.IsFeatureSupported(path, false, false)) return false;
  if (!CapabilityId::DoesCapabilityIdExist(path.GetFeatureId(), DataModelIds::CAPTYPE_SUPPORTED_VALUES))
    return false;
  int state = Settings::SETTING_NOT_FOUND;
  (void)capabilities.GetWorkingSettings().GetAttributeValueCopy(
      CapabilityIdWithContext(path, DataModelIds::CAPTYPE_SUPPORTED_VALUES), state);
  return state != Settings::SETTING_NOT_FOUND;
}

/// Whether the path is one feature of the job, outside any collection.
bool IsJobFeature(FeatureIdWithContext const& path) {
  std::vector<FeatureIdWithContext> components;
  path.GetComponents(components);
  return components.size() == 1;
}

/// Refuses Mixed_Sizes as the job's output size where it cannot stand. It marks a job whose pages
/// differ in size, and the printer lists it among the sizes of every media collection, since the
/// effective and the application size take it. Chosen as the output size, the media handler makes
/// the effective and the application size Mixed_Sizes and, unless the printer takes a client
/// default media size, leaves the output size without a value.
void CheckMixedSizesAsOutputSize(CapabilitiesManager const& capabilities, Assignment const& assignment,
                                 ValueId const& value) {
  constexpr LONG kMixedSizes = 6732;
  if (value.GetValueEnum() != kMixedSizes || PathText(assignment.path) != "media-col/tlmd-media-size-option") return;
  FeatureIdWithContext const clientDefaultSize =
      ParsePath("client-default-attributes-col/media-col/media-size", "model set");
  if (capabilities.IsFeatureSupported(clientDefaultSize, true, true)) return;
  RefuseUnoffered(assignment,
                  "as the output size it needs a client default media size, which the printer does not take; "
                  "tlmd-effective-col/media-col/tlmd-media-size-option or "
                  "tlmd-application-col/media-col/tlmd-media-size-option takes it");
}

/// Refuses a value malformed for its path's syntax, or one the printer does not offer there.
void CheckSyntaxAndValue(CapabilitiesManager const& capabilities, Assignment const& assignment, bool placed) {
  FeatureIdWithContext const& path = assignment.path;
  std::string const& value = assignment.value;
  if (IsTakenOutOfTheCapabilities(capabilities, path))
    throw SpoolerFailure{"the printer does not offer " + PathText(path) + " with its settings", 0};
  OfferedValues const offered(capabilities, path, placed);
  AttributeValue::AttributeValueEnum const syntax = path.GetFeatureId().GetSyntax();
  if (syntax != AttributeValue::AVTE_STRING && HasOuterBlank(value))
    Refuse(assignment, "a value without blanks around it");
  switch (syntax) {
    case AttributeValue::AVTE_OPTION: {
      std::optional<ValueId> id;
      try {
        id.emplace(path.GetFeatureId(), Wide(value));
      } catch (std::exception const&) {
        throw SpoolerFailure{"unknown value " + Shown(assignment) + " of " + PathText(path), 0};
      }
      offered.CheckOption(assignment, *id);
      CheckMixedSizesAsOutputSize(capabilities, assignment, *id);
      return;
    }
    case AttributeValue::AVTE_INTEGER: {
      int number = 0;
      if (!ParseNumber(value, number)) Refuse(assignment, "a whole number");
      offered.CheckInteger(assignment, number);
      return;
    }
    case AttributeValue::AVTE_BOOLEAN:
      if (value != "true" && value != "false") Refuse(assignment, "true or false");
      return;
    case AttributeValue::AVTE_STRING:
      return;
    default:
      throw SpoolerFailure{"values of " + PathText(path) + "'s syntax cannot be set here", 0};
  }
}

}  // namespace

/// Refuses a feature the printer does not offer at its path, then what CheckValue refuses.
void Check(CapabilitiesManager const& capabilities, Assignment const& assignment) {
  FeatureIdWithContext const& path = assignment.path;
  if (IsTakenOutOfTheCapabilities(capabilities, path))
    throw SpoolerFailure{"the printer does not offer " + PathText(path) + " with its settings", 0};
  // A job feature the capabilities do not list is not the printer's, whatever its syntax:
  // storing it would give the job a setting no part of the printer acts on. Inside a collection
  // the driver derives or carries values over from other contexts (the sizes of the effective
  // media), so there the values alone are checked.
  if (!IsJobFeature(path)) return CheckSyntaxAndValue(capabilities, assignment, false);
  if (!capabilities.IsFeatureSupported(path, false, false))
    throw SpoolerFailure{"the printer does not offer " + PathText(path), 0};
  CheckSyntaxAndValue(capabilities, assignment, true);
}

void CheckValue(CapabilitiesManager const& capabilities, Assignment const& assignment) {
  CheckSyntaxAndValue(capabilities, assignment, false);
}

/// Sets a value Check has let through.
void Apply(DataModelManager& model, Assignment const& assignment) {
  FeatureIdWithContext const& path = assignment.path;
  std::string const& value = assignment.value;
  switch (path.GetFeatureId().GetSyntax()) {
    case AttributeValue::AVTE_OPTION:
      model.GetOptionFeature(path).SetValue(Wide(value), true);
      return;
    case AttributeValue::AVTE_INTEGER: {
      int number = 0;
      (void)ParseNumber(value, number);
      model.GetIntegerFeature(path).SetValue(number);
      return;
    }
    case AttributeValue::AVTE_BOOLEAN:
      model.GetBooleanFeature(path).SetValue(value == "true");
      return;
    default:
      model.GetStringFeature(path).SetValue(Wide(value));
      return;
  }
}
void ApplyTogether(DataModelManager& model, std::vector<Assignment> const& assignments) {
  model.BeginMassSet();
  try {
    for (Assignment const& assignment : assignments) Apply(model, assignment);
  } catch (...) {
    model.EndMassSet();
    throw;
  }
  model.EndMassSet();
}

}  // namespace tlm::host
