// LocalFiles: dropped URIs and help pages checked before anything is opened.
#include "LocalFiles.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <glib.h>

namespace faxbook::gtk {

namespace {

bool IsRegularFile(std::string const& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

struct GFreeDeleter {
  void operator()(gchar* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<gchar, GFreeDeleter>;

}  // namespace

std::optional<std::string> LocalFileOfUri(std::string const& uri) {
  if (uri.size() > 64 * 1024) return std::nullopt;
  GError* error = nullptr;
  gchar* host = nullptr;
  GString_ path(g_filename_from_uri(uri.c_str(), &host, &error));
  GString_ hostOwner(host);
  if (error) g_error_free(error);
  if (!path) return std::nullopt;
  // Another machine's file is not ours to open, whatever the desktop mounted for it.
  if (host && std::string(host) != "localhost") return std::nullopt;
  std::string local(path.get());
  if (local.empty() || local[0] != '/' || !IsRegularFile(local)) return std::nullopt;
  return local;
}

std::optional<std::string> HelpPageUri(std::string const& page, std::string const& indexPage) {
  if (page.empty() || indexPage.empty() || page[0] != '/' || indexPage[0] != '/') return std::nullopt;
  std::error_code ec;
  auto folder = std::filesystem::weakly_canonical(std::filesystem::path(indexPage).parent_path(), ec);
  if (ec) return std::nullopt;
  auto target = std::filesystem::weakly_canonical(page, ec);
  // The page itself must lie in the index's folder: no "..", no link leading elsewhere.
  if (ec || target.parent_path() != folder || !IsRegularFile(target.string())) return std::nullopt;
  GError* error = nullptr;
  GString_ uri(g_filename_to_uri(target.c_str(), nullptr, &error));
  if (error) g_error_free(error);
  if (!uri) return std::nullopt;
  return std::string(uri.get());
}

}  // namespace faxbook::gtk
