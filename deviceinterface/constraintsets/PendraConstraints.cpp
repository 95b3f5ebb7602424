// The constraint set of the Pendra controller family: its rows are data (tables/pendra.tsv: the
// entry's rows 1-93, the colour-option rows C, the output-destination variants O and the
// job-ticket rows J); the frame here keeps the sequence, the questions it asks once and the calls.
#include "PendraConstraints.h"

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "DeviceInterface.h"
#include "DeviceRowGuards.h"
#include "SourceDataIntegratorInterfaces.h"

namespace {

constexpr char kPendra[] = "pendra";

constexpr auto kPrintJotf = static_cast<DataModelIds::tagFeatureEnum>(286);  // tlmd-print-jotf

/// The set's rows by their labels, first to last inclusive.
class PendraRows {
 public:
  PendraRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& env)
      : m_rows(constraintrows::RowSet(kPendra)), m_integrator(integrator), m_env(env) {}
  void Add(std::string_view first, std::string_view last) {
    std::size_t begin = m_rows.size();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
      if (first == m_rows[i].label) begin = i;
      if (begin != m_rows.size() && last == m_rows[i].label) {
        constraintrows::AddRows(m_integrator, m_rows.subspan(begin, i - begin + 1), m_env);
        return;
      }
    }
    // A label the row file lacks is a fault of the build, never of the device.
    throw std::logic_error("the Pendra constraint rows " + std::string(first) + " to " + std::string(last) +
                           " are not built in");
  }
  void Add(int first, int last) { Add(std::to_string(first), std::to_string(last)); }

 private:
  std::span<constraintrows::RowRecord const> m_rows;
  IConstraintsIntegratorMkII& m_integrator;
  constraintrows::GuardEnv& m_env;
};

/// Compared exactly and with case, in the order written; the first match decides.
bool IsOneOf(CXString const& id, std::initializer_list<char16_t const*> ids) {
  for (char16_t const* one : ids)
    if (id.Compare(one) == 0) return true;
  return false;
}

}  // namespace

namespace pendraconstraints {

std::uint64_t MemberGuards::GetPdlBits() {
  if (!m_pdlBits) m_pdlBits = m_device.GetPdlBits();
  return *m_pdlBits;
}

bool MemberGuards::IsColorDevice() {
  if (!m_colour) throw std::logic_error("a Pendra constraint row asks the colour question before its entry did");
  return *m_colour;
}

bool MemberGuards::IsMkIIEngineInUse() {
  if (!m_mkII) throw std::logic_error("a Pendra constraint row asks the engine question its entry did not ask");
  return *m_mkII;
}

bool MemberGuards::IsFeatureSupported(DataModelIds::tagFeatureEnum) {
  throw std::logic_error("a Pendra constraint row asks a support question its entry did not ask");
}

void AddPendraConstraintRows(IConstraintsIntegratorMkII& integrator, MemberGuards& device, PendraSetCalls& calls) {
  PendraRows rows(integrator, device);
  rows.Add(1, 2);
  calls.AddColorOptions();
  rows.Add(3, 7);
  calls.AddOutputDestination();
  rows.Add(8, 25);
  // Asked on every device, whatever its product; the rows' own guards then choose by product.
  bool const colour = calls.IsColorDevice();
  device.SetColour(colour);
  if (colour) rows.Add(26, 29);
  if (IsOneOf(device.GetProductUniqueId(), {u"QKBM", u"QKBN", u"QKBS"})) {
    bool const inUse = calls.IsMkIIEngineInUse();
    device.SetMkII(inUse);
    if (inUse) rows.Add(30, 31);
  }
  rows.Add(32, 93);
  if (calls.IsJobTicketSupported()) calls.AddJobTicket();
}

void AddColorOptionRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& device) {
  PendraRows(integrator, device).Add("C1", "C8");
}

void AddOutputDestinationRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& device) {
  MemberGuards guards(device, device.GetProductUniqueId());
  PendraRows rows(integrator, guards);
  if (IsOneOf(guards.GetProductUniqueId(), {u"Z110", u"Z111", u"Z117", u"Z118"}))
    rows.Add("O2", "O2");
  else
    rows.Add("O1", "O1");
}

void AddJobTicketRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& device) {
  PendraRows(integrator, device).Add("J1", "J2");
}

}  // namespace pendraconstraints

namespace {

void LogQuery(DeviceRowFacts const* facts, char const* fact, char const* answer) {
  if (facts && facts->queries) facts->queries->push_back(std::string(fact) + "\t" + answer);
}

}  // namespace

// Takes the integrator, then reads the product id and the model name, once each, and runs the
// sequence; the job-ticket question asks the interfaces afresh for the capabilities integrator.
void DeviceInterface::AddPendraConstraints(SourceDataIntegratorInterfaces& integrator) {
  IConstraintsIntegratorMkII& constraints = integrator.GetConstraintsIntegrator();
  DeviceRowFacts const* facts = m_pRowFacts.get();
  DeviceRowGuards device(m_pProductData, m_pdlBits, &integrator, m_pCapabilitiesIntegrator, constraints, facts);
  CXString productId = device.GetProductUniqueId();
  CXString modelName = device.GetModelName();
  pendraconstraints::MemberGuards guards(device, std::move(productId), std::move(modelName));

  class Calls : public pendraconstraints::PendraSetCalls {
   public:
    Calls(DeviceInterface& self, SourceDataIntegratorInterfaces& interfaces, IConstraintsIntegratorMkII& constraints,
          DeviceRowGuards& device)
        : m_self(self), m_interfaces(interfaces), m_constraints(constraints), m_device(device) {}
    bool IsColorDevice() override { return m_device.IsColorDevice(); }
    bool IsMkIIEngineInUse() override { return m_device.IsMkIIEngineInUse(); }
    bool IsJobTicketSupported() override {
      ICapabilitiesIntegrator& capabilities = m_interfaces.GetCapabilitiesIntegrator();
      LogQuery(m_self.m_pRowFacts.get(), "capabilities", "fetched");
      return DeviceRowGuards(m_self.m_pProductData, m_self.m_pdlBits, &m_interfaces, &capabilities, m_constraints,
                             m_self.m_pRowFacts.get())
          .IsFeatureSupported(kPrintJotf);
    }
    void AddColorOptions() override { m_self.AddColorOptionsConstraints(m_constraints); }
    void AddOutputDestination() override { m_self.AddPendraConstraintsOutputDestination(m_constraints); }
    void AddJobTicket() override { m_self.AddPendraJOTFConstraints(m_interfaces); }

   private:
    DeviceInterface& m_self;
    SourceDataIntegratorInterfaces& m_interfaces;
    IConstraintsIntegratorMkII& m_constraints;
    DeviceRowGuards& m_device;
  } calls(*this, integrator, constraints, device);
  pendraconstraints::AddPendraConstraintRows(constraints, guards, calls);
}

// Reads only the driver bits, for row C7.
void DeviceInterface::AddColorOptionsConstraints(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards device(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  pendraconstraints::AddColorOptionRows(constraints, device);
}

void DeviceInterface::AddPendraConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards device(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  pendraconstraints::AddOutputDestinationRows(constraints, device);
}

// Asks the interfaces for the integrator again; the media handler is asked once per row.
void DeviceInterface::AddPendraJOTFConstraints(SourceDataIntegratorInterfaces& integrator) {
  IConstraintsIntegratorMkII& constraints = integrator.GetConstraintsIntegrator();
  DeviceRowGuards device(m_pProductData, m_pdlBits, &integrator, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  pendraconstraints::AddJobTicketRows(constraints, device);
}
