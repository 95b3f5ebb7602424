// tlmhost watermark: the user's text and bitmap watermarks as the watermark feature keeps them:
// listed, shown key by key, added, deleted, and rendered into the page-description bytes the
// printer's language takes, written whole to a file.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CBmpWaterMark.h"
#include "CTxtWaterMark.h"
#include "DevmodeBytes.h"
#include "PrintDriver.h"
#include "Printer.h"
#include "ProductData.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "TextResourceLoader.h"
#include "User.h"
#include "UserFile.h"
#include "WatermarkDraw.h"
#include "WatermarkMacroGenerator.h"
#include "WatermarkStore.h"
#include "WatermarkStoreLock.h"
#include "tlmwin/gdi.h"
#include "tlmwin/paths.h"
#include "tlmwin/ui.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] =
    "watermark list | show ID | delete ID\n"
    "watermark add-text TEXT [--density N] [--angle DEG] [--font NAME] [--size PT] [--rgb R,G,B] [--timestamp KIND]\n"
    "watermark add-bitmap FILE [--scale N] [--density N]\n"
    "watermark render PRINTER ID OUT [--devmode FILE]\n"
    "watermark macro PRINTER ID OUT [--devmode FILE] [--flags N]";

// The longest text and face name the file keeps (longer ones are cut when read back).
constexpr std::size_t kMaxText = 255;
constexpr std::size_t kMaxFace = 31;
// The longest picture path the file keeps.
constexpr std::size_t kMaxPicturePath = 4096;
// Watermark flags and language flags of the drawing entry.
constexpr DWORD kPostScriptFlag = 0x4;
constexpr DWORD kPortraitFlag = 0x800;
constexpr DWORD kLandscapeFlag = 0x1000;
constexpr DWORD kLanguagePostScript = 0x200;
constexpr DWORD kLanguagePclXl = 0x40;
constexpr DWORD kLanguagePcl = 0x80;
constexpr std::uint64_t kPdlGroup = 0x7C0;
// The largest output a drawing may leave in its temporary file.
constexpr std::size_t kMaxOutput = 64u << 20;

// The user's watermark file, made with its three predefined watermarks the first time it is needed.
std::u16string WatermarkFile() {
  CXString const folder = User::GetUserApplicationDirectory() + CXString(u"\\Talmo");
  CXString const path = folder + CXString(u"\\TlmWmV5.ini");
  std::u16string const file(static_cast<LPCWSTR>(path), static_cast<std::size_t>(path.GetLength()));
  std::error_code ec;
  std::filesystem::path const mapped = tlm::platform::MapPath(file);
  // Looked for and made under the store's lock, so that two first runs make one set.
  WatermarkStoreLock lock(path);
  if (!lock.Held()) throw SpoolerFailure{"cannot lock the watermark file: another program holds it", 0};
  if (!std::filesystem::exists(mapped, ec)) {
    std::filesystem::create_directories(mapped.parent_path(), ec);
    if (ec) throw SpoolerFailure{"cannot make the folder of the watermark file: " + ec.message(), 0};
    // The predefined watermarks' texts come from the maker's text library.
    if (TextResourceLoader::GetInstance() == nullptr) TextResourceLoader::InitializeEnglishFromCurrentModulePath();
    Add3PreExistingWm(file.c_str());
  }
  return file;
}

// A whole decimal number within [low, high], else a usage error naming `what`.
int Number(std::string const& text, int low, int high, std::string const& what) {
  char* end = nullptr;
  long const value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || value < low || value > high)
    throw SpoolerUsage{kUsage, what + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high)};
  return static_cast<int>(value);
}

int Id(std::string const& text) { return Number(text, 1, 65535, "ID"); }

// A watermark that the walk lists (a section of a version this code knows), else a failure.
void RequireWatermark(std::u16string const& file, int id) {
  if (xWmGetIntFromIni(u"Version", id, file.c_str()) <= 0 || xWmGetIntFromIni(u"Version", id, file.c_str()) > CWaterMark::kVersion)
    throw SpoolerFailure{"no watermark " + std::to_string(id) + "; `tlmhost watermark list` lists them", 0};
}

std::string Utf8(CXString const& text) {
  return tlm::platform::Utf16ToUtf8(std::u16string_view(static_cast<LPCWSTR>(text), static_cast<std::size_t>(text.GetLength())));
}

int List(std::ostream& out) {
  std::u16string const file = WatermarkFile();
  std::vector<WCHAR> name(256);
  int next = -2;
  xWmFindWatermark(file.c_str(), 0, name.data(), static_cast<int>(name.size()), &next);
  while (next > 0) {
    int const id = next;
    xWmFindWatermark(file.c_str(), id, name.data(), static_cast<int>(name.size()), &next);
    if (name[0] == 0) continue;  // a section of a newer version: not listed
    char const* kind = xWmGetType(file.c_str(), id) == XWMTYPE_TEXT ? "text" : "bitmap";
    out << id << "\t" << kind << "\t" << ShownText(U8(name.data())) << "\n";
    if (next <= id) break;
  }
  return 0;
}

int Show(const Args& args, std::ostream& out) {
  if (args.size() != 2) throw SpoolerUsage{kUsage};
  int const id = Id(args[1]);
  std::u16string const file = WatermarkFile();
  RequireWatermark(file, id);
  static constexpr char16_t const* kCommon[] = {u"Name",    u"Version",         u"XOffset",         u"YOffset",
                                                u"Density", u"PaperID",         u"PaperX_in10thMm", u"PaperY_in10thMm",
                                                u"Portrait"};
  static constexpr char16_t const* kText[] = {
      u"Text",          u"Red",          u"Green",       u"Blue",          u"FontHeight",         u"FontEscapement",
      u"FontWeight",    u"FontItalic",   u"FontUnderline", u"FontStrikeOut", u"FontCharSet",      u"FontFaceName",
      u"DateTimeAutoUpdate", u"TimeStampFormat"};
  static constexpr char16_t const* kBitmap[] = {u"BmpFile", u"Scale"};
  bool const text = xWmGetType(file.c_str(), id) == XWMTYPE_TEXT;
  out << "Kind\t" << (text ? "text" : "bitmap") << "\n";
  auto show = [&](char16_t const* key) {
    out << U8(key) << "\t" << ShownText(Utf8(xWmGetStrFromIni(key, id, file.c_str()))) << "\n";
  };
  for (auto key : kCommon) show(key);
  if (text)
    for (auto key : kText) show(key);
  else
    for (auto key : kBitmap) show(key);
  return 0;
}

// A text the file keeps as one value: no control may end its line and forge other keys.
CXString FileText(std::string const& text, std::size_t limit, std::string const& what) {
  if (HoldsControl(text)) throw SpoolerFailure{what + " may not hold a control or invisible format character", 0};
  std::u16string const wide = U16(text);
  if (wide.size() > limit) throw SpoolerFailure{what + " may have at most " + std::to_string(limit) + " characters", 0};
  return CXString(wide.c_str());
}

int AddText(const Args& args, std::ostream& out) {
  Options options(args, 1, {"--density", "--angle", "--font", "--size", "--rgb", "--timestamp"}, kUsage);
  if (options.positional.size() != 1) throw SpoolerUsage{kUsage};
  if (options.positional[0].empty()) throw SpoolerFailure{"a text watermark needs a text", 0};
  CXString const text = FileText(options.positional[0], kMaxText, "the text");
  // A new text watermark looks like the predefined ones unless told otherwise.
  int const density = Number(options.Value("--density", "25"), 0, 100, "--density");
  int const angle = Number(options.Value("--angle", "45"), -360, 360, "--angle");
  int const size = Number(options.Value("--size", "72"), 1, 1000, "--size");
  CXString const face = FileText(options.Value("--font", "Arial"), kMaxFace, "the font name");
  if (face.IsEmpty()) throw SpoolerFailure{"the font name may not be empty", 0};
  int rgb[3] = {0, 0, 255};
  if (options.Has("--rgb")) {
    std::string const value = options.Value("--rgb");
    std::size_t const a = value.find(','), b = a == std::string::npos ? a : value.find(',', a + 1);
    if (b == std::string::npos || value.find(',', b + 1) != std::string::npos)
      throw SpoolerUsage{kUsage, "--rgb takes three numbers, R,G,B"};
    rgb[0] = Number(value.substr(0, a), 0, 255, "--rgb");
    rgb[1] = Number(value.substr(a + 1, b - a - 1), 0, 255, "--rgb");
    rgb[2] = Number(value.substr(b + 1), 0, 255, "--rgb");
  }
  std::u16string const file = WatermarkFile();
  CTxtWaterMark mark;
  mark.SetFilePath(CXString(file.c_str()));
  mark.SetID(CWaterMark::kNewId);
  mark.SetText(text);
  mark.SetName(text);
  mark.SetDensity(density);
  mark.SetRed(static_cast<BYTE>(rgb[0]));
  mark.SetGreen(static_cast<BYTE>(rgb[1]));
  mark.SetBlue(static_cast<BYTE>(rgb[2]));
  LOGFONTW font{};
  font.lfHeight = size;
  font.lfEscapement = font.lfOrientation = angle * 10;
  std::u16string const faceText(static_cast<LPCWSTR>(face), static_cast<std::size_t>(face.GetLength()));
  faceText.copy(font.lfFaceName, kMaxFace);
  mark.SetLogFont(font);
  if (options.Has("--timestamp")) {
    mark.SetDateTimeAutoUpdate(1);
    mark.SetTimeStampFormat(Number(options.Value("--timestamp"), 0, 7, "--timestamp"));
  }
  if (!mark.Save()) throw SpoolerFailure{"cannot add the watermark: the file hands out no more ids or cannot be written", 0};
  out << "added watermark " << mark.GetID() << "\n";
  return 0;
}

// A picture as a bitmap watermark: the picture's header is read here, without decoding it, so
// that a file that is no picture or too large for the drawing is never stored.
int AddBitmap(const Args& args, std::ostream& out) {
  Options options(args, 1, {"--scale", "--density"}, kUsage);
  if (options.positional.size() != 1 || options.positional[0].empty()) throw SpoolerUsage{kUsage};
  int const scale = Number(options.Value("--scale", "100"), 1, 1000, "--scale");
  int const density = Number(options.Value("--density", "100"), 0, 100, "--density");
  std::error_code ec;
  std::filesystem::path const picture = std::filesystem::absolute(CommandLinePath(options.positional[0]), ec);
  if (ec || !std::filesystem::is_regular_file(picture, ec))
    throw SpoolerFailure{options.positional[0] + " is not a file", 0};
  std::u16string const stored = tlm::platform::UnmapPath(picture);
  CXString const path = FileText(tlm::platform::Utf16ToUtf8(stored), kMaxPicturePath, "the picture's path");
  if (!PictureFileFits(path))
    throw SpoolerFailure{options.positional[0] + " is not a whole BMP, JPEG, PNG or GIF picture within the size a watermark may have", 0};
  CXString const name = FileText(picture.filename().string(), kMaxText, "the picture's name");
  std::u16string const file = WatermarkFile();
  CBmpWaterMark mark(CWaterMark::kNewId, CXString(file.c_str()), nullptr, false);
  mark.SetImageFile(path);
  mark.SetName(name);
  mark.SetScale(scale);
  mark.SetDensity(density);
  if (!mark.Save()) throw SpoolerFailure{"cannot add the watermark: the file hands out no more ids or cannot be written", 0};
  out << "added watermark " << mark.GetID() << "\n";
  return 0;
}

int Delete(const Args& args, std::ostream& out) {
  if (args.size() != 2) throw SpoolerUsage{kUsage};
  int const id = Id(args[1]);
  std::u16string const file = WatermarkFile();
  RequireWatermark(file, id);
  xWmDelete(file.c_str(), id);
  out << "deleted watermark " << id << "\n";
  return 0;
}

// The bytes a file that a drawing wrote holds, the file removed afterwards.
class DrawingFile {
 public:
  DrawingFile() : path_(User::GetTempFileNameW()) {
    if (path_.IsEmpty()) throw SpoolerFailure{"cannot make a temporary file for the drawing", 0};
  }
  ~DrawingFile() { DeleteFileW(path_); }
  DrawingFile(DrawingFile const&) = delete;
  DrawingFile& operator=(DrawingFile const&) = delete;
  HANDLE Open() const {
    HANDLE handle = CreateFileW(path_, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) FailWithLastError("cannot open the drawing's temporary file");
    return handle;
  }
  std::vector<BYTE> Bytes() const {
    std::u16string const wide(static_cast<LPCWSTR>(path_), static_cast<std::size_t>(path_.GetLength()));
    try {
      return ReadRegularFile(tlm::platform::MapPath(wide), kMaxOutput);
    } catch (FileError const& e) {
      throw SpoolerFailure{std::string("cannot read the drawing back: ") + e.what(), 0};
    }
  }

 private:
  CXString path_;
};

int Render(const Args& args, std::ostream& out) {
  Options options(args, 1, {"--devmode"}, kUsage);
  if (options.positional.size() != 3 || options.positional[0].empty() || options.positional[2].empty())
    throw SpoolerUsage{kUsage};
  if (options.Has("--devmode") && options.Value("--devmode").empty()) throw SpoolerUsage{kUsage, "--devmode needs a file"};
  std::string const printer = options.positional[0];
  int const id = Id(options.positional[1]);
  std::filesystem::path const target = CommandLinePath(options.positional[2]);
  bool exists = false;
  try {
    WriteTarget(target, exists);  // refuse a device, FIFO or folder before drawing
  } catch (FileError const& e) {
    throw SpoolerFailure{e.what(), 0};
  }
  std::u16string const file = WatermarkFile();
  RequireWatermark(file, id);
  bool const text = xWmGetType(file.c_str(), id) == XWMTYPE_TEXT;

  PrinterHandle handle(U16(printer), PRINTER_ACCESS_USE);
  std::vector<BYTE> devmode;
  if (options.Has("--devmode")) {
    devmode = ReadDevmodeFile(options.Value("--devmode"));
  } else {
    std::vector<BYTE> none;
    devmode = DriverDevmode(handle.Get(), printer, none);
  }
  if (devmode.size() < sizeof(DEVMODEW)) devmode.resize(sizeof(DEVMODEW), 0);
  auto const* dm = reinterpret_cast<DEVMODEW const*>(devmode.data());
  int const resolution = std::max<int>(dm->dmYResolution, dm->dmPrintQuality);
  if (resolution <= 0 || resolution > 9600 || dm->dmPaperWidth <= 0 || dm->dmPaperLength <= 0)
    throw SpoolerFailure{"the DEVMODE gives no paper size or resolution to draw for", 0};

  std::uint64_t language = 0;
  try {
    language = PrintDriver().GetDriverCapability(handle.Get(), kPdlGroup);
  } catch (...) {
    language = 0;
  }
  DWORD flags = dm->dmOrientation == DMORIENT_LANDSCAPE ? kLandscapeFlag : kPortraitFlag;
  DWORD languageFlags = kLanguagePcl;
  if (language & kLanguagePostScript) {
    flags |= kPostScriptFlag;
    languageFlags = kLanguagePostScript;
  } else if (language & kLanguagePclXl) {
    languageFlags = kLanguagePclXl;
  }
  int const scale = (dm->dmFields & DM_SCALE) && dm->dmScale > 0 ? dm->dmScale : 100;

  DrawingFile drawing;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  HDC dc = tlm::platform::CreateResolutionDC(resolution, resolution);
  // The watermark object closes the output when it is done.
  int const drawn = xWmDraw(handle.Get(), dc, id, flags, &now, dm, scale, file.c_str(), drawing.Open(), languageFlags,
                            nullptr, FALSE);
  DeleteDC(dc);
  if (!drawn)
    throw SpoolerFailure{"watermark " + std::to_string(id) +
                             (text ? " could not be drawn (its font cannot be made)"
                                   : " could not be drawn (its picture cannot be read)"),
                         0};
  try {
    WriteFileWhole(target, drawing.Bytes());
  } catch (FileError const& e) {
    throw SpoolerFailure{e.what(), 0};
  }
  char const* name = languageFlags == kLanguagePostScript ? "PostScript"
                     : languageFlags == kLanguagePclXl     ? "PCL XL"
                     : text                                ? "HP-GL/2"
                                                           : "PCL raster";
  out << "rendered watermark " << id << " as " << name << "\n";
  return 0;
}

// The DEVMODE a command draws for: the file given, else the driver's for the printer.
std::vector<BYTE> CommandDevmode(Options const& options, HANDLE printer, std::string const& name) {
  std::vector<BYTE> devmode;
  if (options.Has("--devmode")) {
    devmode = ReadDevmodeFile(options.Value("--devmode"));
  } else {
    std::vector<BYTE> none;
    devmode = DriverDevmode(printer, name, none);
  }
  if (devmode.size() < sizeof(DEVMODEW)) devmode.resize(sizeof(DEVMODEW), 0);
  return devmode;
}

// The language flags of the printer's driver: PostScript, PCL XL, else PCL.
DWORD LanguageFlags(HANDLE printer) {
  std::uint64_t language = 0;
  try {
    language = PrintDriver().GetDriverCapability(printer, kPdlGroup);
  } catch (...) {
    language = 0;
  }
  if (language & kLanguagePostScript) return kLanguagePostScript;
  if (language & kLanguagePclXl) return kLanguagePclXl;
  return kLanguagePcl;
}

// A 32-bit number, decimal or with 0x hexadecimal.
DWORD FlagWord(std::string const& text) {
  char* end = nullptr;
  errno = 0;
  unsigned long long const value = std::strtoull(text.c_str(), &end, 0);
  if (text.empty() || text[0] == '-' || *end || errno || value > 0xFFFFFFFFull)
    throw SpoolerUsage{kUsage, "--flags must be a 32-bit number (decimal or 0x...)"};
  return static_cast<DWORD>(value);
}

// The printer's product data for the PCL XL stream header, matched by the printer's model so
// that its mapping (the language levels among it) is read; none when it cannot be read.
std::unique_ptr<ProductData> PrinterProductData(HANDLE printer) {
  try {
    return std::make_unique<ProductData>(printer, CXString(), ProductData::MODEL_TYPE_PRINTER_MODEL_ID, CXString());
  } catch (...) {
    return nullptr;
  }
}

// The job-start macro of a watermark as the watermark feature has it made: on a device context
// of the printer, written whole (header with the parts' offsets, then the parts) to OUT; what the
// context's rendering side was sent is listed.
int Macro(const Args& args, std::ostream& out) {
  Options options(args, 1, {"--devmode", "--flags"}, kUsage);
  if (options.positional.size() != 3 || options.positional[0].empty() || options.positional[2].empty())
    throw SpoolerUsage{kUsage};
  if (options.Has("--devmode") && options.Value("--devmode").empty()) throw SpoolerUsage{kUsage, "--devmode needs a file"};
  std::string const printer = options.positional[0];
  int const id = Id(options.positional[1]);
  std::optional<DWORD> const givenFlags =
      options.Has("--flags") ? std::optional<DWORD>(FlagWord(options.Value("--flags"))) : std::nullopt;
  std::filesystem::path const target = CommandLinePath(options.positional[2]);
  bool exists = false;
  try {
    WriteTarget(target, exists);  // refuse a device, FIFO or folder before drawing
  } catch (FileError const& e) {
    throw SpoolerFailure{e.what(), 0};
  }
  std::u16string const file = WatermarkFile();
  RequireWatermark(file, id);

  PrinterHandle handle(U16(printer), PRINTER_ACCESS_USE);
  std::vector<BYTE> const devmode = CommandDevmode(options, handle.Get(), printer);
  auto const* dm = reinterpret_cast<DEVMODEW const*>(devmode.data());
  DWORD const languageFlags = LanguageFlags(handle.Get());
  DWORD flags = dm->dmOrientation == DMORIENT_LANDSCAPE ? kLandscapeFlag : kPortraitFlag;
  if (languageFlags == kLanguagePostScript) flags |= kPostScriptFlag;
  if (givenFlags) flags = *givenFlags;
  std::unique_ptr<ProductData> const product = PrinterProductData(handle.Get());

  constexpr std::size_t kClosedKept = 16;  // the contexts the platform keeps a record of
  std::size_t const seen = tlm::platform::RecordedClosedPrinterDcs().size();
  PDLMACRO* made = Gen5xGenerateWmPDL(nullptr, dm, U16(printer).c_str(), file.c_str(), id, 100, flags, languageFlags,
                                      ByteBuffer(), product.get(), FALSE);
  std::unique_ptr<PDLMACRO, PDLMACRO* (*)(PDLMACRO*)> macro(made, Gen5xGenerateWmPDLCleanup);
  if (!macro)
    throw SpoolerFailure{"no macro could be made of watermark " + std::to_string(id) + " for '" + printer + "'", 0};
  auto const* bytes = reinterpret_cast<BYTE const*>(macro.get());
  try {
    WriteFileWhole(target, std::vector<BYTE>(bytes, bytes + macro->cbSize));
  } catch (FileError const& e) {
    throw SpoolerFailure{e.what(), 0};
  }
  char const* name = languageFlags == kLanguagePostScript ? "PostScript" : languageFlags == kLanguagePclXl ? "PCL XL" : "PCL";
  out << "macro of watermark " << id << " for " << name << ": " << macro->cbSize << " bytes, flags 0x" << std::hex
      << macro->dwFlags << std::dec << "\n";
  out << "invocation\t" << macro->invocationOffset << "\t" << macro->invocationLength << "\n";
  out << "removal\t" << macro->removalOffset << "\t" << macro->removalLength << "\n";
  out << "definition\t" << macro->definitionOffset << "\t" << macro->definitionLength << "\n";
  // The context the generator made and deleted last: its item 11 and its marker macro.
  auto const closed = tlm::platform::RecordedClosedPrinterDcs();
  if (closed.size() > seen || closed.size() == kClosedKept) {
    auto const& context = closed.back();
    auto const item = context.items.find(11);
    out << "rendering side: item 11\t";
    if (item == context.items.end() || item->second.size() != 4) out << "none";
    else out << (item->second[0] | item->second[1] << 8 | item->second[2] << 16 | item->second[3] << 24);
    out << "\n";
    for (auto const& sent : context.macros) {
      auto const* header = reinterpret_cast<PDLMACRO const*>(sent.data());
      if (sent.size() < sizeof(PDLMACRO) || header->cbSize > sent.size()) continue;
      WatermarkMacroParts const parts = WatermarkMacroPartsOf(header);
      out << "rendering side: macro\t" << ShownText(parts.invocation) << "\t" << ShownText(parts.definition) << "\n";
    }
  }
  return 0;
}

}  // namespace

int RunWatermark(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("watermark", err, [&]() -> int {
    if (args.size() == 1 && args[0] == "list") return List(out);
    if (!args.empty() && args[0] == "show") return Show(WithoutOptionsEnd(args), out);
    if (!args.empty() && args[0] == "delete") return Delete(WithoutOptionsEnd(args), out);
    if (!args.empty() && args[0] == "add-text") return AddText(args, out);
    if (!args.empty() && args[0] == "add-bitmap") return AddBitmap(args, out);
    if (!args.empty() && args[0] == "render") return Render(args, out);
    if (!args.empty() && args[0] == "macro") return Macro(args, out);
    throw SpoolerUsage{kUsage};
  });
}

}  // namespace tlm::host
