// A helper program the kernel tests start: it reports its arguments, environment and current
// folder, exits with a code, sleeps, or holds a named mutex, as its first argument says.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/memory.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::platform::Utf16ToUtf8;
using tlm::platform::Utf8ToUtf16;

// Writes the texts NUL-separated, whole, under the final name only when complete.
void Report(const std::string& file, const std::vector<std::string>& parts) {
  std::string temp = file + ".part";
  {
    std::ofstream out(temp, std::ios::binary);
    for (const auto& p : parts) out << p << '\0';
  }
  std::filesystem::rename(temp, file);
}

// argv <out> args...: the arguments as received, then as GetCommandLineW splits them again.
int ReportArguments(int argc, char** argv) {
  std::vector<std::string> parts;
  for (int i = 3; i < argc; ++i) parts.push_back(argv[i]);
  parts.push_back("--");
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 3; i < count; ++i) parts.push_back(Utf16ToUtf8(split[i]));
  LocalFree(split);
  Report(argv[2], parts);
  return 0;
}

// env <out> <name>: the current folder and the variable's value.
int ReportEnvironment(char** argv) {
  const char* value = std::getenv(argv[3]);
  Report(argv[2], {std::filesystem::current_path().string(), value ? value : "<unset>"});
  return 0;
}

// mutex <mode> <name> <ready>: takes the named mutex and then, by mode, holds it until killed
// ("hold"), releases it after 200 ms ("release"), or exits still owning it ("exit").
int UseMutex(char** argv) {
  std::string mode = argv[2];
  std::u16string name = Utf8ToUtf16(argv[3]);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  DWORD wait = WaitForSingleObject(mutex, INFINITE);
  Report(argv[4], {existed ? "existed" : "new", std::to_string(wait)});
  if (mode == "hold") {
    for (;;) pause();
  }
  if (mode == "release") {
    Sleep(200);
    ReleaseMutex(mutex);
  }
  return 0;
}

// exit-race <library>: the process ends while another thread frees the library's only reference,
// just as the library's static destructors run on the exiting thread; the exit must end cleanly.
std::mutex g_raceLock;
std::condition_variable g_raceChanged;
bool g_destructorRunning = false;

void LibraryDestructorRuns() {
  {
    std::lock_guard<std::mutex> guard(g_raceLock);
    g_destructorRunning = true;
  }
  g_raceChanged.notify_all();
  Sleep(300);  // the other thread's FreeLibrary runs meanwhile; then this returns into the library
}

int RaceExitAgainstUnload(char** argv) {
  HMODULE library = LoadLibraryW(Utf8ToUtf16(argv[2]).c_str());
  if (!library) return 101;
  auto setHook = reinterpret_cast<void (*)(void (*)())>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "TlmKernelTestOnUnload")));
  if (!setHook) return 102;
  setHook(&LibraryDestructorRuns);
  std::thread([library] {
    std::unique_lock<std::mutex> guard(g_raceLock);
    g_raceChanged.wait(guard, [] { return g_destructorRunning; });
    guard.unlock();
    FreeLibrary(library);
  }).detach();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "argv" && argc >= 3) return ReportArguments(argc, argv);
  if (mode == "env" && argc >= 4) return ReportEnvironment(argv);
  if (mode == "exit" && argc >= 3) return std::atoi(argv[2]);
  if (mode == "sleep" && argc >= 3) {
    Sleep(static_cast<DWORD>(std::atoi(argv[2])));
    return 0;
  }
  if (mode == "mutex" && argc >= 5) return UseMutex(argv);
  if (mode == "exit-race" && argc >= 3) return RaceExitAgainstUnload(argv);
  return 100;
}
