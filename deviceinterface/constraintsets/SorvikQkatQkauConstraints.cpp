// The constraint rows of the Sorvik models QKAT and QKAU: trays, finishing, installable options and
// output destinations. Their rows are data (tables/sorvik-b.tsv, one group per member); the
// family's dispatch chose the model, so each member hands over all of its group.
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ConstraintRows.h"
#include "DeviceInterface.h"
#include "DeviceRowGuards.h"
#include "SorvikConstraints.h"

namespace {

using sorvikconstraints::Area;

constexpr char kSorvikB[] = "sorvikB";

/// A group's rows, in file order: every label that is the group's letter and a number.
void AddGroup(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& device, char group) {
  std::span<constraintrows::RowRecord const> const rows = constraintrows::RowSet(kSorvikB);
  std::size_t begin = rows.size(), end = rows.size();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string_view const label = rows[i].label;
    bool const inGroup = label.size() > 1 && label[0] == group && label[1] >= '1' && label[1] <= '9';
    if (inGroup && begin == rows.size()) begin = i;
    if (!inGroup && begin != rows.size() && end == rows.size()) end = i;
  }
  // A group the row file lacks is a fault of the build, never of the device.
  if (begin == rows.size())
    throw std::logic_error(std::string("the QKAT/QKAU constraint rows ") + group + " are not built in");
  constraintrows::AddRows(integrator, rows.subspan(begin, end - begin), device);
}

char QkatGroup(Area area) {
  switch (area) {
    case Area::InstallableOptions: return 'I';
    case Area::Tray: return 'T';
    case Area::OutputDestination: return 'O';
    case Area::Finishing: return 'F';
  }
  throw std::logic_error("no such area");
}

char QkauGroup(Area area) {
  switch (area) {
    case Area::InstallableOptions: return 'N';
    case Area::Tray: return 'U';
    case Area::OutputDestination: return 'P';
    case Area::Finishing: return 'G';
  }
  throw std::logic_error("no such area");
}

}  // namespace

namespace sorvikconstraints {

void AddQKATRows(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& device, Area area) {
  AddGroup(integrator, device, QkatGroup(area));
}

void AddQKAURows(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& device, Area area) {
  AddGroup(integrator, device, QkauGroup(area));
}

}  // namespace sorvikconstraints

void DeviceInterface::AddQKATConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  sorvikconstraints::AddQKATRows(constraints, guards, Area::InstallableOptions);
}

void DeviceInterface::AddQKATConstraintsTray(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  sorvikconstraints::AddQKATRows(constraints, guards, Area::Tray);
}

void DeviceInterface::AddQKATConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  sorvikconstraints::AddQKATRows(constraints, guards, Area::OutputDestination);
}

void DeviceInterface::AddQKATConstraintsFinishing(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  sorvikconstraints::AddQKATRows(constraints, guards, Area::Finishing);
}

void DeviceInterface::AddQKAUConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  sorvikconstraints::AddQKAURows(constraints, guards, Area::InstallableOptions);
}

void DeviceInterface::AddQKAUConstraintsTray(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  sorvikconstraints::AddQKAURows(constraints, guards, Area::Tray);
}

void DeviceInterface::AddQKAUConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  sorvikconstraints::AddQKAURows(constraints, guards, Area::OutputDestination);
}

void DeviceInterface::AddQKAUConstraintsFinishing(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  sorvikconstraints::AddQKAURows(constraints, guards, Area::Finishing);
}
