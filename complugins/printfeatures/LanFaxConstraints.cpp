// The LAN-fax feature's constraint sets: the family dispatch, the common rows with the family's
// size list and value, number and switch tables, and the Cavrel, Sorvik, Pendra and Olvarin sets.
// The rows are data (tables/lanfax.tsv, tables/lanfax.entries.tsv); this frame decides which are
// built and binds their variables: S the fax paper sizes, P the preferred one, W the no-watermark
// value, V, N and B the family's tables.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "ConstraintRows.h"
#include "DeviceRowGuards.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "LanFaxVerticalFeature.h"
#include "PrintDriver.h"
#include "ProductData.h"
#include "SourceDataIntegratorInterfaces.h"
#include "ValueId.h"

namespace {

using constraintrows::EntryTable;

// The sets' names in the row file.
constexpr char kCommonSet[] = "lanfax";
constexpr char kCavrelSet[] = "lanfaxCavrel";
constexpr char kSorvikSet[] = "lanfaxSorvik";
constexpr char kPendraSet[] = "lanfaxPendra";
constexpr char kOlvarinSet[] = "lanfaxOlvarin";

// Controller families.
constexpr int kPendra = 8430, kCavrel = 8431, kMorvane = 8432, kOlvarin = 8433, kSorvik = 8434;
// The Cavrel products that get the short size list, and that the Cavrel set tests, in its order.
constexpr WCHAR const* kShortListProducts[] = {u"QKAH", u"QKAG", u"QKAJ", u"QKAI", u"QKAK"};
constexpr WCHAR const* kCavrelFiveProducts[] = {u"QKAJ", u"QKAI", u"QKAH", u"QKAG", u"QKAK"};

// Features the frame asks about.
constexpr LONG kColorAdjustmentSet = 673, kJobOffset = 147, kPageDelivery = 154, kMargins = 311,
               kDarkness = 152;
constexpr LONG kFaxPaperSize[] = {332, 210, 168};  // fax-out-col/media-col/tlmd-media-size-option
constexpr LONG kCoversheetWatermark = 365;         // tlmd-lanfax-coversheet-watermark
constexpr LONG kIsoA4 = 6436, kNaLetter = 6430;
constexpr WCHAR kZvtkSupport[] = u"ZVTK_SUPPORT";

// The driver's PDL flags.
constexpr std::uint64_t kHpgl2 = PrintDriver::kPdlHpgl2, kPostScript = PrintDriver::kPdlPostScript;

/// A set's rows by their labels, first to last inclusive, with the variables the frame bound.
class LanFaxRows {
 public:
  LanFaxRows(char const* set, std::size_t count, IConstraintsIntegratorMkII& integrator, DeviceRowGuards& env)
      : m_rows(constraintrows::RowSet(set)), m_integrator(integrator), m_env(env) {
    // The generator keeps the labels 1, 2, 3 ... without gaps, so row N is the N-th.
    if (m_rows.size() != count) throw std::logic_error(std::string("the constraint rows of ") + set + " are incomplete");
  }
  void Add(std::size_t first, std::size_t last) {
    constraintrows::AddRows(m_integrator, m_rows.subspan(first - 1, last - first + 1), m_env, bindings);
  }
  void Add(std::size_t row) { Add(row, row); }
  constraintrows::RowBindings bindings;

 private:
  std::span<constraintrows::RowRecord const> m_rows;
  IConstraintsIntegratorMkII& m_integrator;
  DeviceRowGuards& m_env;
};

EntryTable const* Table(std::string_view kind, std::string_view name) {
  for (EntryTable const& table : constraintrows::GeneratedEntryTables())
    if (kind == table.kind && name == table.name) return &table;
  throw std::logic_error("no LAN-fax " + std::string(kind) + " table " + std::string(name));
}

std::vector<constraintrows::TableEntry> Entries(EntryTable const& table) {
  return {table.entries.begin(), table.entries.end()};
}

/// Compared whole and with case, as the product ids are.
bool IsOneOf(CXString const& id, std::span<WCHAR const* const> ids) {
  for (WCHAR const* one : ids)
    if (id.Compare(one) == 0) return true;
  return false;
}

/// The values the capability store lists for the fax paper-size path, in its order; any number.
std::vector<LONG> FaxPaperSizes(ICapabilitiesIntegrator& capabilities) {
  FeatureIdWithContext path(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kFaxPaperSize[0])));
  for (LONG step : std::span<LONG const>(kFaxPaperSize).subspan(1))
    path.PushSetting(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(step)));
  std::vector<ValueId> values;
  capabilities.GetSupportedValues(path, values);
  std::vector<LONG> sizes;
  for (ValueId const& value : values) sizes.push_back(value.GetValueEnum());
  return sizes;
}

bool Supported(DeviceRowGuards& device, LONG feature) {
  return device.IsFeatureSupported(static_cast<DataModelIds::tagFeatureEnum>(feature));
}

}  // namespace

void LanFaxVerticalFeature::SetConstraintRowFacts(DeviceRowFacts const& facts) {
  m_pRowFacts = std::make_unique<DeviceRowFacts>(facts);
}

LONG LanFaxVerticalFeature::GetNoWatermarkValue() {
  if (m_noWatermarkValue != 0) return m_noWatermarkValue;
  FeatureId const feature(static_cast<DataModelIds::tagFeatureEnum>(kCoversheetWatermark));
  CXString const keyword(u"0");
  ValueId const value =
      ValueId::DoesValueIdExist(feature, keyword)
          ? ValueId::GetValueIdForStringValue(feature, keyword)
          : ValueId::CreateNewValue(feature, keyword, static_cast<DataModelIds::tagValueEnum>(ValueId::kWildcardValue));
  m_noWatermarkValue = value.GetValueEnum();
  return m_noWatermarkValue;
}

void LanFaxVerticalFeature::AddLanFaxConstraintSets() {
  if (!m_pIntegratorInterfaces) return;
  DeviceRowFacts const* facts = m_pRowFacts.get();
  ProductData* product = facts && facts->noProductData ? nullptr : m_product;
  int const family = facts && facts->family ? *facts->family : (product ? product->GetControllerFamily() : 0);
  if (facts && facts->queries) facts->queries->push_back("family\t" + std::to_string(family));
  switch (family) {
    case kPendra:
      AddCommonLanFaxConstraints(Table("sizes", "Pendra"), Table("value", "Pendra"), Table("number", "Pendra"),
                                 Table("switch", "Pendra"));
      AddPendraLanFaxConstraints();
      break;
    case kCavrel: {
      DeviceRowGuards device(product, m_pdlType, m_pIntegratorInterfaces,
                             &m_pIntegratorInterfaces->GetCapabilitiesIntegrator(),
                             m_pIntegratorInterfaces->GetConstraintsIntegrator(), facts);
      bool const shortList = IsOneOf(device.GetProductUniqueId(), kShortListProducts);
      AddCommonLanFaxConstraints(Table("sizes", shortList ? "CavrelShort" : "CavrelLong"), Table("value", "Cavrel"),
                                 Table("number", "Cavrel"), Table("switch", "Cavrel"));
      AddCavrelLanFaxConstraints();
      break;
    }
    case kMorvane: AddCommonLanFaxConstraints(nullptr, nullptr, nullptr, nullptr); break;
    case kOlvarin:
      AddCommonLanFaxConstraints(nullptr, Table("value", "Olvarin"), Table("number", "Olvarin"),
                                 Table("switch", "Olvarin"));
      AddOlvarinLanFaxConstraints();
      break;
    case kSorvik:
      AddCommonLanFaxConstraints(Table("sizes", "Sorvik"), Table("value", "Sorvik"), Table("number", "Sorvik"),
                                 Table("switch", "Sorvik"));
      AddSorvikLanFaxConstraints();
      break;
    default: break;  // any other family gets no LAN-fax constraint set
  }
}

void LanFaxVerticalFeature::AddCommonLanFaxConstraints(EntryTable const* sizes, EntryTable const* values,
                                                       EntryTable const* numbers, EntryTable const* switches) {
  if (!m_pIntegratorInterfaces) return;
  ICapabilitiesIntegrator& capabilities = m_pIntegratorInterfaces->GetCapabilitiesIntegrator();
  DeviceRowGuards device(m_product, m_pdlType, m_pIntegratorInterfaces, &capabilities,
                         m_pIntegratorInterfaces->GetConstraintsIntegrator(), m_pRowFacts.get());
  bool const hasProduct = m_product && !(m_pRowFacts && m_pRowFacts->noProductData);
  LanFaxRows rows(kCommonSet, 31, m_pIntegratorInterfaces->GetConstraintsIntegrator(), device);
  rows.Add(1, 3);
  if (Supported(device, kColorAdjustmentSet)) rows.Add(4, 5);
  if (m_advancedPrinting) rows.Add(6, 8);
  rows.Add(9, 13);

  // The fax paper sizes: the device's for the fax path, else the family's list; P preferred.
  auto preferred = [&] { return device.IsMetric() ? kIsoA4 : kNaLetter; };
  if (device.IsFeatureSupported(kFaxPaperSize)) {
    rows.bindings.BindValues("S", FaxPaperSizes(capabilities)).BindValue("P", preferred());
    rows.Add(14, 15);
  } else if (sizes) {
    std::vector<LONG> list;
    for (constraintrows::TableEntry const& entry : sizes->entries) list.push_back(entry.value);
    rows.bindings.BindValues("S", std::move(list)).BindValue("P", preferred());
    rows.Add(16, 17);
  }

  if (values) {
    rows.bindings.BindEntries("V", Entries(*values));
    rows.Add(18);
  }
  if (Supported(device, kJobOffset)) rows.Add(19);
  if (Supported(device, kPageDelivery)) rows.Add(20);
  if (numbers) {
    rows.bindings.BindEntries("N", Entries(*numbers));
    rows.Add(21);
  }
  if (switches) {
    rows.bindings.BindEntries("B", Entries(*switches));
    rows.Add(22);
  }
  if (hasProduct && device.GetProductInfo(CXString(kZvtkSupport)).IsBlank()) rows.Add(23);
  rows.bindings.BindValue("W", GetNoWatermarkValue());
  rows.Add(24, 31);
}

void LanFaxVerticalFeature::AddCavrelLanFaxConstraints() {
  if (!m_pIntegratorInterfaces) return;
  DeviceRowGuards device(m_product, m_pdlType, m_pIntegratorInterfaces,
                         &m_pIntegratorInterfaces->GetCapabilitiesIntegrator(),
                         m_pIntegratorInterfaces->GetConstraintsIntegrator(), m_pRowFacts.get());
  bool const hasProduct = m_product && !(m_pRowFacts && m_pRowFacts->noProductData);
  LanFaxRows rows(kCavrelSet, 19, m_pIntegratorInterfaces->GetConstraintsIntegrator(), device);
  rows.Add(1);
  // With product data exactly one of the three resolution groups.
  if (hasProduct) {
    if (device.GetProductInfo(CXString(kZvtkSupport)).IsBlank())
      rows.Add(2, 3);
    else if (!IsOneOf(device.GetProductUniqueId(), kCavrelFiveProducts))
      rows.Add(4, 11);
    else
      rows.Add(12, 13);
  }
  std::uint64_t const pdl = device.GetPdlBits();
  if ((pdl & kHpgl2) != 0) rows.Add(14);
  rows.Add(15, 16);
  if ((pdl & kPostScript) != 0) rows.Add(17);
  rows.Add(18, 19);
}

void LanFaxVerticalFeature::AddSorvikLanFaxConstraints() {
  if (!m_pIntegratorInterfaces) return;
  DeviceRowGuards device(m_product, m_pdlType, m_pIntegratorInterfaces,
                         &m_pIntegratorInterfaces->GetCapabilitiesIntegrator(),
                         m_pIntegratorInterfaces->GetConstraintsIntegrator(), m_pRowFacts.get());
  LanFaxRows rows(kSorvikSet, 13, m_pIntegratorInterfaces->GetConstraintsIntegrator(), device);
  rows.Add(1, 9);
  std::uint64_t const pdl = device.GetPdlBits();
  if ((pdl & kHpgl2) != 0) rows.Add(10);
  // The store is asked about the margins only for a PostScript driver.
  if ((pdl & kPostScript) != 0 && Supported(device, kMargins)) rows.Add(11);
  rows.Add(12, 13);
}

void LanFaxVerticalFeature::AddPendraLanFaxConstraints() {
  if (!m_pIntegratorInterfaces) return;
  DeviceRowGuards device(m_product, m_pdlType, m_pIntegratorInterfaces,
                         &m_pIntegratorInterfaces->GetCapabilitiesIntegrator(),
                         m_pIntegratorInterfaces->GetConstraintsIntegrator(), m_pRowFacts.get());
  LanFaxRows rows(kPendraSet, 6, m_pIntegratorInterfaces->GetConstraintsIntegrator(), device);
  rows.Add(1);
  std::uint64_t const pdl = device.GetPdlBits();
  if ((pdl & kHpgl2) != 0) rows.Add(2);
  if ((pdl & kPostScript) != 0) rows.Add(3, 6);
}

void LanFaxVerticalFeature::AddOlvarinLanFaxConstraints() {
  if (!m_pIntegratorInterfaces) return;
  DeviceRowGuards device(m_product, m_pdlType, m_pIntegratorInterfaces,
                         &m_pIntegratorInterfaces->GetCapabilitiesIntegrator(),
                         m_pIntegratorInterfaces->GetConstraintsIntegrator(), m_pRowFacts.get());
  LanFaxRows rows(kOlvarinSet, 2, m_pIntegratorInterfaces->GetConstraintsIntegrator(), device);
  rows.Add(1);
  // The store is asked about the darkness only for a PostScript driver.
  if ((device.GetPdlBits() & kPostScript) != 0 && Supported(device, kDarkness)) rows.Add(2);
}

void LanFaxVerticalFeature::AddJobTypeConstraints() {
  if (!m_pIntegratorInterfaces) return;
  bool const hasProduct = m_product && !(m_pRowFacts && m_pRowFacts->noProductData);
  if (!hasProduct) return;
  DeviceRowGuards device(m_product, m_pdlType, m_pIntegratorInterfaces, &m_pIntegratorInterfaces->GetCapabilitiesIntegrator(),
                         m_pIntegratorInterfaces->GetConstraintsIntegrator(), m_pRowFacts.get());
  // A device of version 0.9 or later ties the fax collection to the fax job type.
  std::string text;
  CXString const version = device.GetProductInfo(CXString(kZvtkSupport));
  for (int i = 0; i < version.GetLength(); ++i) text.push_back(version[i] < 0x80 ? static_cast<char>(version[i]) : '?');
  char* end = nullptr;
  double const number = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || number < 0.9) return;
  LanFaxRows rows("lanfaxJobType", 2, m_pIntegratorInterfaces->GetConstraintsIntegrator(), device);
  rows.Add(1, 2);
}
