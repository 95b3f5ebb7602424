// TextLibraryPathMemo: a few resolved text library paths by printer name, each with the registry
// change stamp, the UI language and the identities of the folders and files it was resolved from.
#include "TextLibraryPathMemo.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <filesystem>

#include "MemoEntries.h"
#include "DriverInfoMemo.h"
#include "tlmwin/errors.h"
#include "tlmwin/paths.h"

namespace {

/// A process resolves for a handful of printers; the oldest entry goes beyond this many.
constexpr std::size_t kMaxEntries = 16;
/// How long a watched path must have been unchanged before a resolution is kept: longer than a
/// tick of the file times, so that a later change cannot leave them as they were.
constexpr std::int64_t kQuietNs = 50'000'000;
/// The same for a file system whose times have whole seconds only.
constexpr std::int64_t kQuietWholeSecondsNs = 2'000'000'000;

struct Entry {
  TextLibraryPathMemo::Ticket ticket;
  // The Linux paths of the watched folders and files, mapped once: the mapping is the system
  // root's, which a changed stamp tells, and a name that comes to be spelt otherwise changes
  // the identity of the folder it is listed in.
  std::vector<std::filesystem::path> files;
  std::vector<TextLibraryPathMemo::Identity> identities;
  std::u16string path;
};

MemoEntries<Entry, kMaxEntries>& Entries() {
  static MemoEntries<Entry, kMaxEntries> entries;
  return entries;
}

std::int64_t Nanoseconds(timespec const& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

TextLibraryPathMemo::Identity IdentityOf(std::filesystem::path const& file) {
  TextLibraryPathMemo::Identity identity;
  struct stat info {};
  if (file.empty() || ::stat(file.c_str(), &info) != 0) return identity;
  identity = {true,
              static_cast<std::uint64_t>(info.st_dev),
              static_cast<std::uint64_t>(info.st_ino),
              static_cast<std::int64_t>(info.st_size),
              Nanoseconds(info.st_mtim),
              Nanoseconds(info.st_ctim)};
  return identity;
}

// Whether every present identity has been unchanged long enough that any later change shows.
bool Settled(std::vector<TextLibraryPathMemo::Identity> const& identities) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  for (TextLibraryPathMemo::Identity const& identity : identities) {
    if (!identity.present) continue;
    bool wholeSeconds = identity.modified % 1'000'000'000 == 0 && identity.changed % 1'000'000'000 == 0;
    if (Nanoseconds(now) - std::max(identity.modified, identity.changed) <
        (wholeSeconds ? kQuietWholeSecondsNs : kQuietNs))
      return false;
  }
  return true;
}

std::vector<TextLibraryPathMemo::Identity> IdentitiesOf(std::vector<std::filesystem::path> const& files) {
  std::vector<TextLibraryPathMemo::Identity> identities;
  identities.reserve(files.size());
  for (std::filesystem::path const& file : files) identities.push_back(IdentityOf(file));
  return identities;
}

}  // namespace

bool TextLibraryPathMemo::Find(HANDLE printer, std::u16string const& uiLanguage, std::u16string& path, Ticket& ticket) {
  ticket = Ticket{};
  DWORD const error = ::GetLastError();
  // The stamp first: a change made while the rest is read moves it.
  if (tlm::platform::RegistryGetChangeStamp(HKEY_LOCAL_MACHINE, &ticket.stamp) != ERROR_SUCCESS) {
    ::SetLastError(error);
    return false;
  }
  ticket.printer = DriverInfoMemo::PrinterName(printer);
  ticket.uiLanguage = uiLanguage;
  ticket.usable = !ticket.printer.empty();
  ::SetLastError(error);
  if (!ticket.usable) return false;
  std::optional<Entry> const found = Entries().Find([&](Entry const& entry) {
    return entry.ticket.stamp == ticket.stamp && entry.ticket.printer == ticket.printer &&
           entry.ticket.uiLanguage == ticket.uiLanguage;
  });
  if (!found) return false;
  // The files are looked at outside the lock; an entry replaced meanwhile is still a sound answer
  // for the state it names.
  if (IdentitiesOf(found->files) != found->identities) return false;
  path = found->path;
  return true;
}

void TextLibraryPathMemo::Keep(Ticket const& ticket, std::u16string const& path,
                               std::vector<std::u16string> const& watched) {
  if (!ticket.usable) return;
  std::vector<std::filesystem::path> files;
  files.reserve(watched.size());
  // An empty path (no cabinet named) names nothing and stays so.
  for (std::u16string const& name : watched)
    files.push_back(name.empty() ? std::filesystem::path() : tlm::platform::MapPath(name));
  std::vector<Identity> identities = IdentitiesOf(files);
  // A change just before or while they were looked at may not show yet; the next call resolves.
  if (!Settled(identities)) return;
  Entries().Keep(Entry{ticket, std::move(files), std::move(identities), path},
                 [&](Entry const& entry) { return entry.ticket.printer == ticket.printer; });
}

void TextLibraryPathMemo::Clear() {
  Entries().Clear();
}
