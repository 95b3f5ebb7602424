// PhonebookDesktopEntry: the association of phonebook files (*.tpb) with the phonebook editor for
// the current user's desktop: a shared-mime-info package and a desktop entry below the user's
// XDG data folder, and the editor made the type's default only while it has none.
#pragma once

#include <filesystem>
#include <string>

/// Written by a user process for its own user only; each file goes through a temporary file of
/// an unpredictable name and a rename, so a reader sees the old or the new file whole.
class PhonebookDesktopEntry {
 public:
  static constexpr char kMimeType[] = "application/x-talmo-phonebook";
  static constexpr char kDesktopFile[] = "talmo-phonebook.desktop";
  static constexpr char kPackageFile[] = "talmo-phonebook.xml";

  /// The user's data folder: $XDG_DATA_HOME when absolute, else $HOME/.local/share; empty when
  /// neither is known.
  static std::filesystem::path DataHome();
  /// The desktop entry's Exec line for the editor: the path quoted as the desktop entry format
  /// quotes arguments, then "-f %f"; empty for a path that is not absolute or holds a control
  /// character (no Exec line can carry it).
  static std::string ExecLine(std::filesystem::path const& editor);
  /// Writes the package and the entry, refreshes the user's MIME database and, when the type has
  /// no default application yet, makes the entry its default. False when nothing could be written.
  static bool Write(std::filesystem::path const& editor);
};
