// Gen5xGenerateWmPDL: a job's watermark rendered once on a device context of the printer into a
// temporary file and wrapped into one macro; and the paper size that rendering is made for.
#pragma once

#include "ByteBuffer.h"
#include "WatermarkMacro.h"
#include "tlmwin/windows.h"

class ProductData;

/// The private device capability that answers the driver's 152-byte paper records.
constexpr WORD kDriverPaperListCapability = 65525;

/// The watermark `id` of `path` as a macro for the printer's language, or null. The halftone
/// buffer holds a matrix of `halftoneX` x `halftoneY` bytes (16 x 16 when the caller names no
/// sizes); a buffer shorter than that is not used. The caller frees the macro with
/// Gen5xGenerateWmPDLCleanup.
PDLMACRO* Gen5xGenerateWmPDL(HDC dc, DEVMODEW const* devmode, LPCWSTR printerName, LPCWSTR path, int id, int scale,
                             DWORD watermarkFlags, DWORD languageFlags, ByteBuffer halftone, ProductData* productData,
                             BOOL screenBitmap, int halftoneX = 16, int halftoneY = 16);

/// The paper of the DEVMODE in tenths of a millimetre: its own width and length when both are
/// set, else the driver's paper record of its paper number or form name, else Letter or A4 by
/// the system's paper-size preference.
SIZE GetDevmodePaperSize(LPCWSTR printerName, DEVMODEW const* devmode);
