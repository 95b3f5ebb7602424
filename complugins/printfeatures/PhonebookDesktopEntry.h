// PhonebookDesktopEntry: the association of phonebook files (*.tpb) with the phonebook editor for
// a desktop: a shared-mime-info package and a desktop entry below the desktop's XDG data folder,
// and the editor made the type's default (in its XDG configuration folder) only while it has none.
// The driver's own registration writes the emulated machine's desktop, inside the system root;
// only a user's explicit request writes the user's real one.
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

  /// The data and configuration folders of one desktop.
  struct Desktop {
    std::filesystem::path data, config;
  };
  /// The emulated machine's desktop of the current user: folders of that user inside the system
  /// root, never the user's own home.
  static Desktop RootDesktop();
  /// The user's real desktop: $XDG_DATA_HOME (else $HOME/.local/share) and $XDG_CONFIG_HOME (else
  /// $HOME/.config), each only when absolute; empty folders when unknown.
  static Desktop UserDesktop();
  /// The desktop entry's Exec line for the editor: the path quoted as the desktop entry format
  /// quotes arguments, then "-f %f"; empty for a path that is not absolute or holds a control
  /// character (no Exec line can carry it).
  static std::string ExecLine(std::filesystem::path const& editor);
  /// Writes the package and the entry into `desktop`, refreshes its MIME database and, when the
  /// type has no default application there yet, makes the entry its default. False, writing
  /// nothing, when the editor is no program that exists (an entry must never name a missing one)
  /// or a folder is unknown; false too when nothing could be written.
  static bool Write(std::filesystem::path const& editor, Desktop const& desktop);
};
