// ConstraintRows: the device constraint rows as constexpr records (generated from the TSV tables of
// tables/), the device facts their guards ask, and the interpreter that turns rows into definitions.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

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
};

/// A bracket behind a condition: the treatment of unspecified (0 or 1), of unspecified in special
/// pages (0 or 1), a preferred value, or the treatment of an unsupported feature (0, 1 or 2).
struct ConditionOption {
  enum Kind : std::uint8_t { Unspecified, SpecialPages, Preferred, Unsupported };
  Kind kind;
  LONG value;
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
};

/// One name of the Options column; the names of a row are joined from left to right.
struct OptionRecord {
  enum Kind : std::uint8_t { Type, Disable, Removal, Rollback, Priority, Info };
  Kind kind;
  LONG value;
};

/// One atom of a guard; the atoms of a row all hold for the row to be built.
struct GuardAtom {
  enum Kind : std::uint8_t { All, Ids, Models, Pdl, Colour, MkII, Supported };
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
};

struct RowSetEntry {
  char const* family;
  char const* set;
  std::span<RowRecord const> rows;
};

/// Every generated set, in the order of the row files.
std::span<RowSetEntry const> GeneratedRowSets();
/// The rows of one set; empty for a set no row file has.
std::span<RowRecord const> RowSet(std::string_view set);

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

/// Whether the row's guard holds; `productId` and `modelName` are read on first need and kept.
class GuardDecision {
 public:
  explicit GuardDecision(GuardEnv& env) : m_env(env) {}
  bool Holds(std::span<GuardAtom const> guard);

 private:
  bool AtomHolds(GuardAtom const& atom);
  GuardEnv& m_env;
  bool m_haveId = false, m_haveModel = false;
  CXString m_productId, m_modelName;
};

}  // namespace constraintrows
