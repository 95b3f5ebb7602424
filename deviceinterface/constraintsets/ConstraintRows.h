// ConstraintRows: the device constraint rows as constexpr records (generated from the TSV tables of
// tables/), the device facts their guards ask, and the interpreter that turns rows into definitions.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CXString.h"
#include "DataModelIds.h"

class ContextSet;
class IConstraintsIntegratorMkII;
class MediaHandler;

namespace constraintrows {

using ContextSetGetter = ContextSet const& (*)();

/// A feature reference: a path of features from the job, outermost first (one feature: the feature
/// at the job level), or one feature in the union of predefined context sets and listed contexts
/// (each a path from the job, the empty path the job itself); with `exclude`, in every context
/// outside them.
struct RowFeature {
  std::span<LONG const> path;
  std::span<ContextSetGetter const> sets;
  std::span<std::span<LONG const> const> contexts;
  bool exclude = false;
  /// A per-call variable holding the contexts (f@$C), bound by the member; null for none.
  char const* contextVariable = nullptr;
};

/// A bracket behind a condition: the treatment of unspecified (0 or 1), of unspecified in special
/// pages (0 or 1), a preferred value, or the treatment of an unsupported feature (0, 1 or 2).
struct ConditionOption {
  enum Kind : std::uint8_t { Unspecified, SpecialPages, Preferred, Unsupported };
  Kind kind;
  LONG value;
  /// A preferred value held by a per-call variable ([preferred $P]); null for none.
  char const* variable = nullptr;
};

enum class ConditionKind : std::uint8_t { Compare, Disable, DisableValues, DisableExcept, SizeType, SizeRange };
enum class OperandKind : std::uint8_t { Value, ValueSet, Integer, Boolean, Text, Feature, IntegerRange };

/// One condition of a trigger or target. `values` holds the value, the value set (by number), the
/// integer, the boolean (0 or 1), the range's two ends or the page-size type, as the kinds say.
struct ConditionRecord {
  ConditionKind kind;
  RowFeature feature;
  LONG comparison;
  OperandKind operand;
  std::span<LONG const> values;
  char16_t const* text;
  RowFeature other;
  double bounds[4];  // a size range: process min, max, cross-process min, max
  int unit;          // Dimension::UnitsEnum of the bounds
  std::span<ConditionOption const> options;
  /// The per-call variable holding the value or value set ($S); null for an operand of its own.
  char const* variable = nullptr;
};

/// One name of the Options column; the names of a row are joined from left to right.
struct OptionRecord {
  /// Entry: a table row's options, made from each entry (restriction, its message, its clear flag).
  enum Kind : std::uint8_t { Type, Disable, Removal, Rollback, Priority, Info, Entry };
  Kind kind;
  LONG value;
};

/// One atom of a guard; the atoms of a row all hold for the row to be built.
struct GuardAtom {
  /// EntrySupported: a table row's entry feature is supported at the job level.
  enum Kind : std::uint8_t { All, Ids, Models, Pdl, Colour, MkII, Supported, EntrySupported };
  Kind kind;
  bool negated;
  std::span<char16_t const* const> names;  // product ids or model names
  LONG number;                             // the PDL bit or the feature
};

struct RowRecord {
  char const* set;
  char const* label;
  char16_t const* origin;  // "set#label", the definition's origin text
  std::span<GuardAtom const> guard;
  std::span<ConditionRecord const> trigger;  // joined into one condition when more than one
  std::span<ConditionRecord const> target;
  std::span<OptionRecord const> options;
  /// A table row: the per-call variable holding its entries (one definition each, labelled
  /// label.1, label.2 ...), whose target is "entry feature = entry operand"; null for a plain row.
  char const* entries = nullptr;
  /// An entry for this path's last feature constrains the path instead of the job-level feature.
  std::span<LONG const> entryPath = {};
};

/// One entry of an entry table: a feature, its value (by the operand kind: a value, an integer or
/// a boolean 0/1), the clear flag and the information-button message (0: none).
struct TableEntry {
  LONG feature;
  OperandKind operand;
  LONG value;
  bool clear;
  std::uint32_t message;
};

/// A table of entries by kind ("sizes", "value", "number", "switch") and name, in file order.
struct EntryTable {
  char const* kind;
  char const* name;
  std::span<TableEntry const> entries;
};

/// A per-call variable of a set as its row file declares it: what it holds and what a listing
/// binds it to (the declared values, a run-time value's keyword, contexts, or tables).
struct RowVariable {
  enum Kind : std::uint8_t { Value, ValueSet, Contexts, Table };
  char const* name;
  Kind kind;
  LONG feature;                          // Value, ValueSet: the feature whose values it holds
  std::span<LONG const> declared;        // Value, ValueSet
  char16_t const* runTimeKeyword;        // Value: the keyword of a value made at run time, or null
  RowFeature contexts;                   // Contexts: the declared sets and listed contexts
  std::span<char const* const> tables;   // Table: the tables a listing runs through, in order
  char const* tableKind;                 // Table
};

struct RowSetEntry {
  char const* family;
  char const* set;
  std::span<RowRecord const> rows;
  std::span<RowVariable const> variables = {};
};

/// A feature a plug-in makes at run time that rows name (the LAN-fax feature's private
/// interface features): the dictionaries have no name for it until the plug-in has made it.
struct PrivateFeatureName {
  LONG feature;
  char const* name;
};

/// Every generated set, in the order of the row files.
std::span<RowSetEntry const> GeneratedRowSets();
/// The rows of one set; empty for a set no row file has.
std::span<RowRecord const> RowSet(std::string_view set);
/// Every generated entry table.
std::span<EntryTable const> GeneratedEntryTables();
/// The entries of one table; std::out_of_range for a table no file has.
std::span<TableEntry const> EntryTableOf(std::string_view kind, std::string_view name);
/// The private features the row files name, by number.
std::span<PrivateFeatureName const> GeneratedPrivateFeatures();
/// The name of a private feature the row files name; null for any other number.
char const* PrivateFeatureNameOf(LONG feature);

/// What a member binds to its set's per-call variables for one call of AddRows. A row that uses
/// a variable left unbound fails with std::logic_error naming the row and the variable.
class RowBindings {
 public:
  RowBindings();
  ~RowBindings();
  RowBindings(RowBindings&&) noexcept;
  RowBindings& operator=(RowBindings&&) noexcept;
  RowBindings& BindValue(std::string_view name, LONG value);
  /// The values in the order given; a value set carries no order, the listing sorts by number.
  RowBindings& BindValues(std::string_view name, std::vector<LONG> values);
  RowBindings& BindContexts(std::string_view name, ContextSet const& contexts);
  RowBindings& BindEntries(std::string_view name, std::vector<TableEntry> entries);

  LONG const* Value(std::string_view name) const;
  std::vector<LONG> const* Values(std::string_view name) const;
  ContextSet const* Contexts(std::string_view name) const;
  std::vector<TableEntry> const* Entries(std::string_view name) const;

 private:
  struct Slots;
  std::unique_ptr<Slots> m_slots;
};

/// The variables of a set bound as its row file declares them, for listings: a run-time value
/// made (or found) in this thread's value dictionary by its keyword, each table variable bound
/// to the entries of all its declared tables one after the other.
RowBindings DeclaredBindings(RowSetEntry const& set);

/// The device facts a guard asks, and the media handler a size condition needs. Each call asks
/// afresh; AddRows keeps the product id and model name of one call only.
class GuardEnv {
 public:
  virtual ~GuardEnv() = default;
  virtual CXString GetProductUniqueId() = 0;
  virtual CXString GetModelName() = 0;
  virtual std::uint64_t GetPdlBits() = 0;
  virtual bool IsColorDevice() = 0;
  virtual bool IsMkIIEngineInUse() = 0;
  /// Whether the feature is supported at the job level.
  virtual bool IsFeatureSupported(DataModelIds::tagFeatureEnum feature) = 0;
  /// Fetched right before each size condition is made.
  virtual MediaHandler& GetMediaHandler() = 0;
};

/// How AddRows treats guards: decided per row, or set aside (every row built, as listings want).
enum class Guards : std::uint8_t { Decide, SetAside };

/// Builds each row whose guard holds, in order, and hands its definition to the integrator: the
/// conditions and options first, then the definition, so that a failure while a row is built
/// makes no definition and leaves the rows before it with the integrator.
void AddRows(IConstraintsIntegratorMkII& integrator, std::span<RowRecord const> rows, GuardEnv& env,
             Guards guards = Guards::Decide);
/// The same, with the per-call variables the rows use bound.
void AddRows(IConstraintsIntegratorMkII& integrator, std::span<RowRecord const> rows, GuardEnv& env,
             RowBindings const& bindings, Guards guards = Guards::Decide);

/// Whether the row's guard holds; `productId` and `modelName` are read on first need and kept.
class GuardDecision {
 public:
  explicit GuardDecision(GuardEnv& env) : m_env(env) {}
  /// `entry`: the table row's entry that supported:entry asks about.
  bool Holds(std::span<GuardAtom const> guard, TableEntry const* entry = nullptr);

 private:
  bool AtomHolds(GuardAtom const& atom, TableEntry const* entry);
  GuardEnv& m_env;
  bool m_haveId = false, m_haveModel = false;
  CXString m_productId, m_modelName;
};

}  // namespace constraintrows
