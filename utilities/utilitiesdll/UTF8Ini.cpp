// UTF8Ini: conversions between the wide-character calls and the ANSI profile functions.
#include "UTF8Ini.h"

#include <cstring>
#include <string>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "TalmoUtilities.h"
#include "tlmwin/profile.h"

namespace {

/// Texts above this size are not asked of the profile functions, whose sizes are 32-bit.
constexpr unsigned long kLargestByteBuffer = 0x7FFFFFF0ul;

/// The UTF-8 form of a text with its terminator; empty for null or on failure.
std::string Utf8(WCHAR const* text) {
  if (!text) return {};
  ByteBuffer bytes = TalmoUtilities::UTF8_Encode(text, 0xFFFFFFFF);
  if (bytes.empty()) return {};
  return std::string(reinterpret_cast<char const*>(bytes.data()), bytes.size() - 1);
}

/// The UTF-16 form of `count` UTF-8 bytes, without terminator.
std::u16string Utf16(char const* text, std::size_t count) {
  if (count == 0) return {};
  ByteBuffer bytes = TalmoUtilities::UTF8_Decode(text, static_cast<DWORD>(count));
  std::u16string out(bytes.size() / sizeof(WCHAR), u'\0');
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(WCHAR));
  return out;
}

/// The file name in the ANSI code page with its terminator.
std::vector<char> AnsiFileName(WCHAR const* file) { return CXString(file).GetAsMultiByte(); }

/// The byte room of the ANSI call for `size` characters: 8 bytes a character, bounded.
DWORD ByteRoom(unsigned long size) {
  return static_cast<DWORD>(size > kLargestByteBuffer / 8 ? kLargestByteBuffer : size * 8);
}

/// The zero-terminated items of `count` bytes of a double-null list.
std::vector<std::u16string> ListItems(char const* list, std::size_t count) {
  std::vector<std::u16string> items;
  std::size_t start = 0;
  while (start < count && list[start] != '\0') {
    std::size_t end = start;
    while (end < count && list[end] != '\0') ++end;
    items.push_back(Utf16(list + start, end - start));
    start = end + 1;
  }
  return items;
}

}  // namespace

unsigned int UTF8Ini::GetPrivateProfileIntW(WCHAR const* section, WCHAR const* key, int defaultValue,
                                            WCHAR const* file) {
  if (!section || !key || !file) return static_cast<unsigned int>(defaultValue);
  try {
    std::string sectionText = Utf8(section), keyText = Utf8(key);
    if (sectionText.empty() || keyText.empty()) return static_cast<unsigned int>(defaultValue);
    return ::GetPrivateProfileIntA(sectionText.c_str(), keyText.c_str(), defaultValue, AnsiFileName(file).data());
  } catch (...) {
    return static_cast<unsigned int>(defaultValue);
  }
}

unsigned long UTF8Ini::GetPrivateProfileStringW(WCHAR const* section, WCHAR const* key, WCHAR const* defaultText,
                                                WCHAR* buffer, unsigned long size, WCHAR const* file) {
  if (!section || !key || !buffer || !file || size == 0) return 0;
  std::memset(buffer, 0, size * sizeof(WCHAR));
  try {
    std::string sectionText = Utf8(section), keyText = Utf8(key), defaultUtf8 = Utf8(defaultText);
    if (sectionText.empty() || keyText.empty()) return 0;
    std::vector<char> bytes(ByteRoom(size), '\0');
    DWORD got = ::GetPrivateProfileStringA(sectionText.c_str(), keyText.c_str(), defaultUtf8.c_str(), bytes.data(),
                                           static_cast<DWORD>(bytes.size()), AnsiFileName(file).data());
    if (got == 0) return 0;
    std::u16string text = Utf16(bytes.data(), got);
    std::size_t count = text.size() < size ? text.size() : size - 1;
    text.copy(buffer, count);
    buffer[count] = u'\0';
    return static_cast<unsigned long>(count);
  } catch (...) {
    buffer[0] = u'\0';
    return 0;
  }
}

bool UTF8Ini::GetPrivateProfileStructW(WCHAR const* section, WCHAR const* key, void* data, unsigned int size,
                                       WCHAR const* file) {
  if (data) std::memset(data, 0, size);
  if (!section || !key || !data || !file) return false;
  try {
    std::string sectionText = Utf8(section), keyText = Utf8(key);
    if (sectionText.empty() || keyText.empty()) return false;
    return ::GetPrivateProfileStructA(sectionText.c_str(), keyText.c_str(), data, size, AnsiFileName(file).data()) ==
           TRUE;
  } catch (...) {
    return false;
  }
}

unsigned long UTF8Ini::GetPrivateProfileSectionNamesW(WCHAR* buffer, unsigned long size, WCHAR const* file) {
  if (!buffer || !file || size == 0) return 0;
  std::memset(buffer, 0, size);
  try {
    std::vector<char> bytes(size > kLargestByteBuffer ? kLargestByteBuffer : size, '\0');
    DWORD got =
        ::GetPrivateProfileSectionNamesA(bytes.data(), static_cast<DWORD>(bytes.size()), AnsiFileName(file).data());
    if (got == 0) return 0;
    // Names are copied whole, each with its terminator, while they fit in size - 2 bytes; the
    // zero fill gives the final double zero.
    unsigned long used = 0;
    unsigned long room = size >= 2 ? size - 2 : 0;
    for (std::u16string const& name : ListItems(bytes.data(), got)) {
      unsigned long needed = static_cast<unsigned long>((name.size() + 1) * sizeof(WCHAR));
      if (used + needed > room) break;
      std::memcpy(reinterpret_cast<char*>(buffer) + used, name.c_str(), needed);
      used += needed;
    }
    return got;
  } catch (...) {
    return 0;
  }
}

unsigned long UTF8Ini::GetPrivateProfileSectionW(WCHAR const* section, WCHAR* buffer, unsigned long size,
                                                 WCHAR const* file) {
  if (!section || !buffer || !file || size == 0) return 0;
  std::memset(buffer, 0, size * sizeof(WCHAR));
  try {
    std::string sectionText = Utf8(section);
    if (sectionText.empty()) return 0;
    // The whole list is asked for (8 bytes a character, so that every entry that can fit comes
    // back) and converted entry by entry.
    std::vector<char> bytes(ByteRoom(size), '\0');
    DWORD got = ::GetPrivateProfileSectionA(sectionText.c_str(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                            AnsiFileName(file).data());
    if (got == 0 || size < 2) return 0;
    std::u16string list;
    for (std::u16string const& entry : ListItems(bytes.data(), got)) {
      list += entry;
      list += u'\0';
    }
    if (list.size() + 1 <= size) {
      list.copy(buffer, list.size());
      return static_cast<unsigned long>(list.size());
    }
    list.copy(buffer, size - 2);
    buffer[size - 2] = u'\0';
    buffer[size - 1] = u'\0';
    return size - 2;
  } catch (...) {
    return 0;
  }
}

bool UTF8Ini::WritePrivateProfileStringW(WCHAR const* section, WCHAR const* key, WCHAR const* text, WCHAR const* file) {
  if (!section || !file) return false;
  try {
    std::string sectionText = Utf8(section), keyText = Utf8(key), valueText = Utf8(text);
    if (sectionText.empty() || (key && keyText.empty())) return false;
    return ::WritePrivateProfileStringA(sectionText.c_str(), key ? keyText.c_str() : nullptr,
                                        text ? valueText.c_str() : nullptr, AnsiFileName(file).data()) == TRUE;
  } catch (...) {
    return false;
  }
}

bool UTF8Ini::WritePrivateProfileInt(WCHAR const* section, WCHAR const* key, int value, WCHAR const* file) {
  CXString text = TalmoUtilities::SafeFormatString(u"%d", value);
  return WritePrivateProfileStringW(section, key, text, file);
}

bool UTF8Ini::WritePrivateProfileStructW(WCHAR const* section, WCHAR const* key, void* data, unsigned int size,
                                         WCHAR const* file) {
  if (!section || !key || !file) return false;
  try {
    std::string sectionText = Utf8(section), keyText = Utf8(key);
    if (sectionText.empty() || keyText.empty()) return false;
    return ::WritePrivateProfileStructA(sectionText.c_str(), keyText.c_str(), data, size, AnsiFileName(file).data()) ==
           TRUE;
  } catch (...) {
    return false;
  }
}

bool UTF8Ini::WritePrivateProfileSectionW(WCHAR const* section, WCHAR const* entries, WCHAR const* file) {
  if (!section || !file) return false;
  try {
    std::string sectionText = Utf8(section);
    if (sectionText.empty()) return false;
    if (!entries) return ::WritePrivateProfileSectionA(sectionText.c_str(), nullptr, AnsiFileName(file).data()) == TRUE;
    std::string list;
    for (WCHAR const* entry = entries; *entry; entry += std::char_traits<WCHAR>::length(entry) + 1) {
      list += Utf8(entry);
      list += '\0';
    }
    list += '\0';
    return ::WritePrivateProfileSectionA(sectionText.c_str(), list.data(), AnsiFileName(file).data()) == TRUE;
  } catch (...) {
    return false;
  }
}
