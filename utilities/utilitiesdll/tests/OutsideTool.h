// Test helper: runs an outside program (python3, date, base64) with an argument vector, never a
// shell, feeding it bytes on stdin and collecting its stdout.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tlm::testing {

/// Runs `argv` (looked up on PATH) with `extraEnvironment` ("NAME=value") added; answers its
/// stdout when it exits with 0, else nothing.
inline std::optional<std::string> RunTool(std::vector<std::string> const& argv,
                                          std::vector<std::string> const& extraEnvironment = {},
                                          std::string const& input = {}) {
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return std::nullopt;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return std::nullopt;
  }
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    bool replaced = false;
    for (auto const& extra : extraEnvironment)
      replaced |= entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
    if (!replaced) environment.push_back(entry);
  }
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  std::vector<char*> args, envp;
  for (auto const& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (auto const& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(in[1]);
    ::close(out[0]);
    return std::nullopt;
  }
  std::thread writer([fd = in[1], &input] {
    std::size_t put = 0;
    while (put < input.size()) {
      ssize_t n = ::write(fd, input.data() + put, input.size() - put);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      put += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  std::string output;
  char chunk[4096];
  for (;;) {
    ssize_t n = ::read(out[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  writer.join();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

/// The output without its trailing line break.
inline std::string Chomp(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

/// Whether xmllint (without network access) reads `xml` as a well-formed document; false too when
/// xmllint cannot be run.
inline bool XmllintAccepts(std::string const& xml) {
  char name[] = "/tmp/tlmxmllintXXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) return false;
  bool written = true;
  for (std::size_t done = 0; written && done < xml.size();) {
    const ssize_t n = ::write(fd, xml.data() + done, xml.size() - done);
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  const bool accepted = written && RunTool({"xmllint", "--noout", "--nonet", name}).has_value();
  ::unlink(name);
  return accepted;
}

/// Ghostscript's width, in units of 1/`dpi` inch, of the text `text` (Latin-1 or ASCII) set in
/// `points` points of the face fontconfig gives for `face`; none when either tool cannot tell.
/// The Fontmap that names the face's file is written into `folder`.
inline std::optional<double> GhostscriptTextWidth(std::filesystem::path const& folder, std::string const& face,
                                                  std::string const& text, int points, int dpi) {
  std::optional<std::string> const file = RunTool({"fc-match", "-f", "%{file}", face});
  if (!file || file->empty()) return std::nullopt;
  std::filesystem::path const fontmap = folder / "Fontmap";
  std::ofstream(fontmap) << "/TlmMeasuredFace (" << *file << ") ;\n";
  std::string literal;
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') literal += '\\';
    literal += c;
  }
  std::optional<std::string> const width =
      RunTool({"gs", "-q", "-dSAFER", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE", "-sFONTMAP=" + fontmap.string(), "-c",
               "/TlmMeasuredFace findfont " + std::to_string(points) + " scalefont setfont (" + literal +
                   ") stringwidth pop " + std::to_string(dpi) + " mul 72 div == quit"});
  if (!width) return std::nullopt;
  return std::stod(*width);
}

}  // namespace tlm::testing
