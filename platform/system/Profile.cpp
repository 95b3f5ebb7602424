// Reading the host profile's answers as the system area needs them: texts, numbers and switches.
#include "system/Profile.h"

#include <cctype>
#include <cstdlib>

#include "tlmwin/SystemRoot.h"

namespace tlm::platform {

DWORD ProfileNumber(std::string_view section, std::string_view key, DWORD fallback) {
  std::string text = HostProfile::Get(section, key);
  if (text.empty() || text.size() > 10) return fallback;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return fallback;
  unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  return value > 0xFFFFFFFFull ? fallback : static_cast<DWORD>(value);
}

std::string ProfileWord(std::string_view section, std::string_view key, std::string_view fallback) {
  std::string text = HostProfile::Get(section, key, fallback);
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool ProfileSwitch(std::string_view section, std::string_view key, bool fallback) {
  std::string word = ProfileWord(section, key, "");
  if (word == "on" || word == "yes" || word == "true" || word == "1") return true;
  if (word == "off" || word == "no" || word == "false" || word == "0") return false;
  return fallback;
}

}  // namespace tlm::platform
