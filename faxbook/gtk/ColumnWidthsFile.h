// ColumnWidthsFile: the widths of the main list's columns as the user last left them, kept per
// user in a key file of the user's configuration folder ($XDG_CONFIG_HOME or ~/.config).
#pragma once

#include <filesystem>
#include <vector>

namespace faxbook::gtk {

/// Reads and writes "tlm/tlmfaxbook.conf" below a configuration folder.
class ColumnWidthsFile {
 public:
  /// The widest column a stored width may give, in pixels.
  static constexpr int kMaxWidth = 4000;
  /// The most columns a file may name.
  static constexpr std::size_t kMaxColumns = 16;

  /// The file below `configFolder` (the user's: g_get_user_config_dir()).
  explicit ColumnWidthsFile(std::filesystem::path const& configFolder);

  /// The stored widths; none when the file is missing, is no regular file, is larger than any
  /// real one, or does not hold one sound list of widths.
  std::vector<int> Read() const;
  /// Writes the widths through a new file renamed over the old one (the folder made first,
  /// open to its user only); false when it cannot.
  bool Write(std::vector<int> const& widths) const;

  std::filesystem::path const& Path() const { return m_oPath; }

 private:
  std::filesystem::path m_oPath;
};

}  // namespace faxbook::gtk
