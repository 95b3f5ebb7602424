// ConstraintNames: a constraint as the model commands' traces and messages name it.
#pragma once

#include <cstdint>
#include <string>

class DataModelManager;

namespace tlm::host {

/// "Constraint #n" for a MkII constraint (its id), "first-generation constraint #n" for one of the
/// first-generation engine (its number).
std::string ConstraintName(std::uint32_t number, bool firstGeneration);

/// Names a constraint for the trace and the messages: "Constraint #n" and, for a MkII constraint
/// that names where it was defined (a device constraint set's row), that origin: "(set#label)".
class ConstraintNames {
 public:
  explicit ConstraintNames(DataModelManager const& model) : m_model(model) {}

  std::string Name(std::uint32_t number, bool firstGeneration) const;

 private:
  std::string MkIIOrigin(std::uint32_t id) const;

  DataModelManager const& m_model;
};

}  // namespace tlm::host
