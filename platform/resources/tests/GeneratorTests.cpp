// The resource generator refuses bad tables with the file and line of the fault and writes nothing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct GeneratorRun {
  int status = -1;
  std::string errors;
};

// Runs the generator on one table (kind "strings" or "binary") in a folder of its own.
GeneratorRun Generate(const fs::path& folder, const std::string& kind, const std::string& table) {
  fs::create_directories(folder);
  std::ofstream(folder / "table.tsv", std::ios::binary) << table;
  std::ofstream(folder / "tables") << kind << "\t1033\t\t" << (folder / "table.tsv").string() << "\n";
  const std::string list = (folder / "tables").string();
  const std::string output = (folder / "out.cpp").string();
  const std::string errors = (folder / "errors.txt").string();
  std::vector<std::string> args = {TLM_PYTHON, TLM_RESOURCE_GENERATOR, "--tables", list, "--output", output};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  GeneratorRun run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &run.status, 0);
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(errors);
  run.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

}  // namespace

TEST(ResourceGenerator, RefusesBadTablesWithTheirLine) {
  char pattern[] = "/tmp/tlmresgen.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path base = pattern;
  struct Case {
    std::string kind;
    std::string table;
    std::string message;
  } cases[] = {
      {"strings", "1\tOne\n1\tAgain\n", "table.tsv:2: id 1 appears twice"},
      {"strings", "# comment\n\n5\t\n", "table.tsv:3: a text may not be empty"},
      {"strings", "5\tbad \\q escape\n", "table.tsv:1: unknown escape \\q"},
      {"strings", "5\t\\u12\n", "table.tsv:1: \\u needs four hexadecimal digits"},
      {"strings", "5\tends with \\\n", "table.tsv:1: the text ends with a lone backslash"},
      {"strings", "70000\tToo high\n", "table.tsv:1: the id must be a number from 0 to 65535"},
      {"strings", "x\tNo number\n", "table.tsv:1: the id must be a number"},
      {"strings", "no tab here\n", "table.tsv:1: expected id<TAB>text"},
      {"binary", "RT_RCDATA\t1\tmissing.bin\n", "table.tsv:1: the file"},
      {"binary", "RT_STRING\t1\ttable.tsv\n", "table.tsv:1: string resources belong in a string table"},
      {"binary", "RT_RCDATA\t#x\ttable.tsv\n", "table.tsv:1: \"#\" must be followed by a number"},
      {"binary", "RT_RCDATA\t0\ttable.tsv\n", "table.tsv:1: an integer type or id must be from 1 to 65535"},
      {"binary", "RT_RCDATA\t1\ttable.tsv\nRT_RCDATA\t#1\ttable.tsv\n", "table.tsv:2: the resource 10 1"},
      {"binary", "RT_RCDATA\t1\n", "table.tsv:1: expected type<TAB>name-or-id<TAB>file"},
  };
  int n = 0;
  for (const Case& c : cases) {
    fs::path folder = base / std::to_string(n++);
    GeneratorRun run = Generate(folder, c.kind, c.table);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) != 0) << c.table;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(folder / "out.cpp")) << c.table;
  }
  GeneratorRun good = Generate(base / "good", "strings", "1\tOne\n");
  EXPECT_TRUE(WIFEXITED(good.status) && WEXITSTATUS(good.status) == 0) << good.errors;
  EXPECT_TRUE(fs::exists(base / "good/out.cpp"));
  std::error_code ec;
  fs::remove_all(base, ec);
}
