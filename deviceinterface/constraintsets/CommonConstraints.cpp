// The device constraint sets every device shares: the common set, which opens with the collation
// sync rules, and the Quellis device mode's rules. Their rows are data (tables/common.tsv).
#include <memory>

#include "ConstraintRows.h"
#include "DeviceInterface.h"
#include "DeviceRowGuards.h"

namespace {
/// The sets' names in the row file.
constexpr char kCollationSync[] = "CollationSync";
constexpr char kQuellis[] = "Quellis";
}  // namespace

void DeviceInterface::SetConstraintRowFacts(DeviceRowFacts const& facts) {
  m_pRowFacts = std::make_unique<DeviceRowFacts>(facts);
}

void DeviceInterface::AddCommonConstraints(IConstraintsIntegratorMkII& constraints) {
  AddCollationFeatureSyncConstraints(constraints);
}

void DeviceInterface::AddCollationFeatureSyncConstraints(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  constraintrows::AddRows(constraints, constraintrows::RowSet(kCollationSync), guards);
}

// Every row is guarded by the product id QLIS, read once for the set.
void DeviceInterface::AddQuellisConstraints(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  constraintrows::AddRows(constraints, constraintrows::RowSet(kQuellis), guards);
}
