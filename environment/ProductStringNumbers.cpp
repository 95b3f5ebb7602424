// ProductStringNumbers: the order in which a value's text is looked for (the Pendra table, the
// stock table, print quality, the output bins of some families and products, the general table),
// and the match of a table row against the model's family and product.
#include "ProductStringNumbers.h"

#include "CXString.h"
#include "ProductData.h"

namespace {

// Product ids whose texts differ from their family's.
constexpr WCHAR kStockLibraryProduct[] = u"QKAU";
constexpr WCHAR kOwnBinsProduct[] = u"QKAX";
// Product information whose absence selects the stock library's names and the family's bins.
constexpr WCHAR kVontSupport[] = u"VONT_SUPPORT";
constexpr WCHAR kZvtkSupport[] = u"ZVTK_SUPPORT";
// Sorvik platforms up to this version name their output bins the early way.
constexpr double kLastEarlySorvikPlatform = 1.2;

// What a table row is matched against.
struct Model {
  int family;
  CXString product;
};

bool RowApplies(ProductStringRow const& row, Model const& model) {
  if (row.families) {
    int bit = model.family - ProductStringNumbers::kPendra;
    if (bit < 0 || bit > ProductStringNumbers::kSorvik - ProductStringNumbers::kPendra) return false;
    if (!(row.families & (1u << bit))) return false;
  }
  if (!row.productCount) return true;
  for (std::size_t i = 0; i < row.productCount; ++i)
    if (model.product.Compare(row.products[i]) == 0) return true;
  return false;
}

// The text of the first row of `key` that applies to the model; 0 when none does.
UINT Find(ProductStringTable const& table, LONG key, Model const& model) {
  for (std::size_t i = 0; i < table.count; ++i)
    if (table.rows[i].key == key && RowApplies(table.rows[i], model)) return table.rows[i].text;
  return 0;
}

// Product information that is absent, empty or only blanks.
bool IsBlankInfo(ProductData& product, WCHAR const* key) {
  CXString info = product.GetInfo(CXString(key));
  return info.IsEmpty() || info.IsBlank();
}

}  // namespace

ProductStringNumbers::ProductStringNumbers(ProductData& productData, ProductStringTables const& tables)
    : m_pProductData(&productData), m_pTables(&tables) {}

UINT ProductStringNumbers::ForFeature(LONG feature) const {
  // The feature table names products only, so the family is not asked for.
  Model const model{0, m_pProductData->GetPrinterProductUniqueId()};
  return Find(m_pTables->features, feature, model);
}

UINT ProductStringNumbers::ForValue(LONG value) const {
  ProductData& product = *m_pProductData;
  Model const model{product.GetControllerFamily(), product.GetPrinterProductUniqueId()};
  ProductStringTables const& tables = *m_pTables;

  UINT text = 0;
  if (model.family == kPendra) {
    text = Find(tables.pendra, value, model);
  } else if (model.product.Compare(kStockLibraryProduct) == 0 ||
             (IsBlankInfo(product, kVontSupport) && model.product.Compare(kOwnBinsProduct) != 0)) {
    text = Find(tables.stock, value, model);
  }
  if (!text) text = Find(tables.quality, value, model);
  if (text) return text;

  // The output bins of some printers; a value they do not name takes its general text.
  if (model.family == kSorvik && product.GetPlatformVersion() <= kLastEarlySorvikPlatform)
    text = Find(tables.sorvik, value, model);
  else if (model.family == kCavrel)
    text = Find(tables.cavrel, value, model);
  else if (model.product.Compare(kOwnBinsProduct) == 0)
    text = Find(tables.qkax, value, model);
  else if (model.family == kOlvarin && IsBlankInfo(product, kZvtkSupport))
    text = Find(tables.olvarin, value, model);
  else if (model.family == kMorvane && IsBlankInfo(product, kZvtkSupport))
    text = Find(tables.morvane, value, model);
  return text ? text : Find(tables.general, value, model);
}
