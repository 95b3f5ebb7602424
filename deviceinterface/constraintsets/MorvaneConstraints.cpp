// The constraint set of the Morvane controller family and its halftone and output-destination
// sets: their rows are data (tables/morvane.tsv); the frame here decides only which rows a device
// gets, by its product id and model name, and where the other sets are called.
#include "MorvaneConstraints.h"

#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ConstraintRows.h"
#include "DeviceInterface.h"
#include "DeviceRowGuards.h"

namespace {

/// The sets' names in the row file.
constexpr char kMorvane[] = "Morvane";
constexpr char kHalftone[] = "MorvaneHalftone";
constexpr char kOutput[] = "MorvaneOutput";

/// One set's rows by their labels, first to last inclusive, in file order.
class LabelledRows {
 public:
  LabelledRows(char const* set, IConstraintsIntegratorMkII& integrator, DeviceRowGuards& env)
      : m_set(set), m_rows(constraintrows::RowSet(set)), m_integrator(integrator), m_env(env) {}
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
    throw std::logic_error("the constraint rows " + std::string(m_set) + "#" + std::string(first) + " to " +
                           std::string(last) + " are not built in");
  }
  void Add(int first, int last) { Add(std::to_string(first), std::to_string(last)); }
  void Add(int row) { Add(row, row); }

 private:
  char const* m_set;
  std::span<constraintrows::RowRecord const> m_rows;
  IConstraintsIntegratorMkII& m_integrator;
  DeviceRowGuards& m_env;
};

/// Compared in full and with case, in the order written; the first match decides.
bool IsOneOf(CXString const& text, std::initializer_list<WCHAR const*> literals) {
  for (WCHAR const* literal : literals)
    if (text.Compare(literal) == 0) return true;
  return false;
}

/// The seven products with their own hole-punch, coil-punch and trimmer rows, and no envelope
/// usability rule.
bool HasOwnFinishingUnits(CXString const& id) {
  return IsOneOf(id, {u"QKBP", u"QKBI", u"Z106", u"Z16F", u"QKBO", u"QKBH", u"QKBJ"});
}

}  // namespace

namespace morvane {

void AddMorvaneRows(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& device, MorvaneSetCalls& calls) {
  CXString const id = device.GetProductUniqueId();
  CXString const model = device.GetModelName();
  LabelledRows rows(kMorvane, integrator, device);

  // Every device: the family-wide rows.
  rows.Add(1, 37);

  // Colour, media size and named paper.
  if (IsOneOf(id, {u"QKBI", u"QKBH"})) rows.Add(38);
  rows.Add(39, 64);
  calls.AddOutputDestinationConstraints();
  if (IsOneOf(id, {u"Z106", u"Z16F", u"QKBP", u"QKBO", u"QKBI", u"QKBH", u"QKBJ"})) rows.Add(65);
  if (IsOneOf(id, {u"QAA", u"QKBK"})) rows.Add(66);
  if (IsOneOf(model, {u"Talmo Model 01", u"Talmo Model 02", u"Talmo Model 03", u"Talmo Model 04", u"Talmo Model 05",
                      u"Talmo Model 06"}))
    rows.Add(67);
  if (IsOneOf(id, {u"QAA"})) rows.Add(68, 69);
  rows.Add(70);
  calls.AddHalftoneConstraints();
  rows.Add(71, 81);

  // Finishing units, resolution and booklet trim.
  bool const ownFinishingUnits = HasOwnFinishingUnits(id);
  if (!ownFinishingUnits) calls.AddEnvelopeUsabilityConstraints();
  if (IsOneOf(id, {u"QKBP", u"QKBO"}))
    rows.Add(84);
  else if (IsOneOf(id, {u"QKBJ"}))
    rows.Add(82);
  else if (IsOneOf(id, {u"Z106", u"Z16F"}))
    rows.Add(83);
  if (IsOneOf(id, {u"QKBI", u"QKBH"})) rows.Add(85);
  if (ownFinishingUnits) rows.Add(86, 92);
  rows.Add(93, 94);
  bool const qkbp = id.Compare(u"QKBP") == 0;
  if ((qkbp && model.Compare(u"Talmo Model 07") != 0) ||
      (id.Compare(u"QKBO") == 0 && model.Compare(u"Talmo Model 08") != 0))
    rows.Add(95, 96);
  rows.Add(97);
  if (IsOneOf(id, {u"QAC", u"QKBQ", u"QAD"})) rows.Add(98, 99);
  rows.Add(100, 108);
  if (qkbp && model.Compare(u"Talmo Model 07") == 0) rows.Add(109);
  if (qkbp && model.Compare(u"Talmo Model 09") == 0) rows.Add(110);
  rows.Add(111);
}

void AddMorvaneHalftoneRows(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& device) {
  CXString const id = device.GetProductUniqueId();
  CXString const model = device.GetModelName();
  LabelledRows rows(kHalftone, integrator, device);
  rows.Add(1, 8);
  if (IsOneOf(id, {u"QAC", u"QKBQ", u"QAD"})) rows.Add(9);
  if (IsOneOf(id, {u"QAE", u"QKBR"})) rows.Add(10);
  // Row 10a restricts a resolution value in the halftone feature: it never acts, and is kept so
  // that these two products get every definition they always had.
  if (IsOneOf(id, {u"Z106", u"Z16F"})) rows.Add("10a", "14");
  if (IsOneOf(model, {u"Talmo Model 10", u"Talmo Model 11"})) rows.Add(15, 17);
  if (IsOneOf(model, {u"Talmo Model 12"})) rows.Add(18);
  if (IsOneOf(model, {u"Talmo Model 13", u"Talmo Model 14"})) rows.Add(19);
  if (IsOneOf(model, {u"Talmo Model 15", u"Talmo Model 16", u"Talmo Model 17", u"Talmo Model 18", u"Talmo Model 19",
                      u"Talmo Model 20"}))
    rows.Add(20);
  if (IsOneOf(id, {u"Z11P", u"Z10F"})) rows.Add(21);
  rows.Add(22);
}

void AddMorvaneOutputDestinationRows(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& device) {
  CXString const id = device.GetProductUniqueId();
  CXString const model = device.GetModelName();
  LabelledRows rows(kOutput, integrator, device);
  bool const highCapacity = IsOneOf(id, {u"QAC", u"QKBQ", u"QAD"});
  bool const model21 = model.Compare(u"Talmo Model 21") == 0;
  rows.Add(1, 2);
  if (!highCapacity) rows.Add(3);
  if (highCapacity) rows.Add(4);
  rows.Add(5);
  if (IsOneOf(id, {u"QKBP", u"QKBO", u"QKBJ"})) rows.Add(6);
  if (highCapacity) {
    // Rows A1 to A4 would follow row 19 for a product id equal to all three of these at once:
    // no device is, so they are never handed over.
    rows.Add(12, 19);
  } else {
    if (IsOneOf(id, {u"QAB", u"QKBL", u"QAA", u"QKBK"})) {
      rows.Add(7);
      if (!model21) rows.Add(8);
      rows.Add(9);
    }
    if (model21) rows.Add(10, 11);
  }
  if (IsOneOf(id, {u"QKBI", u"QKBH"})) rows.Add(20, 24);
  if (IsOneOf(id, {u"QKBJ"})) rows.Add(25);
}

}  // namespace morvane

// Every question goes through the device's guards: its product data, or the listing's facts.
void DeviceInterface::AddMorvaneConstraints(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  // A local class: it reaches the private members the set calls.
  class MemberCalls : public morvane::MorvaneSetCalls {
   public:
    MemberCalls(DeviceInterface& device, IConstraintsIntegratorMkII& constraints)
        : m_device(device), m_constraints(constraints) {}
    void AddOutputDestinationConstraints() override { m_device.AddMorvaneConstraintsOutputDestination(m_constraints); }
    void AddHalftoneConstraints() override { m_device.AddMorvaneConstraintsHalftone(m_constraints); }
    void AddEnvelopeUsabilityConstraints() override {
      m_device.AddEnvelopeSizeTypeConstraintsUnidirectionalUsability(m_constraints);
    }

   private:
    DeviceInterface& m_device;
    IConstraintsIntegratorMkII& m_constraints;
  } calls(*this, constraints);
  morvane::AddMorvaneRows(constraints, guards, calls);
}

void DeviceInterface::AddMorvaneConstraintsHalftone(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  morvane::AddMorvaneHalftoneRows(constraints, guards);
}

void DeviceInterface::AddMorvaneConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  morvane::AddMorvaneOutputDestinationRows(constraints, guards);
}
