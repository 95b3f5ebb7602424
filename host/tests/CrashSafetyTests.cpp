// tlmhost printer add, install and reinstall killed at any moment: the next tlmhost finds every
// printer whole (record and model identity), no TCP/IP port without a printer, an installed-model
// list that names only drivers that are there, the root's files as before or as after the whole
// change and no temporary left; and the journal that makes it so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"
#include "tlmwin/unicode.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tlm::testing::TlmhostRun;
using tlm::platform::Utf16ToUtf8;

constexpr char16_t kPrinters[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
constexpr char16_t kTcpPorts[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports";
constexpr char16_t kDrivers[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3";

void Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

std::vector<std::u16string> Subkeys(const char16_t* path) {
  std::vector<std::u16string> names;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD size = 256;
    if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, size);
  }
  RegCloseKey(key);
  return names;
}

// The text of a value, or nothing when it is missing.
std::optional<std::u16string> Text(const std::u16string& key, const char16_t* value) {
  WCHAR data[512];
  DWORD size = sizeof data;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), value, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::u16string(data);
}

TEST(CrashSafety, KilledPrinterAddAndInstallLeaveNoHalfWrittenPrinterOrOrphanPort) {
  tlm::testing::TempRoot root;
  bool package = fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv");
  auto timed = [&](std::vector<std::string> args) {
    auto start = Clock::now();
    EXPECT_EQ(tlm::testing::RunTlmhost(root.Path(), args).exitCode, 0) << args[0];
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  };
  // How long whole runs take, so that the kills fall anywhere inside one.
  auto addTime = timed({"printer", "add", "Warm", "--port", "10.200.0.1"});
  auto installTime = package ? timed({"install"}) : addTime;
  auto modelTime = package ? timed({"printer", "add", "Warm model", "--model", "Talmo Model 31"}) : addTime;

  std::mt19937 random(20261231);
  for (int i = 0; i < 36; ++i) {
    std::vector<std::string> args = {"printer", "add", "P" + std::to_string(i), "--port",
                                     "10.201." + std::to_string(i) + ".1"};
    auto time = addTime;
    if (package && i % 3 == 1) {
      args.insert(args.end(), {"--model", "Talmo Model 25"});
      time = modelTime;
    } else if (package && i % 3 == 2) {
      args = {"install"};
      time = installTime;
    }
    std::uniform_int_distribution<long> delay(0, time.count() * 11 / 10);
    pid_t pid = tlm::testing::StartTlmhost(args);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(pid, SIGKILL);
    Wait(pid);
  }
  // The next tlmhost undoes what the killed ones left half-done.
  ASSERT_EQ(tlm::testing::RunTlmhost(root.Path(), {"printer", "list"}).exitCode, 0);

  std::vector<std::u16string> printerPorts;
  std::string halfWritten;
  for (const auto& name : Subkeys(kPrinters)) {
    std::u16string key = std::u16string(kPrinters) + u"\\" + name;
    auto port = Text(key, u"Port"), driver = Text(key, u"Printer Driver");
    if (port) printerPorts.push_back(*port);
    if (!Text(key, u"Name") || !port || !driver) {
      halfWritten += " " + Utf16ToUtf8(name);
      continue;
    }
    if (driver->rfind(u"Talmo Model", 0) == 0) {
      EXPECT_TRUE(Text(key + u"\\PrinterDriverData", u"xProdUID")) << "printer without its model identity: "
                                                                   << Utf16ToUtf8(name);
    }
  }
  for (const auto& port : Subkeys(kTcpPorts)) {
    bool used = false;
    for (const auto& p : printerPorts) used = used || tlm::platform::EqualsNoCase(p, port);
    EXPECT_TRUE(used) << "orphan port " << Utf16ToUtf8(port);
  }
  EXPECT_FALSE(fs::exists(root.Path() / "spool" / "tlmhost.journal"));
  // AddPrinterW writes a printer's whole record in one registry transaction, so a kill leaves
  // the printer whole or absent.
  EXPECT_TRUE(halfWritten.empty()) << "half-written printer keys" << halfWritten;

  // The installed-model list is whole and names only drivers that are in.
  fs::path list;
  for (const auto& entry : fs::recursive_directory_iterator(root.Path()))
    if (entry.path().filename() == "tlmmodels.tsv") list = entry.path();
  if (package) {
    ASSERT_FALSE(list.empty());
  }
  std::ifstream in(list);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::u16string model = tlm::platform::Utf8ToUtf16(line.substr(0, line.find('\t')));
    EXPECT_TRUE(Text(std::u16string(kDrivers) + u"\\" + model, u"Data File")) << "listed without its driver: " << line;
  }
}

// The journal's line: the step's kind, a tab, the name in hex of its UTF-8.
std::string JournalLine(const std::string& kind, const std::string& name) {
  static const char kDigits[] = "0123456789abcdef";
  std::string line = kind + "\t";
  for (unsigned char c : name) {
    line += kDigits[c >> 4];
    line += kDigits[c & 15];
  }
  return line + "\n";
}

TEST(CrashSafety, AJournalLeftBehindIsUndoneByTheNextTlmhostUnlessItsChangeIsWhole) {
  tlm::testing::TempRoot root;
  auto tlmhost = [&](std::vector<std::string> args) { return tlm::testing::RunTlmhost(root.Path(), std::move(args)); };
  ASSERT_EQ(tlmhost({"port", "add", "IP_10.5.5.5", "--host", "10.5.5.5"}).exitCode, 0);
  ASSERT_EQ(tlmhost({"printer", "add", "Left", "--port", "IP_10.5.5.5"}).exitCode, 0);
  ASSERT_EQ(tlmhost({"port", "add", "IP_10.5.5.6", "--host", "10.5.5.6"}).exitCode, 0);
  fs::path journal = root.Path() / "spool" / "tlmhost.journal", marker = root.Path() / "marker";

  // A printer add killed after its printer: the printer and then its port go; a cut last line
  // is a step that had not begun.
  std::ofstream(journal) << JournalLine("port", "IP_10.5.5.5") << JournalLine("printer", "Left") << "port\t49";
  TlmhostRun list = tlm::testing::RunTlmhost(root.Path(), {"printer", "list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_EQ(list.out, "");
  EXPECT_FALSE(fs::exists(journal));
  std::string ports = tlmhost({"port", "list"}).out;
  EXPECT_EQ(ports.find("IP_10.5.5.5"), std::string::npos) << ports;
  EXPECT_NE(ports.find("IP_10.5.5.6"), std::string::npos) << ports;

  // A change whose completing file holds what the journal says is whole: nothing is undone.
  std::ofstream(marker) << "done";
  std::ofstream(journal) << JournalLine("port", "IP_10.5.5.6")
                         << JournalLine("complete", marker.string() + std::string(1, '\0') + "done");
  EXPECT_EQ(tlmhost({"form", "list"}).exitCode, 0);
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_NE(tlmhost({"port", "list"}).out.find("IP_10.5.5.6"), std::string::npos);

  // A journal that others could have written is not acted on; a file outside the root never is.
  tlm::testing::TempRoot outside;
  fs::path precious = outside.Path() / "precious";
  std::ofstream(precious) << "keep";
  setenv("TLM_ROOT", root.Path().c_str(), 1);
  std::ofstream(journal) << JournalLine("port", "IP_10.5.5.6");
  fs::permissions(journal, fs::perms::others_write, fs::perm_options::add);
  EXPECT_NE(tlmhost({"port", "list"}).out.find("IP_10.5.5.6"), std::string::npos);
  TlmhostRun refused = tlmhost({"printer", "add", "Other"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("a change journal of another user is waiting"), std::string::npos) << refused.err;
  fs::remove(journal);
  std::ofstream(journal) << JournalLine("file", precious.string());
  EXPECT_EQ(tlmhost({"port", "list"}).exitCode, 0);
  EXPECT_TRUE(fs::exists(precious));
  EXPECT_FALSE(fs::exists(journal));
}

// A change whose completing file already holds what the journal says (a reinstall writes the list
// it wrote before) is whole from the moment its completion is recorded: a kill then undoes
// nothing of it, but what it may have left of its temporaries still goes.
TEST(CrashSafety, AWholeChangeLeftInTheJournalStillLosesItsTemporaries) {
  tlm::testing::TempRoot root;
  auto tlmhost = [&](std::vector<std::string> args) { return tlm::testing::RunTlmhost(root.Path(), std::move(args)); };
  ASSERT_EQ(tlmhost({"port", "add", "IP_10.5.5.7", "--host", "10.5.5.7"}).exitCode, 0);
  const fs::path folder = root.Path() / "lists", journal = root.Path() / "spool" / "tlmhost.journal";
  fs::create_directory(folder);
  std::ofstream(folder / "list") << "same";
  std::ofstream(folder / ".list.abc123.tmp") << "sa";
  std::ofstream(folder / "other") << "kept";
  std::ofstream(journal) << JournalLine("port", "IP_10.5.5.7")
                         << JournalLine("temporaries", (folder.string() + '\0') + ".list.")
                         << JournalLine("complete", (folder / "list").string() + '\0' + "same");
  EXPECT_EQ(tlmhost({"form", "list"}).exitCode, 0);
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_FALSE(fs::exists(folder / ".list.abc123.tmp"));
  EXPECT_EQ(tlm::testing::ReadWholeFile(folder / "list"), "same");
  EXPECT_TRUE(fs::exists(folder / "other"));
  EXPECT_NE(tlmhost({"port", "list"}).out.find("IP_10.5.5.7"), std::string::npos);
}

// The files and folders of a root, a line each, leaving out what the registry's database and
// the machine's keys keep of their own (journals, shared memory, keys made on first use), and the
// users' own state the driver writes for them (their keys, their desktop's file associations),
// which, like their registry hives, no spooler change undoes.
std::string Listing(const fs::path& root) {
  std::vector<std::string> lines;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    std::string relative = it->path().lexically_relative(root).string();
    if (relative.rfind("registry.db", 0) == 0 || relative.rfind("hives", 0) == 0 || relative == "spool/tlmhost.lock" ||
        relative == "protect" || relative == "protect/machine.key" || relative.rfind("users", 0) == 0 ||
        relative.rfind("desktop", 0) == 0)
      continue;
    std::string kind = it->is_symlink() ? " link" : it->is_directory() ? "/" : " " + std::to_string(it->file_size());
    lines.push_back(relative + kind);
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

TEST(CrashSafety, KilledInstallAndModelAddLeaveOneOfTheTwoWholeStatesFilesIncluded) {
  if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv")) GTEST_SKIP() << "the driver package is not built";
  const std::vector<std::string> add = {"printer", "add", "M", "--model", "Talmo Model 25"};
  // The whole states: a fresh root, an installed one, one with a printer of a model.
  std::string fresh, installed, added;
  std::chrono::microseconds installTime{}, addTime{};
  {
    tlm::testing::TempRoot root;
    fs::path out = root.Path().parent_path() / (root.Path().filename().string() + ".out");
    auto run = [&](const std::vector<std::string>& args) {
      auto start = Clock::now();
      pid_t pid = tlm::testing::StartTlmhost(args, out.string(), out.string());
      EXPECT_GT(pid, 0);
      Wait(pid);
      return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    };
    run({"printer", "list"});
    fresh = Listing(root.Path());
    installTime = run({"install"});
    installed = Listing(root.Path());
    addTime = run(add);
    added = Listing(root.Path());
    fs::remove(out);
  }
  ASSERT_NE(fresh, installed);
  ASSERT_NE(installed, added);
  std::mt19937 random(20270101);
  for (int round = 0; round < 16; ++round) {
    bool installing = round % 2 == 0;
    tlm::testing::TempRoot root;
    fs::path out = root.Path().parent_path() / (root.Path().filename().string() + ".out");
    auto quiet = [&](const std::vector<std::string>& args) {
      pid_t pid = tlm::testing::StartTlmhost(args, out.string(), out.string());
      Wait(pid);
    };
    quiet({"printer", "list"});
    if (!installing) quiet({"install"});
    auto time = installing ? installTime : addTime;
    std::uniform_int_distribution<long> delay(0, time.count());
    pid_t pid = tlm::testing::StartTlmhost(installing ? std::vector<std::string>{"install"} : add, out.string(),
                                           out.string());
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(pid, SIGKILL);
    Wait(pid);
    quiet({"printer", "list"});  // undoes what the killed one left half-done
    fs::remove(out);
    std::string now = Listing(root.Path());
    if (installing) {
      EXPECT_TRUE(now == fresh || now == installed) << "round " << round << ": install left\n" << now;
    } else {
      EXPECT_TRUE(now == installed || now == added) << "round " << round << ": printer add left\n" << now;
    }
  }
}

// What a killed reinstall may have left of the model list's temporary (".tlmmodels.tsv.*.tmp").
std::vector<std::string> ModelListTemporaries(const fs::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.path().filename().string().rfind(".tlmmodels.tsv.", 0) == 0) found.push_back(entry.path().string());
  return found;
}

// Waits until a file whose name begins with `prefix` is made in the folder `watch` watches, or
// `pid` has ended, or a second has passed: whether the file was seen.
bool WaitForCreation(int watch, const std::string& prefix, pid_t pid) {
  alignas(inotify_event) char buffer[4096];
  for (auto end = Clock::now() + std::chrono::seconds(1); Clock::now() < end;) {
    pollfd ready{watch, POLLIN, 0};
    if (poll(&ready, 1, 1) == 1) {
      ssize_t n = read(watch, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        auto* event = reinterpret_cast<inotify_event*>(buffer + at);
        if (event->len > 0 && std::string(event->name).rfind(prefix, 0) == 0) return true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
  }
  return false;
}

// A reinstall writes the same model list an install wrote, so its journal finds the change whole
// as soon as the completion is recorded: killed at any moment, also while the list's temporary
// is there, it leaves no temporary and the install as whole as before.
TEST(CrashSafety, AReinstallKilledAtAnyMomentLeavesNoTemporaryAndTheInstallWhole) {
  if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv")) GTEST_SKIP() << "the driver package is not built";
  tlm::testing::TempRoot root;
  fs::path out = root.Path().parent_path() / (root.Path().filename().string() + ".out");
  auto run = [&](const std::vector<std::string>& args) {
    auto start = Clock::now();
    pid_t pid = tlm::testing::StartTlmhost(args, out.string(), out.string());
    EXPECT_GT(pid, 0);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args[0] << ": " << tlm::testing::ReadWholeFile(out);
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  };
  run({"install"});
  const std::string installed = Listing(root.Path());
  const auto reinstallTime = run({"install"});
  ASSERT_EQ(Listing(root.Path()), installed);
  const fs::path talmo = root.Path() / "drivers" / "x64" / "3" / "Talmo";
  ASSERT_TRUE(fs::is_directory(talmo));

  // After every kill the next tlmhost recovers the journal: no temporary, no journal, the install
  // as it was, and every model the list names has its driver.
  int round = 0;
  auto killedThenRecovered = [&](pid_t pid) {
    kill(pid, SIGKILL);
    Wait(pid);
    run({"printer", "list"});
    SCOPED_TRACE("round " + std::to_string(round++));
    EXPECT_EQ(ModelListTemporaries(root.Path()), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(root.Path() / "spool" / "tlmhost.journal"));
    EXPECT_EQ(Listing(root.Path()), installed);
    std::ifstream list(talmo / "tlmmodels.tsv");
    std::string line;
    std::getline(list, line);
    while (std::getline(list, line)) {
      std::u16string model = tlm::platform::Utf8ToUtf16(line.substr(0, line.find('\t')));
      EXPECT_TRUE(Text(std::u16string(kDrivers) + u"\\" + model, u"Data File")) << "listed without its driver: " << line;
    }
  };
  // Moments spread over the whole run, one later than the other.
  constexpr int kSpread = 24;
  for (int i = 0; i < kSpread; ++i) {
    pid_t pid = tlm::testing::StartTlmhost({"install"}, out.string(), out.string());
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(reinstallTime * 11 / 10 * i / kSpread);
    killedThenRecovered(pid);
  }
  // Moments inside the list's write: from its temporary's creation on, a little later each time.
  int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, talmo.c_str(), IN_CREATE), 0);
  int caught = 0;
  for (int i = 0; i < 12; ++i) {
    pid_t pid = tlm::testing::StartTlmhost({"install"}, out.string(), out.string());
    ASSERT_GT(pid, 0);
    if (WaitForCreation(watch, ".tlmmodels.tsv.", pid)) {
      std::this_thread::sleep_for(std::chrono::microseconds(50 * i));
      kill(pid, SIGSTOP);
      caught += ModelListTemporaries(root.Path()).empty() ? 0 : 1;
    }
    killedThenRecovered(pid);
  }
  close(watch);
  fs::remove(out);
  // How many kills found the temporary there; the moments depend on the machine's speed.
  RecordProperty("killedWithTheTemporaryThere", caught);
}

}  // namespace
