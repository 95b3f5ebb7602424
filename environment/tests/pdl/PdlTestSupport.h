// Helpers of the PDL command tests: byte texts for readable expectations, a product folder with a
// command table for a transient ProductData, and outside tools run by argument vector.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "ProductData.h"
#include "TempRoot.h"
#include "tlmwin/handles.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

extern char** environ;

namespace pdltest {

namespace fs = std::filesystem;

/// Bytes as upper-case hexadecimal pairs separated by blanks ("1B 26 6C").
inline std::string Hex(ByteBuffer const& bytes) {
  static char const digits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char byte : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

inline std::string Text(ByteBuffer const& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline void WriteFile(fs::path const& file, std::string const& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

inline std::string ReadFile(fs::path const& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// The sample command table of a controller family, from the sources.
inline std::string SampleTable(std::string const& family) {
  return ReadFile(fs::path(TLM_SOURCE_DIR) / "data" / "products" / "pdl" / (family + "Pdl.xml"));
}

/// A transient product in "C:\pdl" of a fresh root whose mapping names "Table.xml" as its
/// command table; `table` is that file's content (no file when null).
class TransientProduct {
 public:
  explicit TransientProduct(char const* table) {
    fs::path folder = m_root.Path() / "c" / "pdl" / "V5.0";
    WriteFile(folder / "tlmPDLT.map",
              "Model: Talmo Model PDL, 1.3.6.1.4.1.51234.9.9\nFAMPATH: PDLT\nPDL: Table.xml\n");
    if (table) WriteFile(folder / "Table.xml", table);
    m_product.UnpackProductCabFile(CXString(u"C:\\pdl\\none.cab"), CXString(u"C:\\pdl"));
    m_product.Initialize(INVALID_HANDLE_VALUE, u"Talmo Model PDL", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  }
  ProductData& Product() { return m_product; }
  fs::path TablePath() const { return m_root.Path() / "c" / "pdl" / "V5.0" / "Table.xml"; }

 private:
  tlm::testing::TempRoot m_root;
  ProductData m_product;
};

/// The full path of a program on PATH; empty when it is not installed.
inline std::string FindTool(std::string const& name) {
  std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(path, folder, ':')) {
    fs::path candidate = fs::path(folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

/// What a tool run answered: its exit code and its output and errors together.
struct ToolRun {
  int exitCode = -1;
  std::string out;
};

/// Runs a program with an argument vector; its output goes through a file in `folder`. A run
/// that outlasts `seconds` is killed and answers exit code -1.
inline ToolRun RunTool(std::vector<std::string> args, fs::path const& folder, int seconds = 20) {
  fs::path output = folder / ".tool.out";
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ToolRun run;
  if (rc != 0) return run;
  int status = 0;
  bool exited = false;
  for (int waited = 0; waited < seconds * 100; ++waited) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      exited = true;
      break;
    }
    if (done < 0 && errno != EINTR) break;
    ::usleep(10000);
  }
  if (!exited) {
    ::kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    status = -1;
  }
  run.exitCode = exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(output);
  fs::remove(output);
  return run;
}

}  // namespace pdltest
