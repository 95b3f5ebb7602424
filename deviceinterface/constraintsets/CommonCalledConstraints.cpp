// The device constraint sets that the common set and the controller families call: the job-ticket
// rules of devices with the PJL comment job ticket, the XPS driver's rules and the envelope
// size-type rules. Their rows are data (tables/common-called.tsv); these members choose which.
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ConstraintRows.h"
#include "DeviceInterface.h"
#include "DeviceRowGuards.h"
#include "Number.h"
#include "ProductData.h"

namespace {

using constraintrows::RowRecord;

/// The sets' names in the row file.
constexpr char kZvtk[] = "CommonZVTK";
constexpr char kXps[] = "XpsDriver";
constexpr char kEnvelope[] = "EnvelopeSizeType";

/// The product information that declares the PJL comment job ticket, and the lowest level that
/// gets its rules.
constexpr WCHAR kZvtkSupport[] = u"ZVTK_SUPPORT";
constexpr double kZvtkLevel = 0.9;

constexpr int kNoFamily = 5001, kCavrel = 8431, kMorvane = 8432, kOlvarin = 8433, kSorvik = 8434;

/// The rows of `set` from label `first` through label `last`, in file order. A label the row file
/// lacks is a fault of the build, never of the device.
std::span<RowRecord const> Rows(std::string_view set, std::string_view first, std::string_view last) {
  std::span<RowRecord const> const rows = constraintrows::RowSet(set);
  std::size_t begin = rows.size();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (first == rows[i].label) begin = i;
    if (begin != rows.size() && last == rows[i].label) return rows.subspan(begin, i - begin + 1);
  }
  throw std::logic_error("the constraint rows " + std::string(set) + "#" + std::string(first) + " to " +
                         std::string(last) + " are not built in");
}

/// The controller family the rows go by: the listing's fact when one is given, else the product
/// data's, else none.
int ControllerFamily(ProductData* productData, DeviceRowFacts const* facts) {
  if (facts && facts->family) return *facts->family;
  return productData ? productData->GetControllerFamily() : kNoFamily;
}

bool IsOneOf(CXString const& id, std::initializer_list<WCHAR const*> ids) {
  for (WCHAR const* candidate : ids)
    if (id.Compare(candidate) == 0) return true;
  return false;
}

}  // namespace

// The level is text of the product data: it is only ever read as a number. A device interface
// without product data is treated as one whose key is absent.
void DeviceInterface::AddCommonZVTKConstraints(IConstraintsIntegratorMkII& constraints) {
  if (!m_pProductData) return;
  CXString const level = m_pProductData->GetInfo(CXString(kZvtkSupport));
  if (Number(level).GetDoubleValue() < kZvtkLevel) return;
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  constraintrows::AddRows(constraints, constraintrows::RowSet(kZvtk), guards);
}

// Sorvik models other than the three of the long path get only the last rows; a Morvane device
// gets none; rows 1 and 2 belong to Olvarin and Cavrel, rows 23 and 24 to the Sorvik long path.
void DeviceInterface::AddXpsDriverConstraints(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  int const family = ControllerFamily(m_pProductData, m_pRowFacts.get());
  CXString const id = m_pProductData || m_pRowFacts ? guards.GetProductUniqueId() : CXString();
  bool const shortPath = family == kSorvik && !IsOneOf(id, {u"QKAA", u"QKAV", u"QKAT"});
  if (family == kMorvane) return;
  if (!shortPath) {
    if (family == kOlvarin) constraintrows::AddRows(constraints, Rows(kXps, "1", "1"), guards);
    if (family == kCavrel) constraintrows::AddRows(constraints, Rows(kXps, "2", "2"), guards);
    constraintrows::AddRows(constraints, Rows(kXps, "3", "22"), guards);
    if (family == kSorvik) constraintrows::AddRows(constraints, Rows(kXps, "23", "24"), guards);
    constraintrows::AddRows(constraints, Rows(kXps, "25", "35"), guards);
  }
  constraintrows::AddRows(constraints, Rows(kXps, "36", "52"), guards);
}

// Exactly one row: Olvarin by its models, every other family by Z105 or not.
void DeviceInterface::AddEnvelopeSizeTypeConstraintsBidirectional(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  int const family = ControllerFamily(m_pProductData, m_pRowFacts.get());
  CXString const id = guards.GetProductUniqueId();
  char const* label = "B5";
  if (family == kOlvarin)
    label = id.Compare(u"QKBC") == 0 ? "B1" : IsOneOf(id, {u"QKBG", u"QKBF", u"QKBB"}) ? "B3" : "B2";
  else if (id.Compare(u"Z105") == 0)
    label = "B4";
  constraintrows::AddRows(constraints, Rows(kEnvelope, label, label), guards);
}

void DeviceInterface::AddEnvelopeSizeTypeConstraintsUnidirectionalUsability(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  constraintrows::AddRows(constraints, Rows(kEnvelope, "U1", "U1"), guards);
}
