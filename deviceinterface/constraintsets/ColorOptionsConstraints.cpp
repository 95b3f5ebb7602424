// The colour-option constraint set of the Pendra, Sorvik, Cavrel and Olvarin families: its rows
// are data (tables/colour.tsv, four groups A to D, one per block); the frame here decides only
// which of them a device gets.
#include "ColorOptionsConstraints.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ConstraintRows.h"
#include "DeviceInterface.h"
#include "DeviceRowGuards.h"
#include "ProductData.h"

namespace {

constexpr char kColour[] = "Colour";

/// The blocks' rows by their labels, first to last inclusive, each block a group of the set.
class ColourRows {
 public:
  ColourRows(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& env)
      : m_rows(constraintrows::RowSet(kColour)), m_integrator(integrator), m_env(env) {}
  void Add(char block, int first, int last) {
    std::string const from = block + std::to_string(first), to = block + std::to_string(last);
    std::size_t begin = m_rows.size();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
      if (from == m_rows[i].label) begin = i;
      if (begin != m_rows.size() && to == m_rows[i].label) {
        constraintrows::AddRows(m_integrator, m_rows.subspan(begin, i - begin + 1), m_env);
        return;
      }
    }
    // A label the row file lacks is a fault of the build, never of the device.
    throw std::logic_error("the colour constraint rows " + from + " to " + to + " are not built in");
  }

 private:
  std::span<constraintrows::RowRecord const> m_rows;
  IConstraintsIntegratorMkII& m_integrator;
  DeviceRowGuards& m_env;
};

constexpr int kPendra = 8430, kSorvik = 8434, kNoFamily = 5001;
constexpr std::uint64_t kPostScript = 0x200;
constexpr auto kUndefinedSourceRgbText = static_cast<DataModelIds::tagFeatureEnum>(125);
constexpr auto kPrintJotf = static_cast<DataModelIds::tagFeatureEnum>(286);
constexpr WCHAR kQkbn[] = u"QKBN";

// Presets and sliders, the gray source colours, the custom adjustments: the sliders' rows only
// for the Pendra and Sorvik families, their colour rows moreover only with a PostScript driver.
void AddBlock1(ColourRows& rows, DeviceRowGuards& device, std::function<int()> const& controllerFamily) {
  rows.Add('A', 1, 7);
  int const family = controllerFamily();
  if (family == kPendra || family == kSorvik) {
    rows.Add('A', 8, 13);
    if ((device.GetPdlBits() & kPostScript) != 0) rows.Add('A', 14, 17);
  }
  rows.Add('A', 18, 44);
}

// The output correction and the source corrections: nothing unless the job ticket's print
// switch is supported; the gray black configuration's preferences by model.
void AddBlock4(ColourRows& rows, DeviceRowGuards& device) {
  CXString const id = device.GetProductUniqueId();
  if (!device.IsFeatureSupported(kPrintJotf)) return;
  rows.Add('D', 1, 36);
  if (id.Compare(kQkbn) == 0)
    rows.Add('D', 37, 38);
  else
    rows.Add('D', 39, 40);
}

}  // namespace

namespace colouroptions {

void AddColourOptionRows(IConstraintsIntegratorMkII& integrator, DeviceRowGuards& device,
                         std::function<int()> const& controllerFamily) {
  ColourRows rows(integrator, device);
  AddBlock1(rows, device, controllerFamily);
  rows.Add('B', 1, 32);
  rows.Add('C', 1, 19);
  if (!device.IsFeatureRequired(kUndefinedSourceRgbText)) AddBlock4(rows, device);
}

}  // namespace colouroptions

// The family is asked only of product data: without it block 1 gets no slider rows.
void DeviceInterface::AddNewColorUIConstraints(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards guards(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  DeviceRowFacts const* facts = m_pRowFacts.get();
  ProductData* product = m_pProductData;
  colouroptions::AddColourOptionRows(constraints, guards, [facts, product] {
    if (facts && facts->family) return *facts->family;
    if (facts && facts->noProductData) return kNoFamily;
    return product ? product->GetControllerFamily() : kNoFamily;
  });
}
