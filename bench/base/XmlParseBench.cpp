// Parsing a generated 1 MB job-ticket-like document through MicrosoftXmlParser, against the parse
// time that xmllint itself reports for the same file ("--timing --repeat": 100 parses and frees,
// without the start of the program). BM_XmlParse_1MB carries the ratio as a counter.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
  DocumentFile(DocumentFile const&) = delete;
  DocumentFile& operator=(DocumentFile const&) = delete;
  std::string path;
};

std::string const& DocumentPath() {
  static DocumentFile const file;
  return file.path;
}

// Runs "xmllint --noout --timing --repeat <file>" and answers the milliseconds of one parse from
// its report "100 iterations took N ms"; negative when xmllint is missing or reports nothing.
double XmllintMillisecondsPerParse() {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string file = DocumentPath();
  char program[] = "xmllint";
  char noout[] = "--noout";
  char timing[] = "--timing";
  char repeat[] = "--repeat";
  char* argv[] = {program, noout, timing, repeat, file.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string report;
  if (rc == 0) {
    char buffer[1024];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report.clear();
  }
  close(fds[0]);
  std::size_t at = report.find(" iterations took ");
  if (at == std::string::npos) return -1;
  std::size_t start = report.rfind('\n', at);
  start = start == std::string::npos ? 0 : start + 1;
  double count = std::atof(report.c_str() + start);
  double total = std::atof(report.c_str() + at + 17);
  return count > 0 ? total / count : -1;
}

double XmllintMilliseconds() {
  static double const ms = XmllintMillisecondsPerParse();
  return ms;
}

void BM_XmlParse_1MB(benchmark::State& state) {
  MicrosoftXmlParser parser(u"xxx", false);
  const std::string& text = Document();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    parser.parse(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned long>(text.size()));
    benchmark::ClobberMemory();
  }
  double ours = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  double lint = XmllintMilliseconds();
  if (lint > 0) {
    state.counters["xmllint_ms"] = lint;
    state.counters["ratio_to_xmllint"] = ours / lint;
  }
}
BENCHMARK(BM_XmlParse_1MB)->Unit(benchmark::kMillisecond);

// xmllint's own parse time of the same file, one run of 100 parses an iteration.
void BM_XmllintParse_1MB(benchmark::State& state) {
  for (auto _ : state) {
    double ms = XmllintMillisecondsPerParse();
    if (ms <= 0) {
      state.SkipWithError("xmllint is not installed or gave no timing");
      break;
    }
    state.SetIterationTime(ms / 1000.0);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
}
BENCHMARK(BM_XmllintParse_1MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
