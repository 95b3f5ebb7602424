// libFuzzer target of the watermark store's readers: any bytes as a user's watermark file, walked
// as the watermark list walks it, every listed id's kind and keys read and its object loaded.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CTxtWaterMark.h"
#include "WatermarkIni.h"
#include "WatermarkStore.h"
#include "tlmwin/paths.h"

namespace {

constexpr char16_t kFile[] = u"C:\\wm\\TlmWmV5.ini";
// The store never hands out ids above this, and the walk never reaches past it.
constexpr int kLargestId = 65535;

void Check(bool condition) {
  if (!condition) std::abort();
}

// A system root of the target's own when the run has none (the libFuzzer build).
void OwnRoot() {
  if (std::getenv("TLM_ROOT")) return;
  std::string folder = (std::filesystem::temp_directory_path() / "tlm-wmfuzz-XXXXXX").string();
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

  WCHAR name[256];
  int next = -2;
  Check(xWmFindWatermark(kFile, 0, name, 256, &next) == 1);
  int walked = 0;
  while (next > 0) {
    int const id = next;
    Check(xWmFindWatermark(kFile, id, name, 256, &next) == 1);
    Check(next == -2 || (next > id && next <= kLargestId));  // the walk only moves on
    XWMTYPE_ENUM const kind = xWmGetType(kFile, id);
    Check(kind == XWMTYPE_TEXT || kind == XWMTYPE_BITMAP);
    xWmGetIntFromIni(u"Density", id, kFile);
    xWmGetStrFromIni(u"FontFaceName", id, kFile);
    if (kind == XWMTYPE_TEXT) {
      CTxtWaterMark mark(id, kFile, nullptr, true);
      Check(mark.GetText().GetLength() <= 255);
      Check(mark.GetName().GetLength() <= 255);
      Check(mark.GetTimeStampFormat() >= 0 && mark.GetTimeStampFormat() <= 7);
      Check(mark.GetDateTimeAutoUpdate() == 0 || mark.GetDateTimeAutoUpdate() == 1);
    }
    Check(++walked <= kLargestId);
  }
  xWmGetMacroId(kFile);
  return 0;
}
