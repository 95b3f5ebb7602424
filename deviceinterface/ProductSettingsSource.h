// ProductSettingsSource: the capabilities and factory defaults of a printer model that no other data
// source gives, read from the settings table (HostSettings.tsv) beside the model's product data; the
// driver's workflow and the print-ticket provider hand it over after the printer's device interface.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "DataSource.h"

class ProductData;

/// One row of the table: a feature of the job, what the model supports of it and its default.
struct ProductSettingRow {
  enum class Form { Values, Range, Any };

  std::string feature;             ///< the feature's unique name
  Form form = Form::Any;           ///< "values:A,B", "range:LOW-HIGH", or "any"
  std::vector<std::string> values; ///< the supported values' keywords (Values)
  bool fixed = false;              ///< "fixed:A": A alone, required, so the job cannot move it
  int low = 0, high = 0;           ///< the supported range (Range)
  std::string defaultValue;        ///< CPSS text of the factory default; empty: none
  int line = 0;                    ///< where the row stands, for messages
};

/// Reads the table: '#' lines and blank lines are skipped; the first other line is the header
/// "feature<TAB>capability<TAB>default"; each further line one row, its capability "values:A,B",
/// "fixed:A" (an option feature fixed at A), "range:LOW-HIGH" or "any". std::runtime_error naming
/// `name` and the line for a malformed row, an unknown feature or an unknown value.
std::vector<ProductSettingRow> ReadProductSettings(std::istream& in, std::string const& name);

/// The name of the table in a model's product data folder.
inline constexpr char kProductSettingsTable[] = "HostSettings.tsv";

/// The table of the model's product data folder (unpacked first when it is not yet); no rows when
/// the folder has none or something else than a regular file stands in its place (a FIFO would
/// block the reader). std::runtime_error for a malformed table, as ReadProductSettings.
std::vector<ProductSettingRow> ReadProductSettingsTable(ProductData& product);

/// Supports every row's feature in the job, with its values or range, and sets the standard
/// defaults; the current settings come from the defaults. The constraints between the job's
/// features come from the device interface's constraint sets.
class ProductSettingsSource : public DataSource {
 public:
  explicit ProductSettingsSource(std::vector<ProductSettingRow> rows) : m_rows(std::move(rows)) {}

  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  void UpdateCurrentSettings(FeatureServices&) override {}

 private:
  std::vector<ProductSettingRow> m_rows;
};

