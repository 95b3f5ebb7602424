// The exported drawing functions of watermarks: into a page-description stream, with GDI on a
// device context, and as a scaled preview in a rectangle.
#pragma once

#include "tlmwin/windows.h"

class ByteBuffer;

/// Draws watermark `id` of `path` for the printer's language into `output`; 1 when drawn. The
/// buffer holds the job's halftone matrix of `halftoneX` x `halftoneY` bytes (monochrome PCL).
int xWmDraw(HANDLE printer, HDC dc, int id, DWORD flags, FILETIME const* printTime, DEVMODEW const* devmode,
            int scale, LPCWSTR path, HANDLE output, DWORD languageFlags, ByteBuffer* buffer, BOOL screenBitmap,
            int halftoneX = 16, int halftoneY = 16);
/// Draws watermark `id` with GDI on `dc`; 1 when drawn.
int UIxWmDraw(HANDLE printer, HDC dc, int id, DWORD flags, FILETIME const* printTime, DEVMODEW const* devmode,
              int scale, LPCWSTR path, HANDLE output);
/// Draws a preview of watermark `id` scaled into `target` for a paper of `paperSize` (tenths of mm).
int xWmDrawPreview(HDC dc, HANDLE printer, RECT const* target, SIZE paperSize, RECT const* printable, int id,
                   DWORD flags, LPCWSTR path);
