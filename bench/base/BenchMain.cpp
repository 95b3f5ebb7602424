// The main of the base library benchmarks: the watermark pairs' ratios, ours over the peer's,
// after the run.
#include "../RatioReporter.h"

int main(int argc, char** argv) {
  return tlm::bench::RunWithRatios(argc, argv,
                                   {{"BM_PackBitsPage", "BM_ZlibLevel1Page"},
                                    {"BM_JpegTempFile", "BM_JpegMemory"},
                                    {"BM_EmitterLineList", "BM_FwriteLineList"},
                                    {"BM_TextWatermark/0", "BM_FreeTypeOutlines"},
                                    {"BM_TextWatermark/1", "BM_FreeTypeOutlines"},
                                    {"BM_TextWatermark/2", "BM_FreeTypeOutlines"},
                                    {"BM_FindWatermarkWalk", "BM_OneIniRead"}});
}
