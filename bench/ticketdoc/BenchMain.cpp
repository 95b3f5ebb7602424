// The main of the print-ticket document benchmarks: each runs beside a peer doing the same work
// (libxml2, OpenSSL's Base64 decoder, the attribute-bytes list alone, libxml2's tree calls and text writer), and
// the ratios (ours over the peer's) are printed after the run; the XPS copy reports its ratio as counters.
#include "../RatioReporter.h"

int main(int argc, char** argv) {
  return tlm::bench::RunWithRatios(argc, argv,
                                   {{"BM_TicketFeatureQueries/20", "BM_Libxml2FeatureQueries/20"},
                                    {"BM_TicketFeatureQueries/200", "BM_Libxml2FeatureQueries/200"},
                                    {"BM_TicketConstruction/200", "BM_Libxml2ReadMemory/200"},
                                    {"BM_TicketGetDevmode/20", "BM_Libxml2DecodeBlock/20"},
                                    {"BM_TicketGetDevmode/200", "BM_Libxml2DecodeBlock/200"},
                                    {"BM_AttributeBytesReadCommit", "BM_AttributeBytesImportExport"},
                                    {"BM_DevmodeFromTicketString/20", "BM_Libxml2ReadTicketText/20"},
                                    {"BM_DevmodeFromTicketString/200", "BM_Libxml2ReadTicketText/200"},
                                    {"BM_AddOrReplacePageMediaSize", "BM_Libxml2ReplacePageMediaSize"},
                                    {"BM_SaxHandlerWritePage", "BM_Libxml2TextWriterPage"}});
}
