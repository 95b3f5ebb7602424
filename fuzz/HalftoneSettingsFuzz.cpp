// Fuzz target of the halftone settings-file reader: the input is a settings file's text, read for
// a PCL5 and a PCL XL job with every switch test in play; a matrix it yields must fit its sizes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "PclHalftone.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  for (std::uint64_t pdl : {std::uint64_t{0x80}, std::uint64_t{0x40}}) {
    PclHalftoneJob job;
    job.pdlFlags = pdl;
    job.ratedSpeed = 55;
    job.fax = pdl == 0x40;
    job.resolutionName = u"1200 x 1200 x 3";
    job.applicationName = u"WINWORD.EXE";
    ByteBuffer bytes;
    int x = 0, y = 0;
    bool const found = PclHalftone::ReadSettingsFile(data, size, job, bytes, x, y);
    if (found != !bytes.empty()) std::abort();
    if (found && (x < 0 || y < 0 || x > 256 || y > 256 || bytes.size() != static_cast<std::size_t>(x) * y)) std::abort();
    if (!found && (x != 0 || y != 0)) std::abort();
  }
  return 0;
}
