// libFuzzer target of the printer UI's readers of outside input: the input is taken as a
// PrintUIEntryW command line (UTF-16) and as an INF file naming the model "Model".
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "printui/InfDriver.h"
#include "printui/PrintUiCommandLine.h"

namespace {

// The INF file the input is written to, removed when the process ends.
struct InfFile {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tlm-printui-fuzz-" + std::to_string(getpid()) + ".inf");
  ~InfFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string line(size / 2, u'\0');
  if (!line.empty()) std::memcpy(line.data(), data, line.size() * 2);
  DWORD error = 0;
  tlm::platform::printui::ParsePrintUiCommandLine(line.c_str(), error);

  static const InfFile inf;
  {
    std::ofstream out(inf.path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  tlm::platform::printui::ReadInfDriver(inf.path, u"Model");
  return 0;
}
