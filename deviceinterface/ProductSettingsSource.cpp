// ProductSettingsSource: reading the host settings table and handing its capabilities and defaults to
// the data model.
#include "ProductSettingsSource.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <sstream>
#include <stdexcept>

#include "BooleanFeatureRef.h"
#include "CXString.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "IntegerFeatureRef.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "ProductData.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"
#include "ValueId.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

namespace {

// Parses a tab-separated table strictly, then replays its rows on the data model.
// ReadProductSettingsTable finds the file and passes it to ReadProductSettings, which checks names
// against the feature dictionary and defaults against the feature's syntax; the first bad row ends
// the reading with an exception, so no partial list comes out. IntegrateSourceData relies on these
// checks and converts the names and numbers again without handling errors of its own.
constexpr char kHeader[] = "feature\tcapability\tdefault";

CXString Wide(std::string const& text) { return CXString(tlm::platform::Utf8ToUtf16(text).c_str()); }

std::vector<std::string> Split(std::string const& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  // getline drops an empty last part, so it is added by hand: a row ending in a tab after its
  // capability still gives three cells, the last one empty, which means no default. Empty text
  // gives no parts at all.
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

bool ParseInt(std::string const& text, int& value) {
  if (text.empty()) return false;
  std::size_t used = 0;
  try {
    value = std::stoi(text, &used);
  } catch (std::exception const&) {
    return false;
  }
  // stoi stops at the first character that is not part of the number, so "12x" uses 2 of 3
  // characters and is refused. Numbers too large for an int throw and are refused above.
  return used == text.size();
}

// Messages read "name:line: problem". Being noreturn lets Feature end in its catch block without a
// return value.
[[noreturn]] void Fail(std::string const& name, int line, std::string const& problem) {
  throw std::runtime_error(name + ":" + std::to_string(line) + ": " + problem);
}

// The feature or value by its name; the dictionary's exception becomes the row's message.
FeatureId Feature(std::string const& feature, int line, std::string const& name) {
  try {
    return FeatureId(Wide(feature));
  } catch (std::exception const&) {
    Fail(name, line, "unknown feature '" + feature + "'");
  }
}

FeatureId Feature(ProductSettingRow const& row, std::string const& name) { return Feature(row.feature, row.line, name); }

void CheckValue(FeatureId const& feature, std::string const& keyword, ProductSettingRow const& row,
                std::string const& name) {
  // The ValueId is built only for the exception it raises on an unknown keyword, and is then
  // dropped.
  try {
    (void)ValueId(feature, Wide(keyword));
  } catch (std::exception const&) {
    Fail(name, row.line, "unknown value '" + keyword + "' of " + row.feature);
  }
}

void ParseCapability(std::string const& text, ProductSettingRow& row, std::string const& name) {
  // The row keeps its initial form Any, so IntegrateSourceData supports the feature but sets
  // neither values nor a range.
  if (text == "any") return;
  if (text.rfind("values:", 0) == 0) {
    row.form = ProductSettingRow::Form::Values;
    // "values:A,B" gives A and B. "values:A," gives an empty second value, which the loop refuses,
    // while "values:" gives no parts and is caught by the check after it.
    row.values = Split(text.substr(7), ',');
    for (std::string const& value : row.values)
      if (value.empty()) Fail(name, row.line, "an empty value in '" + text + "'");
    if (row.values.empty()) Fail(name, row.line, "no values in '" + text + "'");
    return;
  }
  if (text.rfind("fixed:", 0) == 0) {
    // One value the model offers alone and requires: a constraint triggered by it cannot be
    // undone by the job, so the values its target rules out leave the capabilities.
    row.form = ProductSettingRow::Form::Values;
    row.fixed = true;
    row.values = {text.substr(6)};
    if (row.values[0].empty() || row.values[0].find(',') != std::string::npos)
      Fail(name, row.line, "a fixed capability is 'fixed:A' with one value, not '" + text + "'");
    return;
  }
  if (text.rfind("range:", 0) == 0) {
    std::string const bounds = text.substr(6);
    // The search starts at the second character so that a leading minus belongs to the low bound:
    // "range:-5-10" splits at index 2 of "-5-10" into -5 and 10, and "range:-5--1" into -5 and -1.
    std::size_t const dash = bounds.find('-', 1);
    row.form = ProductSettingRow::Form::Range;
    if (dash == std::string::npos || !ParseInt(bounds.substr(0, dash), row.low) ||
        !ParseInt(bounds.substr(dash + 1), row.high) || row.low > row.high)
      Fail(name, row.line, "a range is 'range:LOW-HIGH' with LOW <= HIGH, not '" + text + "'");
    return;
  }
  Fail(name, row.line, "a capability is 'values:A,B', 'fixed:A', 'range:LOW-HIGH' or 'any', not '" + text + "'");
}

// The default must be one the row's syntax and capability allow.
void CheckDefault(FeatureId const& feature, ProductSettingRow const& row, std::string const& name) {
  if (row.defaultValue.empty()) return;
  switch (feature.GetSyntax()) {
    case AttributeValue::AVTE_OPTION:
      CheckValue(feature, row.defaultValue, row, name);
      break;
    case AttributeValue::AVTE_INTEGER: {
      int value = 0;
      if (!ParseInt(row.defaultValue, value)) Fail(name, row.line, "the default of " + row.feature + " is a number");
      if (row.form == ProductSettingRow::Form::Range && (value < row.low || value > row.high))
        Fail(name, row.line, "the default of " + row.feature + " lies outside its range");
      break;
    }
    case AttributeValue::AVTE_BOOLEAN:
      if (row.defaultValue != "true" && row.defaultValue != "false")
        Fail(name, row.line, "the default of " + row.feature + " is true or false");
      break;
    case AttributeValue::AVTE_STRING:
      break;
    // Refusing other syntaxes here lets IntegrateSourceData treat whatever is neither option,
    // integer nor boolean as a string.
    default:
      Fail(name, row.line, "defaults of " + row.feature + "'s syntax are not supported here");
  }
}

}  // namespace

std::vector<ProductSettingRow> ReadProductSettings(std::istream& in, std::string const& name) {
  std::vector<ProductSettingRow> rows;
  std::string text;
  int line = 0;
  bool header = false;
  while (std::getline(in, text)) {
    // Counted before anything is skipped, so messages give the line's real place in the file.
    ++line;
    // Tables with CRLF line ends would otherwise fail the header comparison and carry the '\r'
    // into the default column.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty() || text[0] == '#') continue;
    if (!header) {
      if (text != kHeader) Fail(name, line, std::string("the header must be '") + kHeader + "'");
      header = true;
      continue;
    }
    std::vector<std::string> cells = Split(text, '\t');
    if (cells.size() != 3) Fail(name, line, "a row has three columns: feature, capability, default");
    ProductSettingRow row;
    row.feature = cells[0];
    row.defaultValue = cells[2];
    // Must be set before ParseCapability and the checks, which take the line for their messages
    // from the row.
    row.line = line;
    FeatureId const feature = Feature(row, name);
    ParseCapability(cells[1], row, name);
    if (row.form == ProductSettingRow::Form::Values) {
      if (feature.GetSyntax() != AttributeValue::AVTE_OPTION) Fail(name, line, row.feature + " has no option values");
      for (std::string const& value : row.values) CheckValue(feature, value, row, name);
    }
    if (row.form == ProductSettingRow::Form::Range && feature.GetSyntax() != AttributeValue::AVTE_INTEGER)
      Fail(name, line, row.feature + " is not a number");
    CheckDefault(feature, row, name);
    // A fixed row may leave its default empty or repeat its one value; "fixed:A" with default B is
    // refused.
    if (row.fixed && !row.defaultValue.empty() && row.defaultValue != row.values[0])
      Fail(name, line, "the default of " + row.feature + " is its fixed value " + row.values[0]);
    rows.push_back(std::move(row));
  }
  // An empty file, or one with only comments, is an error; a header with no rows below it gives an
  // empty list.
  if (!header) Fail(name, line, "no header line");
  return rows;
}

std::vector<ProductSettingRow> ReadProductSettingsTable(ProductData& product) {
  if (!product.IsValidated()) return {};
  if (!product.HasProductCabBeenExtracted() && !product.UnpackProductCabFile(0)) return {};
  CXString const folder = product.GetPrinterModelProductDataFolder();
  std::filesystem::path const path =
      tlm::platform::MapPath(std::u16string_view(folder, folder.GetLength())) / kProductSettingsTable;
  // With an error_code a missing path gives false instead of an exception, so a model without the
  // table simply has no rows.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return {};
  std::ifstream in(path);
  if (!in) return {};
  return ReadProductSettings(in, path.string());
}

void ProductSettingsSource::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
  ICapabilitiesIntegrator& capabilities = integrator.GetCapabilitiesIntegrator();
  std::vector<FeatureId> features;
  // Built in row order: features[i] belongs to m_rows[i] in both loops below.
  for (ProductSettingRow const& row : m_rows) features.emplace_back(Wide(row.feature));
  capabilities.AddSupportedFeatures(FeatureIdWithContext(), features, true);
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    ProductSettingRow const& row = m_rows[i];
    FeatureIdWithContext const path(features[i]);
    if (row.form == ProductSettingRow::Form::Values) {
      std::vector<ValueId> values;
      for (std::string const& value : row.values) values.emplace_back(features[i], Wide(value));
      capabilities.SetSupportedValues(path, values, false);
      if (row.fixed) capabilities.AddRequiredFeature(FeatureIdWithContext(), features[i], true);
    } else if (row.form == ProductSettingRow::Form::Range) {
      capabilities.SetIntegerRange(path, row.low, row.high);
    }
  }
  // Defaults follow in a second pass, once the values and ranges of all rows are set.
  ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    ProductSettingRow const& row = m_rows[i];
    if (row.defaultValue.empty()) continue;
    FeatureId const& feature = features[i];
    switch (feature.GetSyntax()) {
      case AttributeValue::AVTE_OPTION:
        defaults.GetOptionFeature(feature).SetValue(Wide(row.defaultValue), true);
        break;
      case AttributeValue::AVTE_INTEGER:
        // CheckDefault has already parsed this text for rows that came from ReadProductSettings,
        // so the conversion does not throw for them.
        defaults.GetIntegerFeature(feature).SetValue(std::stoi(row.defaultValue));
        break;
      case AttributeValue::AVTE_BOOLEAN:
        defaults.GetBooleanFeature(feature).SetValue(row.defaultValue == "true");
        break;
      default:
        defaults.GetStringFeature(feature).SetValue(Wide(row.defaultValue));
        break;
    }
  }
}

