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
                                    {"BM_FindWatermarkWalk", "BM_OneIniRead"},
                                    // Bitmap macros (language 0 PostScript, 1 PCL, 2 PCL XL) against
                                    // decoding plus PNG or PackBits encoding of the same picture.
                                    {"BM_BitmapMacro/dpi:300/colour:1/language:0/iterations:2", "BM_DecodeAndEncode/dpi:300/colour:1/iterations:2"},
                                    {"BM_BitmapMacro/dpi:300/colour:1/language:1/iterations:2", "BM_DecodeAndEncode/dpi:300/colour:1/iterations:2"},
                                    {"BM_BitmapMacro/dpi:300/colour:1/language:2/iterations:2", "BM_DecodeAndEncode/dpi:300/colour:1/iterations:2"},
                                    {"BM_BitmapMacro/dpi:300/colour:0/language:0/iterations:2", "BM_DecodeAndEncode/dpi:300/colour:0/iterations:2"},
                                    {"BM_BitmapMacro/dpi:300/colour:0/language:1/iterations:2", "BM_DecodeAndEncode/dpi:300/colour:0/iterations:2"},
                                    {"BM_BitmapMacro/dpi:300/colour:0/language:2/iterations:2", "BM_DecodeAndEncode/dpi:300/colour:0/iterations:2"},
                                    {"BM_BitmapMacro/dpi:600/colour:1/language:0/iterations:2", "BM_DecodeAndEncode/dpi:600/colour:1/iterations:2"},
                                    {"BM_BitmapMacro/dpi:600/colour:1/language:1/iterations:2", "BM_DecodeAndEncode/dpi:600/colour:1/iterations:2"},
                                    {"BM_BitmapMacro/dpi:600/colour:1/language:2/iterations:2", "BM_DecodeAndEncode/dpi:600/colour:1/iterations:2"},
                                    {"BM_BitmapMacro/dpi:600/colour:0/language:0/iterations:2", "BM_DecodeAndEncode/dpi:600/colour:0/iterations:2"},
                                    {"BM_BitmapMacro/dpi:600/colour:0/language:1/iterations:2", "BM_DecodeAndEncode/dpi:600/colour:0/iterations:2"},
                                    {"BM_BitmapMacro/dpi:600/colour:0/language:2/iterations:2", "BM_DecodeAndEncode/dpi:600/colour:0/iterations:2"}});
}
