// The device constraint sets every device shares: the common set, which opens with the collation
// sync rules, and the Quellis device mode's rules. Their rows are data (tables/common.tsv).
#include <cstdint>
#include <memory>

#include "ConstraintRows.h"
#include "DeviceInterface.h"
#include "DeviceRowGuards.h"

namespace {
/// The sets' names in the row file.
constexpr char kCollationSync[] = "CollationSync";
constexpr char kQuellis[] = "Quellis";
/// The XPS bit of the driver's PDL flags.
constexpr std::uint64_t kXpsDriver = 0x400;
}  // namespace

void DeviceInterface::SetConstraintRowFacts(DeviceRowFacts const& facts) {
  m_pRowFacts = std::make_unique<DeviceRowFacts>(facts);
}

void DeviceInterface::AddCommonConstraints(IConstraintsIntegratorMkII& constraints) {
  AddCollationFeatureSyncConstraints(constraints);
  AddCommonZVTKConstraints(constraints);
  // The XPS driver's rules, for an XPS driver only (the listing's driver language when it gives one).
  std::uint64_t const pdlBits = m_pRowFacts && m_pRowFacts->pdlBits ? *m_pRowFacts->pdlBits : m_pdlBits;
  if (pdlBits & kXpsDriver) AddXpsDriverConstraints(constraints);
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
