// tlmhost demo: the driver's main job on a fresh temporary system root. For now it shows the
// emulated machine at work: the host profile, the registry, the mapping of Windows paths, and a
// printer on a TCP/IP port with its printer data, through the spooler like any client; then the
// driver package installed and the product data of a printer of a sample model.
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "Command.h"
#include "CommandModules.h"
#include "Install.h"
#include "ProductData.h"
#include "SpoolerClient.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/identity.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

namespace fs = std::filesystem;
using tlm::platform::HostProfile;
using tlm::platform::Utf16ToUtf8;

// Removes the demo's root when the demo ends, unless asked to keep it.
class DemoRoot {
 public:
  explicit DemoRoot(bool keep) : keep_(keep) {
    std::string pattern = (fs::temp_directory_path() / "tlmdemo.XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
    tlm::platform::SystemRoot::Use(path_);
  }
  ~DemoRoot() {
    std::error_code ec;
    if (!keep_) fs::remove_all(path_, ec);
  }
  DemoRoot(const DemoRoot&) = delete;
  DemoRoot& operator=(const DemoRoot&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
  bool keep_;
};

// Closes a registry key at the end of a scope.
struct KeyCloser {
  HKEY key = nullptr;
  ~KeyCloser() {
    if (key) RegCloseKey(key);
  }
};

void Check(LSTATUS status, const char* what) {
  if (status != ERROR_SUCCESS) throw std::runtime_error(std::string(what) + " failed with error " + std::to_string(status));
}

std::string TypeName(DWORD type) {
  switch (type) {
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case REG_DWORD: return "REG_DWORD";
    case REG_QWORD: return "REG_QWORD";
    case REG_BINARY: return "REG_BINARY";
    default: return "REG_NONE";
  }
}

void ShowProfile(std::ostream& out) {
  out << "Host profile: Windows " << HostProfile::Get("system", "major_version") << "."
      << HostProfile::Get("system", "minor_version") << " build " << HostProfile::Get("system", "build_number") << " ("
      << HostProfile::Get("system", "product_type") << ", " << HostProfile::Get("system", "architecture") << "), "
      << HostProfile::Get("locale", "language") << ", ANSI code page " << HostProfile::Get("locale", "ansi_code_page")
      << ", paper " << HostProfile::Get("locale", "paper") << "\n";
}

void ShowRegistry(std::ostream& out) {
  const std::u16string keyName = u"SOFTWARE\\Talmo\\Demo";
  KeyCloser key;
  DWORD disposition = 0;
  Check(RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key.key,
                        &disposition),
        "RegCreateKeyExW");
  out << "Registry: HKEY_LOCAL_MACHINE\\" << Utf16ToUtf8(keyName)
      << (disposition == REG_CREATED_NEW_KEY ? " created\n" : " opened\n");

  const std::u16string model = u"Talmo Demo Printer";
  DWORD speed = 60;
  const char16_t trays[] = u"Tray 1\0Tray 2\0";
  Check(RegSetValueExW(key.key, u"Model", 0, REG_SZ, reinterpret_cast<const BYTE*>(model.c_str()),
                       static_cast<DWORD>((model.size() + 1) * sizeof(char16_t))),
        "RegSetValueExW");
  Check(RegSetValueExW(key.key, u"Speed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&speed), sizeof speed),
        "RegSetValueExW");
  Check(RegSetValueExW(key.key, u"Trays", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(trays), sizeof trays),
        "RegSetValueExW");

  for (DWORD index = 0;; ++index) {
    char16_t name[256];
    DWORD nameLength = 256, type = 0, size = 0;
    LSTATUS status = RegEnumValueW(key.key, index, name, &nameLength, nullptr, &type, nullptr, &size);
    if (status == ERROR_NO_MORE_ITEMS) break;
    Check(status, "RegEnumValueW");
    out << "  " << Utf16ToUtf8(std::u16string_view(name, nameLength)) << "  " << TypeName(type) << "  " << size
        << " bytes\n";
  }

  // Names are found without case, as on Windows.
  KeyCloser again;
  Check(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\TALMO\\demo", 0, KEY_READ, &again.key), "RegOpenKeyExW");
  char16_t text[64] = {};
  DWORD size = sizeof text, type = 0;
  Check(RegQueryValueExW(again.key, u"MODEL", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
        "RegQueryValueExW");
  out << "  read back through HKLM\\software\\TALMO\\demo, value MODEL: " << Utf16ToUtf8(text) << "\n";
  out << "  HKEY_CURRENT_USER is HKEY_USERS\\" << Utf16ToUtf8(tlm::platform::CurrentUserSid()) << "\n";
}

void ShowFiles(std::ostream& out) {
  char16_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  std::u16string file = std::u16string(windows) + u"\\Temp\\demo.txt";
  out << "Files: " << Utf16ToUtf8(file) << " is " << tlm::platform::MapPath(file).string() << "\n";

  const std::string content = "printed by the demo\n";
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateFileW failed with error " + std::to_string(GetLastError()));
  DWORD written = 0;
  BOOL ok = WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(h);
  if (!ok) throw std::runtime_error("WriteFile failed");

  const std::u16string other = u"c:\\WINDOWS\\temp\\DEMO.TXT";
  h = CreateFileW(other.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateFileW failed with error " + std::to_string(GetLastError()));
  char buffer[64] = {};
  DWORD read = 0;
  ok = ReadFile(h, buffer, sizeof buffer - 1, &read, nullptr);
  CloseHandle(h);
  if (!ok) throw std::runtime_error("ReadFile failed");
  out << "  wrote " << written << " bytes; read " << read << " back through " << Utf16ToUtf8(other) << ": "
      << std::string(buffer, read);
}


// Runs one tlmhost command in this process, echoing it first.
void Step(std::ostream& out, std::ostream& err, int (*command)(const Args&, std::ostream&, std::ostream&),
          const char* name, const Args& args) {
  out << "$ tlmhost " << name;
  for (const auto& a : args) out << " " << (a.find(' ') != std::string::npos ? "\"" + a + "\"" : a);
  out << "\n";
  if (command(args, out, err) != 0) throw std::runtime_error(std::string("tlmhost ") + name + " failed");
}

void ShowPrinter(std::ostream& out, std::ostream& err) {
  out << "Spooler: a printer on a standard TCP/IP port\n";
  Step(out, err, RunPrinter, "printer", {"add", "Talmo Demo", "--port", "192.0.2.10"});
  Step(out, err, RunPrinter, "printer", {"data", "set", "Talmo Demo", "xProdUID", "QKAV"});
  Step(out, err, RunPrinter, "printer", {"data", "set", "Talmo Demo", "xModelVersion", "3"});
  Step(out, err, RunPort, "port", {"list"});
  Step(out, err, RunPrinter, "printer", {"list"});
  Step(out, err, RunPrinter, "printer", {"data", "list", "Talmo Demo"});
}

// The family of a controller-family value.
const char* FamilyName(int family) {
  switch (family) {
    case 8430: return "Pendra";
    case 8431: return "Cavrel";
    case 8432: return "Morvane";
    case 8433: return "Olvarin";
    case 8434: return "Sorvik";
    default: return "none";
  }
}

// Installs the driver package, adds a printer of a sample model (which unpacks its product data
// as the printer-initialise event does) and asks its product data, as the driver does.
void ShowProductData(std::ostream& out, std::ostream& err) {
  out << "Product data: the driver package installed, a printer of a sample model\n";
  Step(out, err, RunInstall, "install", {});
  Step(out, err, RunPrinter, "printer", {"add", "Talmo Model 31", "--model", "Talmo Model 31"});
  Step(out, err, RunPrinter, "printer", {"data", "get", "Talmo Model 31", "xUPDCurrentModel"});
  std::optional<PrinterHandle> printer;
  try {
    printer.emplace(u"Talmo Model 31", PRINTER_ACCESS_USE);
  } catch (const SpoolerFailure& failure) {
    throw std::runtime_error(failure.message);
  }
  ProductData product(printer->Get(), CXString(), ProductData::MODEL_TYPE_PRINTER_MODEL_ID, CXString());
  if (!product.IsValidated()) throw std::runtime_error("the printer's model is not in its product data");
  CXString marginsPath;
  product.GetPath(ProductData::INFO_MARG, marginsPath);
  out << "  model " << Utf16ToUtf8(static_cast<LPCWSTR>(product.GetModelName())) << ", product "
      << Utf16ToUtf8(static_cast<LPCWSTR>(product.GetPrinterProductUniqueId())) << ", data unpacked: "
      << (product.HasProductCabBeenExtracted() ? "yes" : "no") << "\n";
  out << "  controller family " << product.GetControllerFamily() << " (" << FamilyName(product.GetControllerFamily())
      << "), company " << product.GetCompanyName() << ", languages 0x" << std::hex << product.GetSupportedPDLS()
      << std::dec << ", rated speed " << product.GetRatedSpeed() << " ppm, platform version "
      << product.GetPlatformVersion() << "\n";
  out << "  colour change on documents " << (product.AllowColorChangeOnDoc() ? "allowed" : "not allowed")
      << ", monochrome DEVMODE " << (product.AllowMonochromeDevmode() ? "allowed" : "not allowed")
      << ", media types in trays " << (product.IsMediaTypeInTraysAllowed() ? "allowed" : "not allowed") << "\n";
  ByteBuffer margins;
  out << "  margins file " << Utf16ToUtf8(static_cast<LPCWSTR>(marginsPath)) << ": "
      << (product.LoadFile(ProductData::INFO_MARG, margins) ? std::to_string(margins.size()) + " bytes" : "missing")
      << "\n";
}

// Runs one tlmhost command in this process and shows the head of what it writes and how many
// lines it wrote in all.
void StepHead(std::ostream& out, std::ostream& err, int (*command)(const Args&, std::ostream&, std::ostream&),
              const char* name, const Args& args, int lines) {
  out << "$ tlmhost " << name;
  for (const auto& a : args) out << " " << (a.find(' ') != std::string::npos ? "\"" + a + "\"" : a);
  out << " | head -" << lines << "\n";
  std::ostringstream text;
  if (command(args, text, err) != 0) throw std::runtime_error(std::string("tlmhost ") + name + " failed");
  std::istringstream in(text.str());
  int count = 0;
  for (std::string line; std::getline(in, line); ++count) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a job ticket's lines end in CR LF
    if (count < lines) out << line << "\n";
  }
  out << "  (" << count << " lines in all)\n";
}

// The data model's dictionaries as this build makes them from its tables, the product strings
// of the sample printer's model, and that printer's data model built over its product data:
// its current settings (the factory defaults), their job ticket and its capabilities, and a user
// change that the model's constraints carry further.
void ShowDataModel(std::ostream& out, std::ostream& err) {
  out << "Data model: the generated dictionaries and the product strings of a sample model\n";
  for (const char* which : {"features", "values", "capabilities"})
    StepHead(out, err, RunDictInModule, "dict", {which}, 3);
  StepHead(out, err, RunDictStringsInModule, "dict strings", {"Talmo Model 31"}, 4);
  out << "Data model of the sample printer: its current settings and its capabilities\n";
  StepHead(out, err, RunModelSettingsInModule, "model settings", {"Talmo Model 31"}, 5);
  StepHead(out, err, RunModelSettingsInModule, "model settings", {"Talmo Model 31", "--capabilities"}, 3);
  StepHead(out, err, RunModelJotfInModule, "model jotf", {"Talmo Model 31"}, 6);
  out << "A user change: a booklet is printed on both sides, turned on the short edge, so the sides follow\n";
  StepHead(out, err, RunModelSetInModule, "model set", {"Talmo Model 31", "tlmd-booklet=true"}, 2);
}

}  // namespace

int RunDemo(const Args& args, std::ostream& out, std::ostream& err) {
  bool keep = false;
  for (const auto& a : args) {
    if (a == "--keep") {
      keep = true;
    } else {
      err << "usage: tlmhost demo [--keep]\n";
      return 2;
    }
  }
  DemoRoot root(keep);
  out << "tlmhost demo: a fresh system root at " << root.Path().string() << "\n";
  ShowProfile(out);
  ShowRegistry(out);
  ShowFiles(out);
  ShowPrinter(out, err);
  ShowProductData(out, err);
  ShowDataModel(out, err);
  out << (keep ? "Kept " : "Removed ") << root.Path().string() << (keep ? "\n" : " (--keep keeps it)\n");
  return 0;
}

}  // namespace tlm::host
