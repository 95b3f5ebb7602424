// ProductStringLoader: the display texts of the data model's features and values that depend on
// the printer model, loaded by number from the calling thread's text library.
#pragma once

#include <map>

#include "CXString.h"
#include "tlmwin/types.h"

class ProductData;

/// Texts for feature and value enums (plain numbers of the data model's enumerations) on the
/// printer that a ProductData object describes; a caller's own text for a value wins over every
/// rule. Used on the thread that owns it; its texts come from that thread's text library. The
/// getters are virtual so that a caller can stand in its own texts.
class ProductStringLoader {
 public:
  /// `productData` is not owned and must outlive the loader.
  explicit ProductStringLoader(ProductData& productData);
  ProductStringLoader(ProductStringLoader const&) = default;
  ProductStringLoader& operator=(ProductStringLoader const&) = default;
  virtual ~ProductStringLoader() = default;

  /// The text of number `id` from the calling thread's text library; empty when it has none.
  virtual CXString LoadStringW(UINT id) const;
  /// The display text of a feature on this printer; empty for a feature without one.
  virtual CXString GetStringForFeature(LONG feature) const;
  /// The display text of a value on this printer; empty for a value without one.
  virtual CXString GetStringForValue(LONG value) const;
  /// Records a caller's text for a value; a value that has one already keeps its first text.
  void SetStringForValue(LONG value, CXString const& text);

 private:
  ProductData* m_pProductData;  // not owned
  std::map<LONG, CXString> m_oValueStrings;
};
