// ConstraintNames: a constraint's number, and for a MkII constraint the row it was defined by.
#include "ConstraintNames.h"

#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "DataModelManager.h"
#include "ModelAssignment.h"
#include "ShownText.h"

namespace tlm::host {

// Builds the text that names a constraint: its number, and for a MkII constraint also the origin
// found by scanning the model's engine.
std::string ConstraintName(std::uint32_t number, bool firstGeneration) {
  return (firstGeneration ? "first-generation constraint #" : "Constraint #") + std::to_string(number);
}

// Number 12 gives "Constraint #12 (origin)", or just "Constraint #12" when no origin is found;
// first-generation numbers are never looked up among the MkII ones.
std::string ConstraintNames::Name(std::uint32_t number, bool firstGeneration) const {
  std::string const origin = firstGeneration ? std::string() : MkIIOrigin(number);
  return ConstraintName(number, firstGeneration) + (origin.empty() ? "" : " (" + origin + ")");
}

std::string ConstraintNames::MkIIOrigin(std::uint32_t id) const {
  ConstraintEngineMkII const* engine = m_model.GetConstraintEngineMkII();
  // A model may have no MkII engine; the name then goes without an origin.
  if (engine == nullptr) return {};
  for (ConstraintMkII const* constraint : engine->GetConstraints())
    if (constraint->GetConstraintId() == id) return ShownText(Text(constraint->GetDebugOriginLocationString()));
  return {};
}

}  // namespace tlm::host
