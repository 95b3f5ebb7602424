// WatermarkIni: marker-default reads and attribute-framed writes of one watermark file.
#include "WatermarkIni.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "UTF8Ini.h"
#include "tlmwin/files.h"
#include "tlmwin/profile.h"

namespace {

// The marks a watermark file carries between writes.
constexpr DWORD kBetweenWrites = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY;
// Integer keys are read into a buffer of this many characters.
constexpr unsigned long kIntBuffer = 34;

// The leading decimal number of a text (optional sign), as the ordinary conversion reads it.
int LeadingNumber(CXString const& text) {
  std::vector<char> narrow = text.GetAsMultiByte();
  narrow.push_back(0);
  return std::atoi(narrow.data());
}

}  // namespace

CXString WatermarkIni::ReadRaw(CXString const& section, CXString const& key, unsigned long initial,
                               bool grow) const {
  UTF8Ini ini;
  for (unsigned long size = initial < 2 ? 2 : initial;; size *= 2) {
    std::vector<WCHAR> buffer(size);
    unsigned long copied = ini.GetPrivateProfileStringW(section, key, kMarker, buffer.data(), size, path_);
    // A value that filled the buffer may have been cut: read again with twice the room.
    if (!grow || copied + 1 < size || size >= (1ul << 24)) return CXString(buffer.data(), static_cast<int>(copied));
  }
}

CXString WatermarkIni::ReadString(CXString const& section, CXString const& key) const {
  CXString value = ReadRaw(section, key);
  return value == CXString(kMarker) ? CXString() : value;
}

int WatermarkIni::ReadInt(CXString const& section, CXString const& key) const {
  CXString value = ReadRaw(section, key, kIntBuffer, false);
  return value == CXString(kMarker) ? 0 : LeadingNumber(value);
}

bool WatermarkIni::HasKey(CXString const& section, CXString const& key) const {
  return ReadRaw(section, key, kIntBuffer, false) != CXString(kMarker);
}

bool WatermarkIni::WriteString(CXString const& section, CXString const& key, LPCWSTR text) const {
  return Write(section, key, text);
}

bool WatermarkIni::WriteInt(CXString const& section, CXString const& key, int value) const {
  CXString text;
  text.Format(u"%d", value);
  return Write(section, key, text);
}

bool WatermarkIni::DeleteSection(CXString const& section) const { return Write(section, nullptr, nullptr); }

CXString WatermarkIni::SectionOf(int id) {
  CXString section;
  section.Format(u"%d", id);
  return section;
}

std::vector<int> WatermarkIni::SectionIds() const {
  UTF8Ini ini;
  std::vector<WCHAR> names;
  // The count is the narrow list's bytes; the wide copy needs two a character and the final
  // double zero, so a list that may have been cut is read again with twice the room.
  for (unsigned long size = 4096;; size *= 2) {
    names.assign(size, 0);
    unsigned long const bytes = size * sizeof(WCHAR);
    unsigned long const count = ini.GetPrivateProfileSectionNamesW(names.data(), bytes, path_);
    if ((count + 1) * sizeof(WCHAR) + 2 <= bytes || size >= (1ul << 22)) break;
  }
  std::vector<int> ids;
  for (std::size_t at = 0; at < names.size() && names[at]; ) {
    CXString const name(names.data() + at);
    at += static_cast<std::size_t>(name.GetLength()) + 1;
    std::vector<char> narrow = name.GetAsMultiByte();
    narrow.push_back(0);
    char* end = nullptr;
    long const id = std::strtol(narrow.data(), &end, 10);
    if (end && *end == 0 && id > 0 && id <= 0x7fffffff && SectionOf(static_cast<int>(id)) == name)
      ids.push_back(static_cast<int>(id));
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

template <class Body>
bool WatermarkIni::Framed(Body const& write) const {
  // The marks are lifted only around the write; a file whose attributes cannot be read is
  // written without touching them.
  DWORD const attributes = GetFileAttributesW(path_);
  bool const known = attributes != INVALID_FILE_ATTRIBUTES;
  if (known) SetFileAttributesW(path_, attributes & ~kBetweenWrites);
  bool const written = write();
  DWORD const now = GetFileAttributesW(path_);
  if (now != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(path_, (now & ~FILE_ATTRIBUTE_NORMAL) | kBetweenWrites);
  return written;
}

bool WatermarkIni::Write(LPCWSTR section, LPCWSTR key, LPCWSTR text) const {
  return Framed([&] { return UTF8Ini().WritePrivateProfileStringW(section, key, text, path_) != FALSE; });
}

bool WatermarkIni::WriteChanges(std::vector<Change> const& changes) const {
  std::vector<tlm::platform::ProfileChange> list;
  list.reserve(changes.size());
  for (Change const& change : changes)
    list.push_back({change.section, change.remove ? nullptr : static_cast<LPCWSTR>(change.key),
                    change.remove ? nullptr : static_cast<LPCWSTR>(change.text)});
  return Framed([&] {
    return tlm::platform::WritePrivateProfileChangesW(list.data(), static_cast<DWORD>(list.size()), path_) != FALSE;
  });
}
