// The watermark macro built from a rendered file: PostScript procedures (text, fax text, bitmap),
// PCL macro select/call/delete around the file, and a PCL XL user stream executed on each page.
#include "WatermarkMacro.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "PCLXLEmitter.h"
#include "ProductData.h"
#include "WatermarkStore.h"

namespace {

// Wraps a rendered watermark file in the commands that define, call and remove it on a printer.
// BuildWatermarkMacro reads the file, deletes it and picks the form by testing the language bits
// in the order PostScript, PCL, PCL XL. MakeWatermarkMacro packs the three byte strings into one
// heap block behind a header of offsets and lengths. WatermarkMacroPartsOf copies them out again,
// and Gen5xGenerateWmPDLCleanup frees the block.
constexpr DWORD kPostScript = 0x200, kPcl = 0x80, kPclXl = 0x40, kXlRop = 0x2;
// Tested against the watermark flags, not the language flags that the constants above belong to.
constexpr DWORD kFax = 0x4000;
// The largest watermark file a macro takes in (its sizes are 32-bit).
constexpr long long kMaxFile = 256LL * 1024 * 1024;
// The stream header's comment; the years it names.
constexpr char kStreamComment[] = "Talmo watermark %s";

// The format passes through snprintf, so a literal percent sign must be doubled: "%%%%" comes out
// as "%%". The id is the only argument, so a format may hold at most one %d.
std::string Printf(char const* format, int id) {
  char text[1024];  // the fixed texts fit in 1024 bytes
  std::snprintf(text, sizeof text, format, id);
  return text;
}

// The N-up page hooks draw the watermark of this macro id before each physical page. The comment
// ends its own line, so that the hooks after it are read as code.
std::string NupHeader(int id) {
  // The hooks are installed only where nupshowpage is already defined, and they keep the old
  // procedures under names ending in _xorig to call them after the watermark. The second part ends
  // inside an open procedure body, which the caller must close after the file's bytes.
  return Printf(
      "\n%%%%Talmo Nup Watermark (Gen5)\n/TlmNupWmLHProc {gsave DoWatermark_%d grestore } bind def /nupshowpage where { "
      "begin /realshowpage_xorig /realshowpage load def /realshowpage {TlmNupWmLHProc realshowpage_xorig } bind def "
      "/LH {TlmNupWmLHProc showpage } bind def /nupshowpage_xorig /nupshowpage load def /nupshowpage { TlmNupWmLHProc "
      "nupshowpage_xorig} bind def end }if \n",
      id) +
         Printf("%%%%Talmo Text Watermark (Gen5)\ncurrentglobal true setglobal globaldict\n/XWMStateFlag where {pop "
                "globaldict/XWMStateFlag undef}if\nglobaldict/XWMNupFlag /nupv where {pop true}{false}ifelse put "
                "XWMNupFlag{globaldict/XWMStateFlag true put}if\n/DoWatermark_%d 30 dict begin {\n",
                id);
}

// The whole file; false when it cannot be read or is too large.
bool ReadWhole(LPCWSTR fileName, std::string& out) {
  // Sharing for writing lets the open succeed even while another handle that can write the file is
  // still open.
  HANDLE file = CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
      ok = false;
      break;
    }
    // A successful read of zero bytes is the end of the file.
    if (got == 0) break;
    // Checked before appending, so the text never grows past the limit. On failure it may hold
    // part of the file, and the caller must discard it.
    if (static_cast<long long>(out.size()) + got > kMaxFile) {
      ok = false;
      break;
    }
    out.append(chunk, got);
  }
  CloseHandle(file);
  return ok;
}

std::string Narrow(CXString const& text) {
  std::string out;
  // Characters outside ASCII become '?', and a null pointer gives an empty text.
  for (LPCWSTR p = static_cast<LPCWSTR>(text); p && *p; ++p) out += static_cast<char>(*p < 0x80 ? *p : '?');
  return out;
}

CXString Wide(std::string const& text) {
  std::u16string wide(text.begin(), text.end());
  return CXString(wide.c_str());
}

std::string Bytes(ByteBuffer const& buffer) { return std::string(buffer.begin(), buffer.end()); }

PDLMACRO* PclXlMacro(std::string const& file, int id, DWORD languageFlags, ProductData* productData) {
  CXString high, low;
  // Without product data both levels stay empty and the header begins ") HP-PCL XL;;;Comment ".
  if (productData) {
    productData->GetInfo(ProductData::INFO_PCL6_LANG_LEVEL_HIGH, high);
    productData->GetInfo(ProductData::INFO_PCL6_LANG_LEVEL_LOW, low);
  }
  char comment[256];
  std::snprintf(comment, sizeof comment, kStreamComment, "2000-2010");
  std::string header = ") HP-PCL XL;" + Narrow(high) + ";" + Narrow(low) + ";Comment " + comment + "\n";
  // The definition and the invocation must use this same name, or the page would execute a stream
  // that was never defined.
  CXString const stream = Wide(Printf("TlMUserStream %d", id));
  PCLXLEmitter emitter;
  ByteBuffer invocation;
  // The graphics state is pushed and popped around the stream so that the origin and raster
  // operation set here do not carry over to the rest of the page.
  emitter.xl_pushgs(invocation);
  emitter.xl_setpageorigin(static_cast<SHORT>(0), static_cast<SHORT>(0), invocation);
  if (languageFlags & kXlRop) emitter.xl_setrop(204, invocation);
  emitter.xl_execstream(stream, invocation);
  emitter.xl_popgs(invocation);
  emitter.xl_setcliptopage(invocation);
  ByteBuffer definition;
  // Counts the stream header as well as the file, because both follow the embedded data header as
  // its payload. The limit in ReadWhole keeps the sum within 32 bits.
  DWORD const length = static_cast<DWORD>(header.size() + file.size());
  emitter.xl_beginstream(stream, definition);
  emitter.xl_readstream(length, definition);
  emitter.xl_embeddeddata_hdr(length, definition);
  std::string body = Bytes(definition) + header + file;
  ByteBuffer end;
  emitter.xl_endstream(end);
  body += Bytes(end);
  return MakeWatermarkMacro(0, Bytes(invocation), {}, body, true);
}

}  // namespace

// Lays out the header, invocation, removal and definition back to back. With a header of S bytes,
// an invocation of 10 and no removal, the definition starts at S + 10, and the removal offset is
// 0, or S + 10 when removalAtEnd is set. Returns null when the block is too large or memory runs
// out; otherwise the caller owns it.
PDLMACRO* MakeWatermarkMacro(DWORD flags, std::string const& invocation, std::string const& removal,
                             std::string const& definition, bool removalAtEnd) {
  std::size_t const total = sizeof(PDLMACRO) + invocation.size() + removal.size() + definition.size();
  if (total > 0xFFFFFFFFu) return nullptr;
  auto* block = static_cast<unsigned char*>(::operator new(total, std::nothrow));
  if (!block) return nullptr;
  // Filled in as a local while the parts are placed and copied to the front of the block last,
  // once its offsets are known.
  PDLMACRO header{};
  header.cbSize = static_cast<DWORD>(total);
  header.dwFlags = flags;
  DWORD at = sizeof(PDLMACRO);
  auto place = [&](std::string const& part, DWORD& offset, DWORD& length, bool atEndWhenEmpty) {
    offset = part.empty() && !atEndWhenEmpty ? 0 : at;
    length = static_cast<DWORD>(part.size());
    std::memcpy(block + at, part.data(), part.size());
    at += length;
  };
  place(invocation, header.invocationOffset, header.invocationLength, true);
  place(removal, header.removalOffset, header.removalLength, removalAtEnd);
  place(definition, header.definitionOffset, header.definitionLength, true);
  std::memcpy(block, &header, sizeof header);
  return reinterpret_cast<PDLMACRO*>(block);
}

// Returns null so that a caller can free and clear its pointer in one assignment; a null macro is
// accepted.
PDLMACRO* Gen5xGenerateWmPDLCleanup(PDLMACRO* macro) {
  ::operator delete(macro);
  return nullptr;
}

WatermarkMacroParts WatermarkMacroPartsOf(PDLMACRO const* macro) {
  WatermarkMacroParts parts;
  if (!macro) return parts;
  auto const* bytes = reinterpret_cast<char const*>(macro);
  auto part = [&](DWORD offset, DWORD length) {
    // Subtracting avoids a sum that could wrap: with cbSize 100, offset 90 and length 0xFFFFFFF0,
    // offset + length would wrap to 74 and pass, while here the length exceeds the 10 bytes left.
    if (length == 0 || offset > macro->cbSize || length > macro->cbSize - offset) return std::string();
    return std::string(bytes + offset, length);
  };
  parts.invocation = part(macro->invocationOffset, macro->invocationLength);
  parts.removal = part(macro->removalOffset, macro->removalLength);
  parts.definition = part(macro->definitionOffset, macro->definitionLength);
  return parts;
}

PDLMACRO* BuildWatermarkMacro(LPCWSTR fileName, LPCWSTR watermarkPath, DWORD languageFlags, int id,
                              DWORD watermarkFlags, ProductData* productData) {
  if (!fileName) return nullptr;
  std::string file;
  bool const read = ReadWhole(fileName, file);
  // Deleted before the result is looked at, so the file goes whether or not a macro comes of it.
  DeleteFileW(fileName);
  if (!read || file.empty()) return nullptr;
  // The macro id names the procedure, macro or stream on the printer, while `id` only selects the
  // section whose type is looked up.
  int macroId = watermarkPath ? xWmGetMacroId(watermarkPath) : 0;
  if (macroId <= 0) macroId = 23456;
  if (languageFlags & kPostScript) {
    // Without a watermark path the type cannot be looked up, and PostScript takes the bitmap form.
    bool const text = watermarkPath && xWmGetType(watermarkPath, id) == XWMTYPE_TEXT;
    if (text && (watermarkFlags & kFax))
      return MakeWatermarkMacro(0, Printf("DoLanFaxWatermark_%d\n", macroId), {},
                                Printf("\n%%%%Talmo Text Watermark (Gen5)\n/DoLanFaxWatermark_%d 30 dict\nbegin {\n",
                                       macroId) +
                                    file + "} end def\n");
    // The tail closes what NupHeader left open: "put" stores the procedure in globaldict, and
    // "setglobal" takes back the allocation mode that "currentglobal" left on the stack.
    if (text)
      return MakeWatermarkMacro(0, Printf("DoWatermark_%d\n", macroId), {},
                                NupHeader(macroId) + file + "} end put setglobal\n");
    // The file itself is the invocation here and the definition is only a comment, so the image
    // data is sent with each call.
    return MakeWatermarkMacro(0, "\n%%TLM Bitmap Watermark (Gen5)\n" + file, {},
                              "\n%%TLM Bitmap Watermark Initialization (Gen5)\n");
  }
  if (languageFlags & kPcl) {
    std::string const esc = "\x1b";
    // Each part selects the macro id first, since the command after it acts on the selected macro:
    // 3X calls it, 8X deletes it, and 0X and 1X start and end its definition. For id 7 the call is
    // ESC&f7Y ESC&f3X without the space.
    return MakeWatermarkMacro(0, esc + Printf("&f%dY", macroId) + esc + "&f3X", esc + Printf("&f%dY", macroId) + esc + "&f8X",
                              esc + Printf("&f%dY", macroId) + esc + "&f0X" + esc + "*p0x0Y" + file + esc + "&f1X");
  }
  if (languageFlags & kPclXl) return PclXlMacro(file, macroId, languageFlags, productData);
  // No known language bit was set; the file has been deleted all the same.
  return nullptr;
}
