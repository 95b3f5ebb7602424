// DataObscurer: a reversible scrambling of characters by their position, without any key.
#pragma once

#include "CXString.h"
#include "tlmwin/types.h"

/// Hides text from casual reading; protects nothing. Each operation is its own inverse.
class DataObscurer {
 public:
  virtual ~DataObscurer();

  /// Swaps the nibbles and XORs a mask made from the key's low four bits; 0 and the double quote,
  /// and characters that would become one of them, stay as they are.
  static char ObscureUnobscureChar(char character, unsigned int key);
  /// The same within each byte of a 16-bit character, the mask over all four nibbles.
  static WCHAR ObscureUnobscureWchar(WCHAR character, unsigned int key);
  /// Each character scrambled with a key derived from its position.
  static CXString ObscureUnobscureCXString(CXString const& text);
};
