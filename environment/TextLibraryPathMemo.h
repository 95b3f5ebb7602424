// TextLibraryPathMemo: the text library path last resolved for a printer, kept for the process
// while nothing that resolution depends on has changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tlmwin/registry.h"
#include "tlmwin/types.h"

/// Resolving a printer's text library reads its language setting and "xResDll" (printer data in
/// the machine's registry), the driver's folders (through the driver information, also there), the
/// user's UI language, unpacks the language cabinet and lists the installed languages. The
/// workflow of each device-capabilities query and document-properties call resolves it again.
/// This memo answers a repeat by printer name while the registry's change stamp on the calling
/// thread, the user's UI language and the identity (device, inode, size, modification and change
/// times) of every folder and file the resolution looked at are what they were after it. A kept
/// answer spares the repeat the cabinet's unpacking, which replaces only copies that are not up
/// to date: while the cabinet and the folders it was unpacked into are as they were, there is
/// nothing to replace. Thread-safe: one lock.
class TextLibraryPathMemo {
 public:
  /// What a file or folder looked like; `present` false for a path that names nothing.
  struct Identity {
    bool present = false;
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, modified = 0, changed = 0;
    friend bool operator==(Identity const&, Identity const&) = default;
  };

  /// Where a look-up stood, for Keep.
  struct Ticket {
    std::u16string printer;
    std::u16string uiLanguage;
    tlm::platform::RegistryChangeStamp stamp;
    bool usable = false;
  };

  /// The kept path of the printer behind `printer`, true and `path` set; false when none is kept
  /// or anything it depends on changed, `ticket` then says where this look-up stood.
  static bool Find(HANDLE printer, std::u16string const& uiLanguage, std::u16string& path, Ticket& ticket);
  /// Keeps `path`, resolved after the look-up that gave `ticket` from the folders and files named
  /// by the Windows paths `watched`, when these have been still long enough that any later change
  /// shows in their identity (a resolution that just unpacked a cabinet is kept by the next one).
  static void Keep(Ticket const& ticket, std::u16string const& path, std::vector<std::u16string> const& watched);
  /// Forgets every path.
  static void Clear();
};
