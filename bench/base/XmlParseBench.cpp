// Parsing a generated 1 MB job-ticket-like document through MicrosoftXmlParser against xmllint
// --noout on the same file (pair BM_XmlParse_1MB / BM_XmllintParse_1MB; the second includes
// starting the program).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "MicrosoftXmlParser.h"

extern char** environ;

namespace {

// About 1 MB of nested elements with attributes and text.
std::string const& Document() {
  static std::string const text = [] {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JobTicket version=\"2\">\n";
    for (int i = 0; s.size() < 1024 * 1024; ++i) {
      s += "  <Feature name=\"feature" + std::to_string(i) + "\" kind=\"option\">\n";
      s += "    <Value id=\"" + std::to_string(i * 7) + "\">value &amp; text " + std::to_string(i) + "</Value>\n";
      s += "    <Range min=\"0\" max=\"" + std::to_string(i % 100) + "\"/>\n  </Feature>\n";
    }
    return s + "</JobTicket>\n";
  }();
  return text;
}

// The document in a temporary file for xmllint, removed at exit.
struct DocumentFile {
  DocumentFile()
      : path((std::filesystem::temp_directory_path() / ("tlm-xmlbench-" + std::to_string(getpid()) + ".xml")).string()) {
    std::ofstream(path, std::ios::binary) << Document();
  }
  ~DocumentFile() { std::remove(path.c_str()); }
  std::string path;
};

void BM_XmlParse_1MB(benchmark::State& state) {
  MicrosoftXmlParser parser(u"xxx", false);
  const std::string& text = Document();
  for (auto _ : state) {
    parser.parse(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned long>(text.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_XmlParse_1MB)->Unit(benchmark::kMillisecond);

void BM_XmllintParse_1MB(benchmark::State& state) {
  static DocumentFile const document;
  char program[] = "xmllint";
  char noout[] = "--noout";
  std::string file = document.path;
  char* argv[] = {program, noout, file.data(), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("xmllint is not installed");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("xmllint rejected the document");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
}
BENCHMARK(BM_XmllintParse_1MB)->Unit(benchmark::kMillisecond);

}  // namespace
