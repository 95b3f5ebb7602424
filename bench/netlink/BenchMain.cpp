// The main of the network library benchmarks: each of our transports runs beside the field
// library doing the same work (net-snmp, libcurl, getaddrinfo), and after the run the ratio of
// each pair's real time per iteration is printed, ours over the peer's; the download runs both
// alternately and gives its ratio as a counter.
#include "../RatioReporter.h"

int main(int argc, char** argv) {
  return tlm::bench::RunWithRatios(argc, argv,
                                   {
                                       {"BM_CodecBuildGet10", "BM_NetSnmpBuildGet10"},
                                       {"BM_CodecParseAnswer10", "BM_NetSnmpParseAnswer10"},
                                       {"BM_TransactionV1Get/real_time", "BM_NetSnmpV1Get/real_time"},
                                       {"BM_TransactionV3Get/real_time", "BM_NetSnmpV3Get/real_time"},
                                       {"BM_CachedIPAddress", "BM_GetAddrInfo"},
                                       {"BM_WsdRoundTrip_Request", "BM_WsdRoundTrip_CurlPost"},
                                       {"BM_DiscoverySweep24/iterations:2/real_time",
                                        "BM_NetSnmpAsyncSweep24/iterations:2/real_time"},
                                   });
}
