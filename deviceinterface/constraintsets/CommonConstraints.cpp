// The device constraint sets every device shares: the common set with its frame of device
// questions, which opens with the collation sync rules, and the Quellis device mode's rules.
// Their rows are data (tables/common.tsv); the frame here decides only which rows are built.
#include "CommonConstraints.h"

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>

#include "ConstraintRows.h"
#include "DeviceInterface.h"
#include "DeviceRowGuards.h"

namespace {

/// The sets' names in the row file.
constexpr char kCollationSync[] = "CollationSync";
constexpr char kQuellis[] = "Quellis";
constexpr char kCommon[] = "Common";
constexpr std::size_t kCommonRows = 164;

// Features the frame asks about.
constexpr LONG kSendJobTicket = 58;  // tlmd-send-talmo-job-ticket
constexpr LONG kMediaCol = 210;
constexpr LONG kClientDefaults = 753;  // client-default-attributes-col
constexpr LONG kMediaColor = 174, kMediaWeightMetric = 179, kMediaType = 175;

// Driver PDL bits.
constexpr std::uint64_t kPclXl = 0x40, kHpgl2 = 0x80, kPostScript = 0x200, kXps = 0x400;

constexpr WCHAR kNoHeavyGlossyProduct[] = u"QKAU";
constexpr WCHAR kVontSupport[] = u"VONT_SUPPORT";

/// The common set's rows by their labels, first to last inclusive.
class CommonRows {
 public:
  CommonRows(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& env)
      : m_rows(constraintrows::RowSet(kCommon)), m_integrator(integrator), m_env(env) {
    // The generator keeps the labels 1, 2, 3 ... without gaps, so row N is the N-th.
    if (m_rows.size() != kCommonRows) throw std::logic_error("the common constraint rows are incomplete");
  }
  void Add(std::size_t first, std::size_t last) {
    constraintrows::AddRows(m_integrator, m_rows.subspan(first - 1, last - first + 1), m_env);
  }
  void Add(std::size_t row) { Add(row, row); }

 private:
  std::span<constraintrows::RowRecord const> m_rows;
  IConstraintsIntegratorMkII& m_integrator;
  DeviceRowGuards& m_env;
};

/// Supported in the media collection, but not in the client defaults' one; the second question
/// only after a true first.
bool SupportedOnlyForTheJob(DeviceRowGuards& device, LONG feature) {
  LONG const inMedia[] = {kMediaCol, feature};
  LONG const inClientDefaults[] = {kClientDefaults, kMediaCol, feature};
  return device.IsFeatureSupported(inMedia) && !device.IsFeatureSupported(inClientDefaults);
}

/// The product names an auto-configuration file or, failing that, a non-blank "VONT_SUPPORT".
bool ConfiguresInstallableOptions(DeviceRowGuards& device) {
  if (device.HasAutoConfigurationFile()) return true;
  return !device.GetProductInfo(CXString(kVontSupport)).IsBlank();
}

/// The calls of the common set on a device interface, with the integrator it was given.
class MemberCalls : public commonconstraints::CommonSetCalls {
 public:
  MemberCalls(DeviceInterface& device, IConstraintsIntegratorMkII& constraints)
      : m_device(device), m_constraints(constraints) {}
  void AddCollationFeatureSyncConstraints() override { m_device.AddCollationFeatureSyncConstraints(m_constraints); }
  void AddCommonZVTKConstraints() override { m_device.AddCommonZVTKConstraints(m_constraints); }
  void AddXpsDriverConstraints() override { m_device.AddXpsDriverConstraints(m_constraints); }

 private:
  DeviceInterface& m_device;
  IConstraintsIntegratorMkII& m_constraints;
};

}  // namespace

namespace commonconstraints {

void AddCommonConstraintRows(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& device, CommonSetCalls& calls) {
  CommonRows rows(integrator, device);
  calls.AddCollationFeatureSyncConstraints();
  calls.AddCommonZVTKConstraints();

  // The job-ticket rows, only for a device whose job-ticket switch is supported.
  LONG const sendJobTicket[] = {kSendJobTicket};
  if (device.IsFeatureSupported(sendJobTicket)) {
    rows.Add(1, 9);
    if (SupportedOnlyForTheJob(device, kMediaColor)) rows.Add(10);
    if (SupportedOnlyForTheJob(device, kMediaWeightMetric)) rows.Add(11);
    if (SupportedOnlyForTheJob(device, kMediaType)) rows.Add(12);
    rows.Add(13, 30);
  }
  rows.Add(31, 95);

  // HP-GL/2 first, PCL XL only when it is clear.
  std::uint64_t const bits = device.GetPdlBits();
  if ((bits & kHpgl2) != 0 || (bits & kPclXl) != 0) rows.Add(96, 97);
  rows.Add(98);
  if ((device.GetPdlBits() & kPostScript) != 0) rows.Add(99);
  if ((device.GetPdlBits() & kPostScript) != 0) rows.Add(100);
  rows.Add(101, 119);

  // Compared in full and with case: any other id, the empty one included, gets the row.
  if (device.GetProductUniqueId().Compare(kNoHeavyGlossyProduct) != 0) rows.Add(120);
  rows.Add(121, 141);

  if (ConfiguresInstallableOptions(device)) rows.Add(142, 156);
  rows.Add(157);
  if ((device.GetPdlBits() & kXps) != 0) calls.AddXpsDriverConstraints();
  rows.Add(158);
  if ((device.GetPdlBits() & kPostScript) != 0) rows.Add(159);
  rows.Add(160, 164);
}

}  // namespace commonconstraints

void DeviceInterface::SetConstraintRowFacts(DeviceRowFacts const& facts) {
  m_pRowFacts = std::make_unique<DeviceRowFacts>(facts);
}

void DeviceInterface::AddCommonConstraints(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  MemberCalls calls(*this, constraints);
  commonconstraints::AddCommonConstraintRows(constraints, guards, calls);
}

void DeviceInterface::AddCollationFeatureSyncConstraints(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  constraintrows::AddRows(constraints, constraintrows::RowSet(kCollationSync), guards);
}

// The ZVTK devices' own rows and the XPS driver's set come with their families; the common set
// already calls them at their places.

// Every row is guarded by the product id QLIS, read once for the set.
void DeviceInterface::AddQuellisConstraints(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  constraintrows::AddRows(constraints, constraintrows::RowSet(kQuellis), guards);
}
