// HTTP and WSD benchmarks: a 1 MiB download from a loopback nginx through XHttp beside a bare
// libcurl transfer of the same URL, alternately, and a WSD round trip beside a libcurl POST of the
// same envelope.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "../ProcessTiming.h"
#include "NginxPeer.h"
#include "TalmoWsdRequest.h"
#include "TempRoot.h"
#include "WsdPeer.h"
#include "XHttp.h"
#include "tlmwin/SystemRoot.h"

namespace {

using tlm::platform::HostProfile;

size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// One libcurl easy transfer; answers the body.
std::string CurlTransfer(std::string const& url, std::string const* postBody) {
  std::string body;
  CURL* easy = curl_easy_init();
  curl_slist* headers = nullptr;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  if (postBody) {
    headers = curl_slist_append(headers, "Content-Type: application/soap+xml; charset=utf-8");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, postBody->c_str());
  }
  curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  curl_slist_free_all(headers);
  return body;
}

// A 1 MiB download in process through XHttp beside a bare libcurl easy transfer of the same URL,
// alternately from one nginx, so that load on the machine falls on both alike. Each transfer
// must bring the whole MiB, byte for byte, or the run fails. The counters give each one's median
// wall time and their ratio.
void BM_Download1MiB(benchmark::State& state) {
  tlm::testing::TempRoot root;
  tlm::testing::Nginx nginx(root.Path() / "nginx");
  if (!nginx.Ready()) return state.SkipWithError("nginx did not start");
  HostProfile::Set("network", "ports", "80:" + std::to_string(nginx.HttpPort()));
  std::string url = "http://127.0.0.1:" + std::to_string(nginx.HttpPort()) + "/big.bin";
  std::string const expected(1024 * 1024, 'm');
  using Clock = std::chrono::steady_clock;
  // Each answers its seconds, or -1 when the body was not the whole MiB.
  auto throughXHttp = [&] {
    auto start = Clock::now();
    XHttp http;
    ByteBuffer buffer;
    bool ok = http.DownloadHttpContent(u"127.0.0.1", u"big.bin", buffer, true, nullptr, nullptr,
                                       XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTP);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    bool whole = ok && buffer.size() == expected.size() && std::equal(buffer.begin(), buffer.end(), expected.begin());
    return whole ? seconds : -1.0;
  };
  auto bareCurl = [&] {
    auto start = Clock::now();
    std::string body = CurlTransfer(url, nullptr);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return body == expected ? seconds : -1.0;
  };
  // Both once before timing: the layer opens libcurl with its first request, nginx its file.
  if (throughXHttp() < 0 || bareCurl() < 0) return state.SkipWithError("a download was not the whole MiB");
  std::vector<double> ours, peer;
  for (auto _ : state) {
    bool first = ours.size() % 2 == 0;
    double x = first ? throughXHttp() : 0, y = bareCurl();
    if (!first) x = throughXHttp();
    if (x < 0 || y < 0) {
      state.SkipWithError("a download was not the whole MiB");
      break;
    }
    ours.push_back(x);
    peer.push_back(y);
  }
  if (ours.empty()) return;
  state.counters["xhttp_ms"] = benchmark::Counter(tlm::bench::Median(ours) * 1000);
  state.counters["curl_ms"] = benchmark::Counter(tlm::bench::Median(peer) * 1000);
  state.counters["ratio"] = benchmark::Counter(tlm::bench::Median(ours) / tlm::bench::Median(peer));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * 1024 * 1024);
}
BENCHMARK(BM_Download1MiB)->Unit(benchmark::kMillisecond)->Iterations(60);

const char kReply[] =
    "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
    "xmlns:p=\"http://schemas.microsoft.com/windows/2006/08/wdp/print\"><s:Header><a:RelatesTo "
    "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">@MESSAGEID@</a:RelatesTo></s:Header>"
    "<s:Body><p:GetPrinterElementsResponse>"
    "<p:PrinterElements><p:ElementData Valid=\"true\"><p:PrinterStatus><p:PrinterState>Idle</p:PrinterState>"
    "</p:PrinterStatus></p:ElementData></p:PrinterElements></p:GetPrinterElementsResponse></s:Body></s:Envelope>";

void WsdRoundTrip(benchmark::State& state, bool throughRequest) {
  tlm::testing::TempRoot root;
  tlm::testing::WsdPeer peer(root.Path() / "wsd");
  if (peer.Port() <= 0) {
    state.SkipWithError("the canned endpoint did not start");
    return;
  }
  peer.Reply(kReply);
  HostProfile::Set("network", "ports", "3303:" + std::to_string(peer.Port()));
  // The envelope the request sent, posted again by libcurl.
  TalmoWsdRequest::GetPrinterElements(u"127.0.0.1", 2);
  std::ifstream in(peer.RequestFile(1));
  std::string envelope((std::istreambuf_iterator<char>(in)), {});
  std::string url = "http://127.0.0.1:" + std::to_string(peer.Port()) + "/PrinterService/";
  for (auto _ : state) {
    if (throughRequest) {
      if (!TalmoWsdRequest::GetPrinterElements(u"127.0.0.1", 2)) state.SkipWithError("no answer");
    } else {
      if (CurlTransfer(url, &envelope).empty()) state.SkipWithError("no answer");
    }
  }
}

void BM_WsdRoundTrip_Request(benchmark::State& state) { WsdRoundTrip(state, true); }
void BM_WsdRoundTrip_CurlPost(benchmark::State& state) { WsdRoundTrip(state, false); }
BENCHMARK(BM_WsdRoundTrip_Request)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WsdRoundTrip_CurlPost)->Unit(benchmark::kMillisecond);

}  // namespace
