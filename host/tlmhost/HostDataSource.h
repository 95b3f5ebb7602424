// HostDataSource: the capabilities, factory defaults and constraints of a printer model that no
// other data source gives, read from the host settings and host constraints tables beside the
// model's product data; the model commands hand it over beside the printer's device interface.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "DataSource.h"

namespace tlm::host {

/// One row of the table: a feature of the job, what the model supports of it and its default.
struct HostSettingRow {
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
std::vector<HostSettingRow> ReadHostSettings(std::istream& in, std::string const& name);

/// One row of the constraints table: a constraint between two option features of the job.
struct HostConstraintRow {
  /// One side: the feature is (or is not) one of the values.
  struct Side {
    std::string feature;
    bool equal = true;                ///< "feature=A,B"; false for "feature!=A,B"
    std::vector<std::string> values;  ///< the values' keywords
  };
  enum class Type { Restriction, Preference, Synchronization };

  Type type = Type::Restriction;  ///< "restriction", "preference" or "synchronization"
  Side trigger;                   ///< when this holds ...
  Side target;                    ///< ... this must (restriction) or should (preference) hold
  bool removeCapabilities = false;  ///< "remove": values the target excludes leave the capabilities
  bool firstGeneration = false;     ///< debug "71": the first-generation engine keeps the constraint
  int line = 0;
};

/// The row as a user finds it in the table: "HostConstraints.tsv line N: TYPE TRIGGER TARGET".
std::string HostConstraintRowName(HostConstraintRow const& row);

/// Reads the constraints table: '#' and blank lines skipped; the header
/// "type<TAB>trigger<TAB>target<TAB>capabilities"; each further line one constraint, its sides
/// "feature=A,B" or "feature!=A,B" over option features, its capabilities "keep" or "remove". A
/// fifth column "debug" may follow in the header, and then in a row: "-" (or left out) for none,
/// or 71 for a constraint that the first-generation engine keeps instead of the MkII engine.
/// std::runtime_error naming `name` and the line for a malformed row, an unknown feature or value.
std::vector<HostConstraintRow> ReadHostConstraints(std::istream& in, std::string const& name);

/// Supports every row's feature in the job, with its values or range, and sets the standard
/// defaults; the current settings come from the defaults. Each constraint row becomes a
/// constraint definition of the model's engine, as a device's constraint set would add it.
class HostDataSource : public DataSource {
 public:
  explicit HostDataSource(std::vector<HostSettingRow> rows, std::vector<HostConstraintRow> constraints = {})
      : m_rows(std::move(rows)), m_constraints(std::move(constraints)) {}

  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  void UpdateCurrentSettings(FeatureServices&) override {}

  /// The row that made the first-generation constraint of that number (its registration index),
  /// or null for a constraint of another source. A MkII constraint of a row carries the row's
  /// name as its debug origin location instead.
  HostConstraintRow const* FirstGenerationRow(std::uint32_t number) const;

 private:
  /// The first-generation constraints [first, end) one row made.
  struct FirstGenerationRange {
    std::uint32_t first;
    std::uint32_t end;
    std::size_t row;
  };

  std::vector<HostSettingRow> m_rows;
  std::vector<HostConstraintRow> m_constraints;
  std::vector<FirstGenerationRange> m_firstGeneration;
};

}  // namespace tlm::host
