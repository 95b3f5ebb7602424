// ProductStringLoader: callers' texts of values first, then the text that ProductStringNumbers
// chooses for the printer, loaded from the thread's text library.
#include "ProductStringLoader.h"

#include "ProductStringNumbers.h"
#include "TextResourceLoader.h"

ProductStringLoader::ProductStringLoader(ProductData& productData) : m_pProductData(&productData) {}

CXString ProductStringLoader::LoadStringW(UINT id) const { return TextResourceLoader::LoadStringW(id); }

CXString ProductStringLoader::GetStringForFeature(LONG feature) const {
  UINT id = ProductStringNumbers(*m_pProductData).ForFeature(feature);
  return id ? LoadStringW(id) : CXString();
}

CXString ProductStringLoader::GetStringForValue(LONG value) const {
  auto own = m_oValueStrings.find(value);
  if (own != m_oValueStrings.end()) return own->second;
  UINT id = ProductStringNumbers(*m_pProductData).ForValue(value);
  return id ? LoadStringW(id) : CXString();
}

void ProductStringLoader::SetStringForValue(LONG value, CXString const& text) { m_oValueStrings.emplace(value, text); }
