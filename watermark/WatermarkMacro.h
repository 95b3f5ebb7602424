// The watermark macro: one block of three parts (invocation, removal, definition) that the
// rendering side sends to the device, built from a rendered watermark file per language.
#pragma once

#include <string>

#include "tlmwin/windows.h"

class ProductData;

/// The block's header; the parts' bytes follow it. Offsets count from the block's start.
struct PDLMACRO {
  DWORD cbSize;
  DWORD dwFlags;
  DWORD invocationOffset, invocationLength;
  DWORD removalOffset, removalLength;
  DWORD definitionOffset, definitionLength;
};

/// A new block from the three parts; `removalAtEnd` places an empty removal part at the end of
/// the invocation (else at 0). The parts are stored invocation, removal, definition.
PDLMACRO* MakeWatermarkMacro(DWORD flags, std::string const& invocation, std::string const& removal,
                             std::string const& definition, bool removalAtEnd = false);

/// The macro of a rendered watermark file for the language: PostScript 0x200, PCL 0x80, PCL XL
/// 0x40. Null for an empty or unreadable file or another language. The file is deleted.
PDLMACRO* BuildWatermarkMacro(LPCWSTR fileName, LPCWSTR watermarkPath, DWORD languageFlags, int id,
                              DWORD watermarkFlags, ProductData* productData);

/// Frees a macro; answers null.
PDLMACRO* Gen5xGenerateWmPDLCleanup(PDLMACRO* macro);

/// The three parts of a macro as bytes (empty for a null macro or one whose parts do not fit).
struct WatermarkMacroParts {
  std::string invocation, removal, definition;
};
WatermarkMacroParts WatermarkMacroPartsOf(PDLMACRO const* macro);
