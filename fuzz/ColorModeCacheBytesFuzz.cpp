// Fuzz target: the cache bytes of the colour-mode and custom-paper-type helpers (either form of the
// colour modes), and their device answers (CIM-XML and custom paper types); what was read is
// written back and must read again the same.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ByteBuffer.h"
#include "K47CustomType.h"
#include "VelmoorVCDs.h"

namespace {

bool Same(std::vector<VelmoorVCDs::_VCD> const& a, std::vector<VelmoorVCDs::_VCD> const& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name.Compare(b[i].name) != 0 || a[i].type != b[i].type || a[i].slot != b[i].slot) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  ByteBuffer bytes(data, static_cast<DWORD>(size));

  std::vector<VelmoorVCDs::_VCD> modes;
  VelmoorVCDs::ReadCacheBytes(bytes, modes);
  if (modes.size() > size / 6) __builtin_trap();  // every entry holds at least six bytes
  ByteBuffer again;
  VelmoorVCDs::WriteCacheBytes(modes, again);
  std::vector<VelmoorVCDs::_VCD> back;
  VelmoorVCDs::ReadCacheBytes(again, back);
  if (!Same(modes, back)) __builtin_trap();

  std::vector<CXString> names;
  K47CustomType::ReadCacheBytes(bytes, names);
  ByteBuffer written;
  K47CustomType::WriteCacheBytes(names, written);
  std::vector<CXString> reread;
  K47CustomType::ReadCacheBytes(written, reread);
  if (reread.size() != names.size()) __builtin_trap();

  try {
    std::vector<VelmoorVCDs::_VCD> answered;
    if (VelmoorVCDs::ReadColorModes(bytes, answered))
      for (VelmoorVCDs::_VCD const& mode : answered)
        if (mode.slot < 1 || mode.slot > 10 || VelmoorVCDs::GetIndexedVCD(6020 + mode.slot, answered) == nullptr)
          __builtin_trap();
    std::vector<CXString> papers;
    K47CustomType::ReadCustomPaperTypes(bytes, papers);
  } catch (...) {
  }
  return 0;
}
