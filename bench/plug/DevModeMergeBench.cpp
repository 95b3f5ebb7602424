// The plug-in's DEVMODE merge as the base driver asks for it, on a printer of a sample model that
// tlmhost installed: a first-level hit and a miss (the merge through the workflow's data model)
// against a plain copy of the same DEVMODE; the miss also reports how far it raised the peak of
// the process's resident memory.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../PeakMemory.h"
#include "TempRoot.h"
#include "XDevmode.h"
#include "tlmwin/printoem.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr CLSID kClsidOemUi = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};
constexpr char kModel[] = "Talmo Model 31";
constexpr char16_t kPrinter[] = u"Merge Bench";

fs::path BuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

// Runs the built tlmhost with `args` in the current root; true when it exits with 0.
bool Tlmhost(std::vector<std::string> args) {
  std::string const program = (BuildFolder() / "bin" / "tlmhost").string();
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int const started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return started == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}


/// A fresh root with the sample printer installed, its DEVMODE, and the plug-in's UI object.
class MergeRoot {
 public:
  MergeRoot() {
    std::string const printer(kPrinter, kPrinter + std::char_traits<char16_t>::length(kPrinter));
    if (!Tlmhost({"install"}) || !Tlmhost({"printer", "add", printer, "--model", kModel})) return;
    std::u16string name(kPrinter);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(name.data(), &printer_, &defaults)) return;
    LONG const size = DocumentPropertiesW(nullptr, printer_, name.data(), nullptr, nullptr, 0);
    if (size <= 0) return;
    devmode.resize(static_cast<std::size_t>(size));
    if (DocumentPropertiesW(nullptr, printer_, name.data(), reinterpret_cast<PDEVMODEW>(devmode.data()), nullptr,
                            DM_OUT_BUFFER) != IDOK)
      return;
    auto const* dm = reinterpret_cast<DEVMODEW const*>(devmode.data());
    devmode.resize(std::size_t{dm->dmSize} + dm->dmDriverExtra);
    module_ = dlopen((BuildFolder() / "bin" / "tlmplug.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module_) return;
    auto get = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, LPVOID*)>(dlsym(module_, "DllGetClassObject"));
    void* factory = nullptr;
    if (!get || get(kClsidOemUi, IID_IClassFactory, &factory) != S_OK) return;
    void* object = nullptr;
    static_cast<IClassFactory*>(factory)->CreateInstance(nullptr, IID_IPrintOemUI2, &object);
    static_cast<IClassFactory*>(factory)->Release();
    ui_ = static_cast<IPrintOemUI2*>(object);
  }
  ~MergeRoot() {
    if (ui_) ui_->Release();
    if (printer_) ClosePrinter(printer_);
  }
  MergeRoot(MergeRoot const&) = delete;
  MergeRoot& operator=(MergeRoot const&) = delete;

  bool Ready() const { return ui_ && !devmode.empty(); }
  /// The merge of `input` into `out` (a copy of it), as the base driver asks for it; false when
  /// the plug-in failed it.
  bool Merge(std::vector<BYTE>& input, std::vector<BYTE>& out) {
    std::memcpy(out.data(), input.data(), input.size());
    auto* in = reinterpret_cast<DEVMODEW*>(input.data());
    auto* merged = reinterpret_cast<DEVMODEW*>(out.data());
    OEMDMPARAM param{};
    param.cbSize = sizeof param;
    param.hPrinter = printer_;
    param.pPublicDMIn = in;
    param.pPublicDMOut = merged;
    param.pOEMDMIn = XDevmode::GetOemDevmodeFromDevmode(in);
    param.pOEMDMOut = XDevmode::GetOemDevmodeFromDevmode(merged);
    param.cbBufSize = XDevmode::kOemDevmodeSize;
    return SUCCEEDED(ui_->DevMode(OEMDM_MERGE, &param));
  }

  tlm::testing::TempRoot root;
  std::vector<BYTE> devmode;

 private:
  HANDLE printer_ = nullptr;
  void* module_ = nullptr;  // stays loaded: the plug-in unloads itself once its owner thread lets go
  IPrintOemUI2* ui_ = nullptr;
};

MergeRoot& Root() {
  static MergeRoot root;
  return root;
}

void BM_DevModeMergeFirstLevelHit(benchmark::State& state) {
  MergeRoot& root = Root();
  if (!root.Ready()) {
    state.SkipWithError("the driver package is not built");
    return;
  }
  std::vector<BYTE> input = root.devmode, out(input.size());
  root.Merge(input, out);  // the miss that fills the first level for this input
  for (auto _ : state) {
    if (!root.Merge(input, out)) {
      state.SkipWithError("the plug-in failed the merge");
      break;
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DevModeMergeFirstLevelHit);

void BM_DevModeMergeMiss(benchmark::State& state) {
  MergeRoot& root = Root();
  if (!root.Ready()) {
    state.SkipWithError("the driver package is not built");
    return;
  }
  std::vector<BYTE> input = root.devmode, out(input.size());
  auto* dm = reinterpret_cast<DEVMODEW*>(input.data());
  tlm::bench::ResetPeak();
  double const before = tlm::bench::StatusMegabytes("VmRSS:");
  // Kept across the benchmark's runs: a number of copies never asked for before in this root.
  static short copies = 100;
  for (auto _ : state) {
    // No cache level knows an input with a number of copies never asked for.
    dm->dmCopies = ++copies;
    dm->dmFields |= DM_COPIES;
    if (!root.Merge(input, out)) {
      state.SkipWithError("the plug-in failed the merge");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.counters["peak_rss_growth_kib"] = (tlm::bench::PeakMegabytes() - before) * 1024.0;
  state.counters["devmode_bytes"] = static_cast<double>(input.size());
}
// In nanoseconds as its peer, so that the ratio compares like with like.
BENCHMARK(BM_DevModeMergeMiss)->Iterations(20);

void BM_PeerMergeDevmodeMemcpy(benchmark::State& state) {
  MergeRoot& root = Root();
  if (!root.Ready()) {
    state.SkipWithError("the driver package is not built");
    return;
  }
  std::vector<BYTE> out(root.devmode.size());
  for (auto _ : state) {
    std::memcpy(out.data(), root.devmode.data(), root.devmode.size());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PeerMergeDevmodeMemcpy);

}  // namespace
