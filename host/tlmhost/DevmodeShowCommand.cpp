// tlmhost devmode show: the DEVMODE a printer's driver gives through DocumentPropertiesW (its
// default, the printer's global or the user's DEVMODE merged, or a DEVMODE file merged), shown
// as its public fields, the base driver's part and the plug-in's part, and written whole to a
// file on request.
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "AttributeBytes.h"
#include "BaseDriverKind.h"
#include "DevmodeBytes.h"
#include "PersistentAttributes.h"
#include "PrivatePart.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "TsvCell.h"
#include "UserFile.h"
#include "XDevmode.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "devmode show PRINTER [--default | --global | --user] [--in FILE] [--out FILE]";

enum class Source { Default, Global, User };

struct Request {
  std::string printer;
  Source source = Source::Default;
  std::string in, out;
};

Request Parse(const Args& args) {
  Request request;
  Args rest;
  int sources = 0;
  for (const std::string& arg : args) {
    if (arg == "--default" || arg == "--global" || arg == "--user") {
      ++sources;
      request.source = arg == "--global" ? Source::Global : arg == "--user" ? Source::User : Source::Default;
    } else {
      rest.push_back(arg);
    }
  }
  if (sources > 1) throw SpoolerUsage{kUsage, "--default, --global and --user exclude each other"};
  Options options(rest, 0, {"--in", "--out"}, kUsage);
  if (options.positional.size() != 1 || options.positional[0].empty()) throw SpoolerUsage{kUsage};
  request.printer = options.positional[0];
  request.in = options.Value("--in");
  request.out = options.Value("--out");
  if (options.Has("--in") && request.in.empty()) throw SpoolerUsage{kUsage, "--in needs a file"};
  if (options.Has("--out") && request.out.empty()) throw SpoolerUsage{kUsage, "--out needs a file"};
  if (options.Has("--in") && request.source != Source::Default)
    throw SpoolerUsage{kUsage, "--in merges a file over the default; it excludes --global and --user"};
  return request;
}

// The printer's stored DEVMODE of level 8 (global) or 9 (the user's); empty when none is stored.
std::vector<BYTE> StoredDevmode(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  GetPrinterW(printer, level, nullptr, 0, &needed);
  if (needed == 0) FailWithLastError("cannot read the printer's DEVMODE");
  std::vector<BYTE> info(needed);
  if (!GetPrinterW(printer, level, info.data(), needed, &needed)) FailWithLastError("cannot read the printer's DEVMODE");
  DEVMODEW const* devmode = reinterpret_cast<PRINTER_INFO_8W const*>(info.data())->pDevMode;
  if (!devmode) return {};
  auto const* bytes = reinterpret_cast<BYTE const*>(devmode);
  return std::vector<BYTE>(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
}

std::string Name(WCHAR const* text, std::size_t capacity) {
  std::size_t length = 0;
  while (length < capacity && text[length]) ++length;
  return ShownText(tlm::platform::Utf16ToUtf8(std::u16string_view(text, length)));
}

std::string Hex(DWORD value, int digits) {
  std::ostringstream text;
  text << "0x" << std::uppercase << std::hex << std::setw(digits) << std::setfill('0') << value;
  return text.str();
}

void ShowPublic(DEVMODEW const& dm, std::ostream& out) {
  auto line = [&out](const char* field, const std::string& value) { out << "public\t" << field << '\t' << value << '\n'; };
  line("dmDeviceName", Name(dm.dmDeviceName, CCHDEVICENAME));
  line("dmSpecVersion", Hex(dm.dmSpecVersion, 4));
  line("dmDriverVersion", Hex(dm.dmDriverVersion, 4));
  line("dmSize", std::to_string(dm.dmSize));
  line("dmDriverExtra", std::to_string(dm.dmDriverExtra));
  line("dmFields", Hex(dm.dmFields, 8));
  struct Short {
    const char* name;
    short value;
  };
  for (Short field : {Short{"dmOrientation", dm.dmOrientation}, {"dmPaperSize", dm.dmPaperSize},
                      {"dmPaperLength", dm.dmPaperLength}, {"dmPaperWidth", dm.dmPaperWidth}, {"dmScale", dm.dmScale},
                      {"dmCopies", dm.dmCopies}, {"dmDefaultSource", dm.dmDefaultSource},
                      {"dmPrintQuality", dm.dmPrintQuality}, {"dmColor", dm.dmColor}, {"dmDuplex", dm.dmDuplex},
                      {"dmYResolution", dm.dmYResolution}, {"dmTTOption", dm.dmTTOption}, {"dmCollate", dm.dmCollate}})
    line(field.name, std::to_string(field.value));
  if (dm.dmSize >= offsetof(DEVMODEW, dmFormName) + sizeof dm.dmFormName) line("dmFormName", Name(dm.dmFormName, CCHFORMNAME));
  struct Long {
    const char* name;
    std::size_t offset;
    DWORD value;
  };
  for (Long field : {Long{"dmNup", offsetof(DEVMODEW, dmNup), dm.dmNup},
                     {"dmDisplayFrequency", offsetof(DEVMODEW, dmDisplayFrequency), dm.dmDisplayFrequency},
                     {"dmICMMethod", offsetof(DEVMODEW, dmICMMethod), dm.dmICMMethod},
                     {"dmICMIntent", offsetof(DEVMODEW, dmICMIntent), dm.dmICMIntent},
                     {"dmMediaType", offsetof(DEVMODEW, dmMediaType), dm.dmMediaType},
                     {"dmDitherType", offsetof(DEVMODEW, dmDitherType), dm.dmDitherType}})
    if (dm.dmSize >= field.offset + sizeof(DWORD)) line(field.name, std::to_string(field.value));
}

void ShowBaseDriverPart(std::vector<BYTE> const& bytes, std::ostream& out) {
  auto const* dm = reinterpret_cast<DEVMODEW const*>(bytes.data());
  for (BaseDriverKind const* kind : {&BaseDriverKind::Pcl(), &BaseDriverKind::PostScript()}) {
    BYTE const* part = FindPrivatePart(*kind, dm, bytes.size());
    if (!part) continue;
    auto line = [&out](const char* field, const std::string& value) { out << "driver\t" << field << '\t' << value << '\n'; };
    line("module", tlm::platform::Utf16ToUtf8(kind->moduleName));
    line("size", std::to_string(kind->privateSize));
    line("version", std::to_string(ReadWord(part + BaseDriverKind::kVersionOffset)));
    line("plug-in size", std::to_string(ReadDword(part + kind->plugInSizeOffset)));
    line("plug-in offset", std::to_string(ReadWord(part + kind->plugInOffsetField)));
    for (std::size_t i = 0; i < kind->features.size(); ++i)
      out << "driver\toption\t" << kind->features[i].keyword << '\t'
          << kind->features[i].options[SelectedOption(*kind, part, i)] << '\n';
    return;
  }
  out << "driver\tnone\n";
}

void ShowAttributes(XDevmode& devmode, AttributeBytesNameSpacesId const& nameSpace, const char* name, std::ostream& out) {
  AttributeBytesIndexedList const& list = devmode.GetAttributeBytesIndexedListRef(nameSpace);
  for (auto it = list.GetIndexedListIterator(); list.IsValidIndexedListIterator(it);) {
    AttributeBytes attribute = list.GetNextAttributeBytesFromIndexedListIterator(it);
    out << "attribute\t" << name << '\t' << TsvCell(attribute.GetDumpDisplayString()) << '\n';
  }
}

void ShowPlugInPart(std::vector<BYTE>& bytes, std::ostream& out) {
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  auto const* part = static_cast<BYTE const*>(XDevmode::GetOemDevmodeFromDevmode(dm));
  if (!part) {
    out << "plugin\tnone\n";
    return;
  }
  auto line = [&out](const char* field, const std::string& value) { out << "plugin\t" << field << '\t' << value << '\n'; };
  line("offset", std::to_string(part - bytes.data() - dm->dmSize));
  line("size", std::to_string(ReadDword(part)));
  line("signature", Hex(ReadDword(part + 4), 8));
  line("version", std::to_string(ReadDword(part + 8)));
  line("property-area size", std::to_string(ReadDword(part + 12)));
  line("crc", Hex(ReadDword(part + XDevmode::kCrcOffset), 8));
  line("count", std::to_string(ReadWord(part + XDevmode::kCountOffset)));
  XDevmode devmode;
  devmode.AttachDevmode(dm);
  bool valid = devmode.LoadPropertyBag();
  line("valid", valid ? "yes" : "no");
  if (!valid) return;
  for (WORD id : devmode.GetPropertyIds()) {
    SharedPtr<ByteBuffer> value = devmode.GetPropertyBagValue(id);
    out << "plugin\tproperty\t" << id << '\t' << value->getDword() << '\t' << TsvCell(value->getAsHexBinaryString())
        << '\n';
  }
  ShowAttributes(devmode, PersistentAttributes::GetDataModelDocPropNameSpaceId(), "document", out);
  ShowAttributes(devmode, PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(), "capabilities", out);
}

}  // namespace

void ListDevmode(std::vector<BYTE>& devmode, std::ostream& out) {
  std::ostringstream text;
  text << "devmode\tsize\t" << devmode.size() << '\n';
  ShowPublic(*reinterpret_cast<DEVMODEW const*>(devmode.data()), text);
  ShowBaseDriverPart(devmode, text);
  ShowPlugInPart(devmode, text);
  out << text.str();
}

namespace {

int Show(const Args& args, std::ostream& out) {
  Request request = Parse(args);
  std::u16string name = U16(request.printer);
  PrinterHandle printer(name, PRINTER_ACCESS_USE);
  std::vector<BYTE> input;
  if (!request.in.empty()) input = ReadDevmodeFile(request.in);
  if (request.source == Source::Global) input = StoredDevmode(printer.Get(), 8);
  if (request.source == Source::User) {
    input = StoredDevmode(printer.Get(), 9);
    if (input.empty()) throw SpoolerFailure{"printer '" + request.printer + "' has no DEVMODE of this user", 0};
  }
  std::vector<BYTE> devmode = DriverDevmode(printer.Get(), request.printer, input);
  if (!request.out.empty()) {
    try {
      WriteFileWhole(request.out, devmode);
    } catch (const FileError& error) {
      throw SpoolerFailure{"cannot write " + request.out + ": " + error.what(), 0};
    }
  }
  ListDevmode(devmode, out);
  return 0;
}

}  // namespace

int RunDevmodeShow(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("devmode show", err, [&]() -> int { return Show(args, out); });
}

}  // namespace tlm::host
