// Helpers shared by the two DEVMODE cache levels: the per-user registry paths of a printer's
// caches, the contention report of a failed cache operation and ASCII formatting.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <string>
#include <utility>

#include "ByteBuffer.h"
#include "CXString.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"
#include "tlmwin/types.h"

namespace DevmodeCacheSupport {

/// The printer's name from its handle (empty when it cannot be read). A handle's printer keeps its
/// name while the handle is open (printers are not renamed) and the platform gives no closed
/// handle's value to another, so a name once read is remembered for the handle.
CXString PrinterNameOf(HANDLE printer);
/// "MergedDms" of the printer below the user base path (relative to HKEY_CURRENT_USER).
CXString MergedDmsPath(CXString const& printerName, HANDLE printer);
/// Whether this process runs in the browser's protected mode. A process does not leave or enter
/// that mode during its life, so the answer is asked once (the check loads a system library).
bool IsProtectedModeProcess();
/// The printf-style text of an ASCII format.
CXString Format(char const* format, ...) __attribute__((format(printf, 1, 2)));
/// The narrow form of an ASCII text.
std::string Narrow(CXString const& text);
/// Hands a caught cache failure to the display decision, suppressed: contention is expected.
void ReportContention(std::exception const* failure, WCHAR const* function, int line, WCHAR const* note);
/// Whether the failure's message mentions `code` (a hexadecimal error number such as "0x3fa").
bool FailureMentions(std::exception const& failure, char const* code);
/// The calling application's file name stored in a DEVMODE's private part (empty without one).
CXString StoredApplicationOf(ByteBuffer const& devmode);
/// Whether the DEVMODE's private part holds a non-empty attribute state.
bool HasAttributeState(DEVMODEW const* devmode);
/// dmSize + dmDriverExtra.
DWORD FullSizeOf(DEVMODEW const* devmode);

/// The change stamps the calling thread sees of the acting user's hive and of the machine's
/// registry (left at its default unless asked for).
struct RegistryStamps {
  tlm::platform::RegistryChangeStamp user, machine;
  friend bool operator==(RegistryStamps const&, RegistryStamps const&) = default;
};
/// Takes the user's stamp and, with `machine`, the machine's; false when one cannot be read, and
/// then nothing read before may be taken as still standing.
bool TakeRegistryStamps(RegistryStamps& stamps, bool machine);

/// What one thread read of the registry for a few cache paths, each kept with the stamps taken
/// before it was read: while the stamps are the same, nothing it was read from has changed, so a
/// caller may take it instead of reading again. One object per thread (stamps are the thread's).
template <typename Value>
class StampedMemo {
 public:
  static constexpr std::size_t kCapacity = 16;

  /// What was kept for `path` under `stamps`; null when nothing was, or under other stamps.
  Value* Find(CXString const& path, RegistryStamps const& stamps) {
    for (Entry& entry : entries_)
      if (entry.stamps == stamps && entry.path == static_cast<LPCWSTR>(path)) return &entry.value;
    return nullptr;
  }
  /// Keeps `value` for `path`, read after `stamps` were taken, in place of what was kept before.
  void Keep(CXString const& path, RegistryStamps const& stamps, Value value) {
    Forget(path);
    if (entries_.size() >= kCapacity) entries_.pop_front();
    entries_.push_back({std::u16string(static_cast<LPCWSTR>(path)), stamps, std::move(value)});
  }
  /// Drops what was kept for `path`.
  void Forget(CXString const& path) {
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry)
      if (entry->path == static_cast<LPCWSTR>(path)) {
        entries_.erase(entry);
        return;
      }
  }

 private:
  struct Entry {
    std::u16string path;
    RegistryStamps stamps;
    Value value;
  };
  std::deque<Entry> entries_;
};

}  // namespace DevmodeCacheSupport
