// Mapping of Windows paths onto Linux paths under the system root, and back.
#include "tlmwin/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>
#include <system_error>
#include <vector>

#include "files/NoCaseName.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/unicode.h"

namespace tlm::platform {
namespace {

namespace fs = std::filesystem;

// The folder that ".." cannot climb above, with the Windows spelling of it.
struct Anchor {
  fs::path floor;           // Linux folder of the drive or share
  std::u16string windows;   // "C:\", "Z:\" or "\\server\share"
  fs::path rest;            // the part of a Linux path below the floor
};

// A Linux folder being built name by name, never above its floor.
class PathBuilder {
 public:
  explicit PathBuilder(fs::path floor) : floor_(std::move(floor)) {}
  void Push(std::string name) { names_.push_back(std::move(name)); }
  void Pop() {
    if (!names_.empty()) names_.pop_back();
  }
  fs::path Current() const {
    fs::path p = floor_;
    for (const auto& n : names_) p /= n;
    return p;
  }

 private:
  fs::path floor_;
  std::vector<std::string> names_;
};

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool HasDrive(std::u16string_view p) { return p.size() >= 2 && IsLetter(p[0]) && p[1] == u':'; }

// Characters Windows refuses in names; the drive's colon is checked by the caller.
bool IsInvalidChar(char16_t c) {
  return c < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*' || c == u':';
}

bool ValidNames(std::u16string_view p) {
  for (char16_t c : p)
    if (IsInvalidChar(c)) return false;
  return true;
}

std::vector<std::u16string_view> SplitNames(std::u16string_view p) {
  std::vector<std::u16string_view> names;
  std::size_t i = 0;
  while (i < p.size()) {
    while (i < p.size() && IsSeparator(p[i])) ++i;
    std::size_t start = i;
    while (i < p.size() && !IsSeparator(p[i])) ++i;
    if (i > start) names.push_back(p.substr(start, i - start));
  }
  return names;
}

std::u16string_view TrimTrailingDotsAndSpaces(std::u16string_view name) {
  while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.remove_suffix(1);
  return name;
}

// The entry of `folder` spelled like `name` without case: the exact name when it exists, else
// the first equal name in byte order, else nothing.
std::optional<std::string> FindNoCase(const fs::path& folder, const std::string& name) {
  struct stat st {};
  if (::lstat((folder / name).c_str(), &st) == 0) return name;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found = MatchNameNoCase(dir, name);
  ::closedir(dir);
  return found;
}

std::string LookUp(const fs::path& folder, std::u16string_view name) {
  std::string utf8 = Utf16ToUtf8(name);
  return FindNoCase(folder, utf8).value_or(utf8);
}

// `p` below `base` as a relative path, or nothing when it is not below it.
std::optional<fs::path> Below(const fs::path& p, const fs::path& base) {
  auto pi = p.begin();
  for (auto bi = base.begin(); bi != base.end(); ++bi, ++pi) {
    if (bi->empty()) continue;  // trailing separator of base
    if (pi == p.end() || *pi != *bi) return std::nullopt;
  }
  fs::path rest;
  for (; pi != p.end(); ++pi)
    if (!pi->empty()) rest /= *pi;
  return rest;
}

std::optional<fs::path> BelowRoot(const fs::path& p) {
  fs::path root = SystemRoot::Path();
  if (auto rest = Below(p, root)) return rest;
  std::error_code ec;
  fs::path real = fs::weakly_canonical(root, ec);
  if (ec || real == root) return std::nullopt;
  return Below(p, real);
}

// The drive or share an absolute, normal Linux path lies on.
Anchor AnchorOf(const fs::path& p) {
  if (auto rest = BelowRoot(p)) {
    std::vector<std::string> parts;
    for (const auto& e : *rest) parts.push_back(e.string());
    fs::path root = SystemRoot::Path();
    if (!parts.empty() && parts[0].size() == 1 && parts[0][0] >= 'a' && parts[0][0] < 'z') {
      std::u16string drive = {static_cast<char16_t>(parts[0][0] - 'a' + 'A'), u':', u'\\'};
      fs::path below;
      for (std::size_t i = 1; i < parts.size(); ++i) below /= parts[i];
      return {root / parts[0], drive, below};
    }
    if (parts.size() >= 3 && parts[0] == "unc") {
      std::u16string share = u"\\\\" + Utf8ToUtf16(parts[1]) + u"\\" + Utf8ToUtf16(parts[2]);
      fs::path below;
      for (std::size_t i = 3; i < parts.size(); ++i) below /= parts[i];
      return {root / "unc" / parts[1] / parts[2], share, below};
    }
  }
  return {"/", u"Z:\\", p.relative_path()};
}

fs::path CurrentDirectory() {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  return ec ? fs::path("/") : cwd.lexically_normal();
}

fs::path DriveFolder(char16_t letter) {
  char lower = static_cast<char>(letter | 0x20);
  if (lower == 'z') return "/";
  return SystemRoot::Path() / std::string(1, lower);
}

// A builder that starts in the current directory.
PathBuilder StartAtCurrentDirectory() {
  fs::path cwd = CurrentDirectory();
  Anchor anchor = AnchorOf(cwd);
  PathBuilder builder(anchor.floor);
  for (const auto& e : anchor.rest)
    if (!e.empty()) builder.Push(e.string());
  return builder;
}

void AppendNames(PathBuilder& builder, std::u16string_view names) {
  for (std::u16string_view name : SplitNames(names)) {
    if (name == u".") continue;
    if (name == u"..") {
      builder.Pop();
      continue;
    }
    name = TrimTrailingDotsAndSpaces(name);
    if (name.empty()) continue;
    builder.Push(LookUp(builder.Current(), name));
  }
}

// "\\server\share\rest" with the leading separators already taken off.
bool MapUnc(std::u16string_view p, fs::path& out, DWORD& error) {
  std::vector<std::u16string_view> names = SplitNames(p);
  auto isDots = [](std::u16string_view n) { return n == u"." || n == u".."; };
  if (names.size() < 2 || isDots(names[0]) || isDots(names[1])) {
    error = ERROR_BAD_NETPATH;
    return false;
  }
  if (!ValidNames(p)) {
    error = ERROR_INVALID_NAME;
    return false;
  }
  fs::path unc = SystemRoot::Path() / "unc";
  fs::path server = unc / LookUp(unc, names[0]);
  PathBuilder builder(server / LookUp(server, names[1]));
  std::size_t restStart = static_cast<std::size_t>(names[1].data() - p.data()) + names[1].size();
  AppendNames(builder, p.substr(restStart));
  out = builder.Current();
  return true;
}

// Takes off a "\\?\" or "\\.\" prefix; answers true when what follows is "UNC\" (also taken off).
bool StripDevicePrefix(std::u16string_view& p) {
  if (p.size() < 4 || !IsSeparator(p[0]) || !IsSeparator(p[1]) || (p[2] != u'?' && p[2] != u'.') ||
      !IsSeparator(p[3]))
    return false;
  p.remove_prefix(4);
  if (p.size() >= 4 && EqualsNoCase(p.substr(0, 3), u"UNC") && IsSeparator(p[3])) {
    p.remove_prefix(4);
    return true;
  }
  return false;
}

}  // namespace

bool MapPathChecked(std::u16string_view p, fs::path& out, DWORD& error) {
  out.clear();
  if (p.empty()) {
    error = ERROR_PATH_NOT_FOUND;
    return false;
  }
  if (StripDevicePrefix(p)) return MapUnc(p, out, error);
  if (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) return MapUnc(p.substr(2), out, error);

  bool drive = HasDrive(p);
  std::u16string_view names = drive ? p.substr(2) : p;
  if (!ValidNames(names)) {
    error = ERROR_INVALID_NAME;
    return false;
  }
  bool rooted = !names.empty() && IsSeparator(names[0]);
  std::optional<PathBuilder> builder;
  if (drive && rooted) {
    builder.emplace(DriveFolder(p[0]));
  } else if (drive) {
    // "C:name" is relative to the current directory when that is on C:, else to C:'s root.
    fs::path floor = DriveFolder(p[0]);
    builder.emplace(AnchorOf(CurrentDirectory()).floor == floor ? StartAtCurrentDirectory() : PathBuilder(floor));
  } else if (rooted) {
    builder.emplace(AnchorOf(CurrentDirectory()).floor);
  } else {
    builder.emplace(StartAtCurrentDirectory());
  }
  AppendNames(*builder, names);
  out = builder->Current();
  return true;
}

fs::path MapPath(std::u16string_view windowsPath) {
  fs::path out;
  DWORD error = 0;
  if (!MapPathChecked(windowsPath, out, error)) return {};
  return out;
}

std::u16string UnmapPath(const fs::path& linuxPath) {
  std::error_code ec;
  fs::path p = fs::absolute(linuxPath, ec);
  if (ec) p = CurrentDirectory() / linuxPath;
  p = p.lexically_normal();
  if (!p.has_filename() && p != p.root_path()) p = p.parent_path();
  Anchor anchor = AnchorOf(p);
  std::u16string out = anchor.windows;
  for (const auto& e : anchor.rest) {
    if (e.empty()) continue;
    if (out.back() != u'\\') out += u'\\';
    out += Utf8ToUtf16(e.string());
  }
  return out;
}

fs::path WindowsDirectory() { return MapPath(u"C:\\Windows"); }

fs::path SystemDirectory() { return MapPath(u"C:\\Windows\\System32"); }

}  // namespace tlm::platform
