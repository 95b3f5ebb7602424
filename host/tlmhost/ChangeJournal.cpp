// The journal of tlmhost's spooler changes: <root>/spool/tlmhost.journal, one line per step
// ("printer", "port", "driver", "file", "complete", "folder" or "temporaries", a tab, the name in
// hex of its UTF-8; for "complete" a file's path, a NUL and the content that marks the change
// whole; for "folder" a folder's path and the names it held, each after a NUL; for "temporaries"
// a folder's path, a NUL and the prefix of the temporaries to remove), guarded by the
// lock file <root>/spool/tlmhost.lock. Only the holder of the lock writes a journal, so a journal
// found by a new holder belongs to a tlmhost that died.
#include "ChangeJournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "Install.h"
#include "SpoolerClient.h"
#include "tlmwin/SystemRoot.h"

namespace tlm::host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKindNames[] = {"printer", "port", "driver", "file", "complete", "folder", "temporaries"};
constexpr int kKinds = 7;

fs::path SpoolFolder() { return tlm::platform::SystemRoot::Path() / "spool"; }
fs::path JournalPath() { return SpoolFolder() / "tlmhost.journal"; }

std::string Hex(const std::string& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : text) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

bool Unhex(std::string_view hex, std::string& text) {
  if (hex.size() % 2) return false;
  auto value = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int high = value(hex[i]), low = value(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    text += static_cast<char>(high * 16 + low);
  }
  return true;
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw SpoolerFailure{std::string("cannot write the change journal: ") + std::strerror(errno), 0};
    done += static_cast<std::size_t>(n);
  }
}

// Each undo answers false only when it could not act for want of rights: the journal then stays
// for a tlmhost that has them. A thing already gone, or still in use, counts as undone.
bool DeletePrinterNamed(const std::u16string& name) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, &defaults)) return GetLastError() != ERROR_ACCESS_DENIED;
  bool deleted = DeletePrinter(printer) || GetLastError() != ERROR_ACCESS_DENIED;
  ClosePrinter(printer);
  return deleted;
}

// A port of the standard TCP/IP monitor; one a printer uses stays (the monitor refuses).
bool DeleteTcpPort(const std::u16string& name) {
  if (name.size() >= MAX_PORTNAME_LEN) return true;
  DELETE_PORT_DATA_1 data{};
  std::memcpy(data.psztPortName, name.data(), name.size() * 2);
  data.dwVersion = 1;
  HANDLE monitor = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  if (!OpenPrinterW(const_cast<LPWSTR>(u",XcvMonitor Standard TCP/IP Port"), &monitor, &defaults))
    return GetLastError() != ERROR_ACCESS_DENIED;
  DWORD needed = 0, status = 0;
  BOOL called = XcvDataW(monitor, u"DeletePort", reinterpret_cast<BYTE*>(&data), sizeof data, nullptr, 0, &needed, &status);
  ClosePrinter(monitor);
  return called ? status != ERROR_ACCESS_DENIED : GetLastError() != ERROR_ACCESS_DENIED;
}

// Whether the file named before the NUL of `mark` holds what follows the NUL; no more than one
// byte past that is read, whatever the file is.
bool FileHolds(const std::string& mark) {
  std::size_t nul = mark.find('\0');
  if (nul == std::string::npos) return false;
  std::string_view content = std::string_view(mark).substr(nul + 1);
  int fd = ::open(mark.substr(0, nul).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  std::string text;
  char buffer[4096];
  for (ssize_t n; text.size() <= content.size() && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return text == content;
}

// A driver that the installed-model list names belongs to a whole install (the list is written
// last) and stays, even when a later install that replaced it was killed.
bool DeleteDriverNamed(const std::string& name) {
  try {
    if (FindInstalledModel(name)) return true;
  } catch (const SpoolerFailure&) {
  }
  std::u16string wide = U16(name);
  return DeletePrinterDriverExW(nullptr, nullptr, wide.data(), DPD_DELETE_UNUSED_FILES, 0) ||
         GetLastError() != ERROR_ACCESS_DENIED;
}

// Whether `path` lies inside the system root (and is not the root itself): only such paths are
// ever removed, whatever a journal says.
bool InsideRoot(const fs::path& path) {
  fs::path file = path.lexically_normal();
  fs::path root = tlm::platform::SystemRoot::Path().lexically_normal();
  auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  return file.is_absolute() && rootEnd == root.end() && fileAt != file.end();
}

bool Removed(const std::error_code& ec) {
  return ec != std::errc::permission_denied && ec != std::errc::operation_not_permitted;
}

// Only files inside the system root are ever journalled (what an install copies there).
bool RemoveFile(const std::string& path) {
  if (!InsideRoot(path)) return true;
  std::error_code ec;
  fs::remove(path, ec);
  return Removed(ec);
}

// The folder before the first NUL of a step's name, and the NUL-separated items after it.
std::vector<std::string> SplitAtNuls(const std::string& name) {
  std::vector<std::string> items;
  for (std::size_t start = 0;;) {
    std::size_t nul = name.find('\0', start);
    items.push_back(name.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
    if (nul == std::string::npos) return items;
    start = nul + 1;
  }
}

// Removes whatever the folder holds now that the recorded listing (after the folder's path) did
// not name; a link is removed, never followed.
bool RestoreFolder(const std::string& step) {
  std::vector<std::string> items = SplitAtNuls(step);
  fs::path folder = items.front();
  std::error_code ec;
  if (!InsideRoot(folder) || fs::is_symlink(folder, ec) || !fs::is_directory(folder, ec)) return true;
  std::sort(items.begin() + 1, items.end());
  bool undone = true;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    if (std::binary_search(items.begin() + 1, items.end(), name)) continue;
    std::error_code removed;
    fs::remove_all(entry.path(), removed);
    undone = Removed(removed) && undone;
  }
  return undone;
}

// Removes the entries of the folder whose names begin with the recorded prefix.
bool RemoveTemporaries(const std::string& step) {
  std::vector<std::string> items = SplitAtNuls(step);
  if (items.size() != 2 || items[1].empty()) return true;
  fs::path folder = items[0];
  std::error_code ec;
  if (!InsideRoot(folder) || fs::is_symlink(folder, ec) || !fs::is_directory(folder, ec)) return true;
  bool undone = true;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().filename().string().rfind(items[1], 0) != 0) continue;
    std::error_code removed;
    fs::remove_all(entry.path(), removed);
    undone = Removed(removed) && undone;
  }
  return undone;
}

// Opens the lock file of tlmhost's changes, making it when it is missing: never through a link
// planted in its place (whose target would be made), and only a regular file. Throws a
// SpoolerFailure naming it otherwise.
int OpenLock(const fs::path& path) {
  // Not blocking, so that a FIFO or a device in its place cannot hang the open.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    const char* why = errno == ELOOP ? "is a symbolic link" : std::strerror(errno);
    throw SpoolerFailure{"cannot open " + path.string() + ": " + why, 0};
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw SpoolerFailure{"cannot open " + path.string() + ": is not a regular file", 0};
  }
  return fd;
}

}  // namespace

ChangeJournal::ChangeJournal() {
  fs::path lockPath = SpoolFolder() / "tlmhost.lock";
  lock_ = OpenLock(lockPath);
  while (flock(lock_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(lock_);
      throw SpoolerFailure{"cannot lock " + lockPath.string() + ": " + std::strerror(errno), 0};
    }
  }
  fs::path journal = JournalPath();
  journalPath_ = journal.string();
  // Not blocking, so that a FIFO in the journal's place cannot hang the open.
  int left = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (left < 0 && errno != ENOENT) {
    int error = errno;
    ::close(lock_);
    throw SpoolerFailure{"cannot read " + journalPath_ + ": " + (error == ELOOP ? "is a symbolic link" : std::strerror(error)),
                         0};
  }
  if (left >= 0) {
    // A journal says what to delete: only one that this user or the superuser wrote, and that no
    // one else can change, is acted on.
    struct stat st {};
    if (fstat(left, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(left);
      ::close(lock_);
      throw SpoolerFailure{"cannot read " + journalPath_ + ": is not a regular file", 0};
    }
    if ((st.st_uid != geteuid() && st.st_uid != 0) || (st.st_mode & 022)) {
      ::close(left);
      ::close(lock_);
      throw SpoolerFailure{"a change journal of another user is waiting (" + journalPath_ +
                               "); run tlmhost as its owner to undo it", 0};
    }
    bool undone = Undo(Read(left));
    ::close(left);
    if (!undone) {
      ::close(lock_);
      throw SpoolerFailure{"cannot undo what a killed tlmhost left half-done (" + journalPath_ + ")", ERROR_ACCESS_DENIED};
    }
  }
  // A new file, so that nothing else of its name (a hard link to a file elsewhere) is truncated;
  // only the holder of the lock writes the journal, so the old one can go first.
  if (::unlink(journal.c_str()) != 0 && errno != ENOENT) {
    int error = errno;
    ::close(lock_);
    throw SpoolerFailure{"cannot write " + journalPath_ + ": " + std::strerror(error), 0};
  }
  journal_ = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (journal_ < 0) {
    int error = errno;
    ::close(lock_);
    throw SpoolerFailure{"cannot write " + journalPath_ + ": " + std::strerror(error), 0};
  }
  fdatasync(journal_);
}

ChangeJournal::~ChangeJournal() {
  bool undone = committed_ || Undo(steps_);
  ::close(journal_);
  if (undone) ::unlink(journalPath_.c_str());
  ::close(lock_);
}

void ChangeJournal::Record(Kind kind, const std::string& name) {
  WriteAll(journal_, std::string(kKindNames[static_cast<int>(kind)]) + "\t" + Hex(name) + "\n");
  if (fdatasync(journal_) != 0) throw SpoolerFailure{std::string("cannot write the change journal: ") + std::strerror(errno), 0};
  steps_.push_back({kind, name});
}

void ChangeJournal::RecordFolder(const fs::path& folder, int depth) {
  std::error_code ec;
  if (fs::is_symlink(folder, ec) || !fs::is_directory(folder, ec)) return;
  std::string listing = folder.string();
  std::vector<fs::path> subfolders;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    listing += '\0' + entry.path().filename().string();
    std::error_code kind;
    if (depth > 0 && entry.is_directory(kind) && !entry.is_symlink(kind)) subfolders.push_back(entry.path());
  }
  Record(Kind::Folder, listing);
  for (const fs::path& subfolder : subfolders) RecordFolder(subfolder, depth - 1);
}

void ChangeJournal::RecordTemporaries(const fs::path& folder, const std::string& prefix) {
  Record(Kind::Temporaries, folder.string() + '\0' + prefix);
}

void ChangeJournal::RecordCompletion(const std::string& file, const std::string& content) {
  Record(Kind::Complete, file + '\0' + content);
}

void ChangeJournal::Drop() {
  if (!steps_.empty()) steps_.pop_back();
}

void ChangeJournal::Commit() { committed_ = true; }

void ChangeJournal::RecoverLeftovers() {
  std::error_code ec;
  if (!fs::exists(JournalPath(), ec)) return;
  // Best effort: a user without the rights to undo leaves the journal to one who has them.
  try {
    ChangeJournal journal;
    journal.Commit();
  } catch (const SpoolerFailure&) {
  }
}

std::vector<ChangeJournal::Step> ChangeJournal::Read(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  std::vector<Step> steps;
  // A line cut short by the kill has no line end: its step had not begun.
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string_view line(text.data() + start, end - start);
    std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    for (int kind = 0; kind < kKinds; ++kind) {
      std::string name;
      if (line.substr(0, tab) == kKindNames[kind] && Unhex(line.substr(tab + 1), name))
        steps.push_back({static_cast<Kind>(kind), std::move(name)});
    }
  }
  return steps;
}

bool ChangeJournal::Undo(const std::vector<Step>& steps) {
  bool whole = false;
  for (const Step& step : steps) whole = whole || (step.kind == Kind::Complete && FileHolds(step.name));
  if (whole) {
    // Nothing of a whole change is undone, but its temporaries are no part of it.
    bool removed = true;
    for (const Step& step : steps)
      if (step.kind == Kind::Temporaries) removed = RemoveTemporaries(step.name) && removed;
    return removed;
  }
  bool undone = true;
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    switch (step->kind) {
      case Kind::Printer: undone = DeletePrinterNamed(U16(step->name)) && undone; break;
      case Kind::Port: undone = DeleteTcpPort(U16(step->name)) && undone; break;
      case Kind::Driver: undone = DeleteDriverNamed(step->name) && undone; break;
      case Kind::File: undone = RemoveFile(step->name) && undone; break;
      case Kind::Folder: undone = RestoreFolder(step->name) && undone; break;
      case Kind::Temporaries: undone = RemoveTemporaries(step->name) && undone; break;
      case Kind::Complete: break;
    }
  }
  return undone;
}

}  // namespace tlm::host
