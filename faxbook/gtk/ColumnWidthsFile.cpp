// ColumnWidthsFile: the main list's column widths in a GLib key file, read without following a
// FIFO or device (a read that could block) and written whole through GLib's temporary-and-rename.
#include "ColumnWidthsFile.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

namespace faxbook::gtk {

namespace {

constexpr char kGroup[] = "MainWindow";
constexpr char kKey[] = "ColumnWidths";
// A real file is a few dozen bytes.
constexpr off_t kMaxFileBytes = 64 * 1024;

struct KeyFileFree {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;

// The file's bytes when it is a regular file of a sane size; opened without blocking, so that a
// FIFO planted at the name cannot hold the program up.
bool ReadSmallRegularFile(std::filesystem::path const& path, std::string& bytes) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFileBytes;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (ok && got < bytes.size()) {
      ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
  }
  close(fd);
  return ok;
}

}  // namespace

ColumnWidthsFile::ColumnWidthsFile(std::filesystem::path const& configFolder)
    : m_oPath(configFolder / "tlm" / "tlmfaxbook.conf") {}

std::vector<int> ColumnWidthsFile::Read() const {
  std::string bytes;
  if (!ReadSmallRegularFile(m_oPath, bytes)) return {};
  KeyFile file(g_key_file_new());
  if (!g_key_file_load_from_data(file.get(), bytes.data(), bytes.size(), G_KEY_FILE_NONE, nullptr)) return {};
  gsize count = 0;
  GError* error = nullptr;
  gint* values = g_key_file_get_integer_list(file.get(), kGroup, kKey, &count, &error);
  if (error) g_error_free(error);
  std::vector<int> widths;
  bool sound = values && count > 0 && count <= kMaxColumns;
  for (gsize i = 0; sound && i < count; ++i) {
    sound = values[i] > 0 && values[i] <= kMaxWidth;
    widths.push_back(values[i]);
  }
  g_free(values);
  return sound ? widths : std::vector<int>{};
}

bool ColumnWidthsFile::Write(std::vector<int> const& widths) const {
  if (widths.empty() || widths.size() > kMaxColumns) return false;
  std::string folder = m_oPath.parent_path().string();
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return false;
  KeyFile file(g_key_file_new());
  g_key_file_set_integer_list(file.get(), kGroup, kKey, const_cast<gint*>(widths.data()), widths.size());
  gsize length = 0;
  gchar* text = g_key_file_to_data(file.get(), &length, nullptr);
  // g_file_set_contents writes a new file beside the old one (created exclusively) and renames
  // it over: a reader sees the old file or the new one, never a part.
  bool written = text && g_file_set_contents(m_oPath.c_str(), text, static_cast<gssize>(length), nullptr);
  g_free(text);
  return written;
}

}  // namespace faxbook::gtk
