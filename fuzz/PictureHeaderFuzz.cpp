// libFuzzer target of the picture header check: any bytes as a picture file, its header judged
// without decoding, then loaded: a file the loader takes is one the header check takes too.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CBmpWaterMark.h"
#include "tlmwin/paths.h"
#include "tlmwin/windows.h"

namespace {

constexpr char16_t kFile[] = u"C:\\pictures\\fuzzed";

void Check(bool condition) {
  if (!condition) std::abort();
}

// A system root of the target's own when the run has none (the libFuzzer build).
void OwnRoot() {
  if (std::getenv("TLM_ROOT")) return;
  std::string folder = (std::filesystem::temp_directory_path() / "tlm-picfuzz-XXXXXX").string();
  if (!mkdtemp(folder.data())) std::abort();
  setenv("TLM_ROOT", folder.c_str(), 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool const ready = (OwnRoot(), true);
  (void)ready;
  std::filesystem::path const path = tlm::platform::MapPath(kFile);
  std::filesystem::create_directories(path.parent_path());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
  }
  bool const fits = PictureFileFits(kFile);
  HGLOBAL const dib = LoadImageAsDib(kFile);
  if (dib) {
    Check(fits);
    GlobalFree(dib);
  }
  return 0;
}
