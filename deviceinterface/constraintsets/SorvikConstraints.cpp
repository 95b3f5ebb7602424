// The constraint set of the Sorvik controller family: its rows are data (tables/sorvik.tsv, the
// family's rows and one group per member); the frame here keeps their order, the calls of the
// other sets between them and the choice of a model's rows by product id.
#include "SorvikConstraints.h"

#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ConstraintRows.h"
#include "DeviceInterface.h"
#include "DeviceRowGuards.h"

namespace {

using sorvikconstraints::Area;
using sorvikconstraints::SorvikSetCalls;

constexpr char kSorvik[] = "sorvik";

/// The set's rows by their labels, first to last inclusive, in one hand-over each.
class SorvikRows {
 public:
  SorvikRows(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& env)
      : m_rows(constraintrows::RowSet(kSorvik)), m_integrator(integrator), m_env(env) {}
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
    throw std::logic_error("the Sorvik constraint rows " + std::string(first) + " to " + std::string(last) +
                           " are not built in");
  }

 private:
  std::span<constraintrows::RowRecord const> m_rows;
  IConstraintsIntegratorMkII& m_integrator;
  DeviceRowGuards& m_env;
};

/// The models with rows of their own; ids are compared in full and with case.
enum class Model { QKAV, QKAA, QKAT, QKAU, Other };

Model ModelOf(DeviceRowGuards& device) {
  CXString const id = device.GetProductUniqueId();
  if (id.Compare(u"QKAV") == 0 || id.Compare(u"QKAW") == 0) return Model::QKAV;
  if (id.Compare(u"QKAA") == 0) return Model::QKAA;
  if (id.Compare(u"QKAT") == 0) return Model::QKAT;
  if (id.Compare(u"QKAU") == 0) return Model::QKAU;
  return Model::Other;
}

/// One area's dispatch: the model's own rows (QKAV and QKAW share theirs), nothing for any other
/// id. QKAV and QKAW have no installable-option rows of their own.
void AddModelRows(SorvikRows& rows, DeviceRowGuards& device, SorvikSetCalls& calls, Area area) {
  struct Range {
    char const* first;
    char const* last;
  };
  auto add = [&rows](Range range) { rows.Add(range.first, range.last); };
  switch (ModelOf(device)) {
    case Model::QKAV:
      if (area == Area::Tray) add({"T1", "T7"});
      if (area == Area::OutputDestination) add({"O1", "O6"});
      if (area == Area::Finishing) add({"F1", "F12"});
      return;
    case Model::QKAA:
      if (area == Area::InstallableOptions) add({"N1", "N3"});
      if (area == Area::Tray) add({"Q1", "Q8"});
      if (area == Area::OutputDestination) add({"Z1", "Z25"});
      if (area == Area::Finishing) add({"G1", "G7"});
      return;
    case Model::QKAT: calls.AddQKATConstraints(area); return;
    case Model::QKAU: calls.AddQKAUConstraints(area); return;
    case Model::Other: return;
  }
}

}  // namespace

namespace sorvikconstraints {

void AddSorvikConstraintRows(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& device, SorvikSetCalls& calls) {
  SorvikRows rows(integrator, device);
  rows.Add("1", "5");
  // The advanced-feature rows: row 8 unless QKAA, rows 9 to 11 for QKAU (their guards).
  rows.Add("A1", "A11");
  // The shared colour-option set, then the family's own colour rows after its last definition.
  calls.AddNewColorUIConstraints();
  rows.Add("C1", "C3");
  // Rows 7 to 9 and 11 by model (their guards).
  rows.Add("6", "11");
  calls.AddEnvelopeSizeTypeConstraintsUnidirectionalUsability();
  // The model's installable-option rows come before the family's four.
  AddModelRows(rows, device, calls, Area::InstallableOptions);
  rows.Add("I1", "I4");
  // The resolutions by the installed driver's language, print quality by model (their guards).
  rows.Add("R1", "R8");
  AddModelRows(rows, device, calls, Area::Tray);
  AddModelRows(rows, device, calls, Area::OutputDestination);
  AddModelRows(rows, device, calls, Area::Finishing);
  rows.Add("12", "15");
}

}  // namespace sorvikconstraints

// The family comes from the product data, so it is always present on this path.
void DeviceInterface::AddSorvikConstraints(SourceDataIntegratorInterfaces&, IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  // A local class reaches the device interface's private members.
  class MemberCalls : public SorvikSetCalls {
   public:
    MemberCalls(DeviceInterface& device, IConstraintsIntegratorMkII& constraints)
        : m_device(device), m_constraints(constraints) {}
    void AddNewColorUIConstraints() override { m_device.AddNewColorUIConstraints(m_constraints); }
    void AddEnvelopeSizeTypeConstraintsUnidirectionalUsability() override {
      m_device.AddEnvelopeSizeTypeConstraintsUnidirectionalUsability(m_constraints);
    }
    void AddQKATConstraints(Area area) override {
      switch (area) {
        case Area::InstallableOptions: m_device.AddQKATConstraintsInstallableOpt(m_constraints); return;
        case Area::Tray: m_device.AddQKATConstraintsTray(m_constraints); return;
        case Area::OutputDestination: m_device.AddQKATConstraintsOutputDestination(m_constraints); return;
        case Area::Finishing: m_device.AddQKATConstraintsFinishing(m_constraints); return;
      }
    }
    void AddQKAUConstraints(Area area) override {
      switch (area) {
        case Area::InstallableOptions: m_device.AddQKAUConstraintsInstallableOpt(m_constraints); return;
        case Area::Tray: m_device.AddQKAUConstraintsTray(m_constraints); return;
        case Area::OutputDestination: m_device.AddQKAUConstraintsOutputDestination(m_constraints); return;
        case Area::Finishing: m_device.AddQKAUConstraintsFinishing(m_constraints); return;
      }
    }

   private:
    DeviceInterface& m_device;
    IConstraintsIntegratorMkII& m_constraints;
  };
  MemberCalls calls(*this, constraints);
  sorvikconstraints::AddSorvikConstraintRows(constraints, guards, calls);
}
