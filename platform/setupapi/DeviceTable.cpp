// The device table of the system root: reading devices.ini and mapping device paths to files.
#include "setupapi/DeviceTable.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "tlmwin/SystemRoot.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::setupapi {
namespace {

namespace fs = std::filesystem;

std::string Trim(std::string const& text) {
  std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

void SetField(TableDevice& device, std::string const& key, std::string const& value) {
  if (key == "class") {
    ParseGuid(value, device.setupClass);
  } else if (key == "hardware-id") {
    std::size_t start = 0;
    while (start <= value.size()) {
      std::size_t comma = value.find(',', start);
      std::string part = Trim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (!part.empty()) device.hardwareIds.push_back(Utf8ToUtf16(part));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  } else if (key == "description") {
    device.description = Utf8ToUtf16(value);
  } else if (key == "interface") {
    device.hasInterface = ParseGuid(value, device.interfaceClass);
  } else if (key == "path") {
    device.devicePath = Utf8ToUtf16(value);
  } else if (key == "file") {
    fs::path file(value);
    device.file = file.is_absolute() ? file : SystemRoot::Path() / file;
  } else if (key == "device-id") {
    device.deviceId = value;
  }
}

bool SameFile(int fd, fs::path const& file) {
  struct stat open {}, named {};
  return !file.empty() && ::fstat(fd, &open) == 0 && ::stat(file.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

std::u16string TableDevice::Enumerator() const { return instanceId.substr(0, instanceId.find(u'\\')); }

bool ParseGuid(std::string const& text, GUID& guid) {
  unsigned d1 = 0, d2 = 0, d3 = 0, b[8] = {};
  int used = 0;
  if (text.size() != 38 ||
      std::sscanf(text.c_str(), "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}%n", &d1, &d2, &d3, &b[0], &b[1], &b[2], &b[3],
                  &b[4], &b[5], &b[6], &b[7], &used) != 11 ||
      used != 38)
    return false;
  guid.Data1 = d1;
  guid.Data2 = static_cast<WORD>(d2);
  guid.Data3 = static_cast<WORD>(d3);
  for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<BYTE>(b[i]);
  return true;
}

std::vector<TableDevice> ReadDeviceTable() {
  std::vector<TableDevice> devices;
  std::ifstream in(SystemRoot::Path() / "devices.ini");
  for (std::string line; std::getline(in, line);) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      devices.emplace_back();
      devices.back().instanceId = Utf8ToUtf16(Trim(line.substr(1, line.size() - 2)));
      continue;
    }
    std::size_t equals = line.find('=');
    if (equals == std::string::npos || devices.empty()) continue;
    SetField(devices.back(), Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
  }
  return devices;
}

bool MapDevicePath(std::u16string_view path, fs::path& file) {
  if (path.size() < 4 || path[0] != u'\\' || path[1] != u'\\') return false;
  for (auto const& device : ReadDeviceTable()) {
    std::u16string_view known = device.devicePath;
    if (known.empty() || device.file.empty() || path.size() < known.size() ||
        !EqualsNoCase(path.substr(0, known.size()), known))
      continue;
    std::u16string_view rest = path.substr(known.size());
    if (rest.empty()) {
      file = device.file;
      return true;
    }
    if (rest[0] != u'\\') continue;
    std::u16string name(rest.substr(1));
    // Only one plain name below a device (its pipes): nothing that climbs out of its folder.
    if (name.empty() || name.find(u'\\') != std::u16string::npos || name.find(u'/') != std::u16string::npos ||
        name == u"." || name == u"..")
      return false;
    file = device.file / Utf16ToUtf8(name);
    return true;
  }
  return false;
}

bool StandInDeviceId(int fd, std::string& deviceId) {
  for (auto const& device : ReadDeviceTable()) {
    if (!device.deviceId.empty() && SameFile(fd, device.file)) {
      deviceId = device.deviceId;
      return true;
    }
  }
  return false;
}

}  // namespace tlm::platform::setupapi
