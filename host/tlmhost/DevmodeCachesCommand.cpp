// tlmhost devmode caches: this user's two DEVMODE cache levels of a printer listed from the
// registry (entry, slot, hash, hits, time), or cleared as the driver clears them.
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "Devmode1stLevelCache.h"
#include "DevmodeMergeCache.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "tlmwin/registry.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "devmode caches PRINTER [--clear]";

// An open key of the current user's, closed with the object.
class UserKey {
 public:
  explicit UserKey(CXString const& path) { ::RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key_); }
  ~UserKey() {
    if (key_) ::RegCloseKey(key_);
  }
  UserKey(UserKey const&) = delete;
  UserKey& operator=(UserKey const&) = delete;
  bool IsOpen() const { return key_ != nullptr; }

  std::vector<CXString> Subkeys() const {
    std::vector<CXString> names;
    WCHAR name[256];
    for (DWORD i = 0; key_; ++i) {
      DWORD length = 256;
      if (::RegEnumKeyExW(key_, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name);
    }
    return names;
  }
  /// A REG_DWORD of a subkey, 0 when missing.
  DWORD Number(CXString const& subkey, LPCWSTR value) const {
    DWORD number = 0, size = sizeof number;
    if (::RegGetValueW(key_, subkey, value, RRF_RT_REG_DWORD, nullptr, &number, &size) != ERROR_SUCCESS) return 0;
    return number;
  }
  /// A REG_SZ of a subkey, empty when missing.
  CXString Text(CXString const& subkey, LPCWSTR value) const {
    WCHAR text[128] = {};
    DWORD size = sizeof text;
    if (::RegGetValueW(key_, subkey, value, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) return CXString();
    text[127] = 0;
    return CXString(text);
  }

 private:
  HKEY key_ = nullptr;
};

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// The first level: DM_<hash> entries with their hits and the time of the last hit.
void ListFirstLevel(Devmode1stLevelCache const& cache, std::ostream& out) {
  UserKey const level(cache.GetFirstLevelPath());
  for (CXString const& entry : level.Subkeys()) {
    std::string const name = U8(entry);
    std::string const hash = name.rfind("DM_", 0) == 0 ? name.substr(3) : std::string("-");
    out << "1\t" << ShownText(name) << "\t-\t" << ShownText(hash) << '\t' << level.Number(entry, u"Hits") << '\t'
        << level.Number(entry, u"Last") << '\n';
  }
}

// The second level: <before>-<after> entries with the slot and record hash of their index line,
// the hits and the time of the last use.
void ListSecondLevel(CXString const& path, std::ostream& out) {
  UserKey const level(path);
  for (CXString const& entry : level.Subkeys()) {
    std::uint32_t slot = 0, hash = 0, time = 0;
    bool const indexed = DevmodeMergeCache::ParseIndexLine(level.Text(entry, entry), slot, hash, time);
    bool const inFile = indexed && slot < DevmodeMergeCache::kSlotCount;
    out << "2\t" << ShownText(U8(entry)) << '\t' << (inFile ? std::to_string(slot) : std::string("-")) << '\t'
        << (inFile ? Hex(hash) : std::string("-")) << '\t' << level.Number(entry, u"Hits") << '\t'
        << ShownText(U8(level.Text(entry, u"Last"))) << '\n';
  }
}

}  // namespace

int RunDevmodeCaches(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("devmode caches", err, [&]() -> int {
    bool clear = false;
    Args rest;
    for (std::string const& arg : args) {
      if (arg == "--clear" && !clear)
        clear = true;
      else
        rest.push_back(arg);
    }
    Options const options(rest, 0, {}, kUsage);
    if (options.positional.size() != 1) throw SpoolerUsage{kUsage};
    PrinterHandle const printer(U16(options.positional[0]), PRINTER_ACCESS_USE);
    if (clear) {
      DevmodeMergeCache(printer.Get()).Clear();
      return 0;
    }
    Devmode1stLevelCache const first(printer.Get());
    ListFirstLevel(first, out);
    ListSecondLevel(first.GetMergedDmsPath() + u"\\2ndLevel", out);
    return 0;
  });
}

}  // namespace tlm::host
