// Program and library names: folder scans without case, library file names.
#include "kernel/NameSearch.h"

#include <dlfcn.h>

#include <system_error>

#include "tlmwin/unicode.h"

namespace tlm::platform {
namespace {

bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

std::filesystem::path ProgramFolder() {
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : program.parent_path();
}

std::filesystem::path LayerFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&LayerFolder), &info) || !info.dli_fname) return {};
  std::error_code ec;
  std::filesystem::path library = std::filesystem::canonical(info.dli_fname, ec);
  return ec ? std::filesystem::path() : library.parent_path();
}

bool HasFolderPart(std::u16string_view name) {
  return name.find_first_of(u"\\/") != std::u16string_view::npos || (name.size() >= 2 && name[1] == u':');
}

bool IsRootedWindowsPath(std::u16string_view name) {
  if (name.size() >= 3 && name[1] == u':' && (name[2] == u'\\' || name[2] == u'/')) return true;
  return !name.empty() && (name[0] == u'\\' || name[0] == u'/');
}

std::filesystem::path FindInFolder(const std::filesystem::path& folder, const std::vector<std::u16string>& candidates,
                                   bool (*accept)(const std::filesystem::path&)) {
  std::error_code ec;
  for (const auto& candidate : candidates) {
    std::filesystem::path exact = folder / Utf16ToUtf8(candidate);
    if (accept(exact)) return exact;
  }
  std::vector<std::filesystem::path> entries;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(it->path());
  for (const auto& candidate : candidates) {
    for (const auto& entry : entries) {
      if (EqualsNoCase(Utf8ToUtf16(entry.filename().string()), candidate) && accept(entry)) return entry;
    }
  }
  return {};
}

std::vector<std::u16string> LibraryFileNames(std::u16string_view baseName) {
  std::u16string name(baseName);
  if (!name.empty() && name.back() == u'.') name.pop_back();  // "X." means a name without extension
  std::u16string stem = name;
  if (EndsWithNoCase(name, u".dll"))
    stem.resize(name.size() - 4);
  else if (EndsWithNoCase(name, u".so"))
    stem.resize(name.size() - 3);
  std::vector<std::u16string> names = {u"lib" + stem + u".so", stem + u".so"};
  if (name != names[0] && name != names[1]) names.push_back(name);
  return names;
}

std::u16string_view BaseName(std::u16string_view name) {
  std::size_t slash = name.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace tlm::platform
