// ProductStringNumbers: which text number names a feature or a value of the data model on the
// printer model that a ProductData object describes.
#pragma once

#include "ProductStringTables.h"
#include "tlmwin/types.h"

class ProductData;

/// Chooses text numbers by the product's controller family, product id, platform version and
/// product information. Nothing is cached: every answer asks the product data afresh.
class ProductStringNumbers {
 public:
  /// Controller families as ProductData answers them.
  static constexpr int kPendra = 8430;
  static constexpr int kCavrel = 8431;
  static constexpr int kMorvane = 8432;
  static constexpr int kOlvarin = 8433;
  static constexpr int kSorvik = 8434;

  explicit ProductStringNumbers(ProductData& productData,
                                ProductStringTables const& tables = ProductStringTables::Generated());

  /// The text number of a feature enum; 0 when the feature has no product string.
  UINT ForFeature(LONG feature) const;
  /// The text number of a value enum; 0 when the value has no product string.
  UINT ForValue(LONG value) const;

 private:
  ProductData* m_pProductData;  // not owned
  ProductStringTables const* m_pTables;
};
