// HTTP and WSD benchmarks: a 1 MiB download from a loopback nginx through XHttp beside a bare
// libcurl transfer of the same URL, and a WSD round trip beside a libcurl POST of the same envelope.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <fstream>
#include <string>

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

void Download(benchmark::State& state, bool throughXHttp) {
  tlm::testing::TempRoot root;
  tlm::testing::Nginx nginx(root.Path() / "nginx");
  if (!nginx.Ready()) {
    state.SkipWithError("nginx did not start");
    return;
  }
  HostProfile::Set("network", "ports", "80:" + std::to_string(nginx.HttpPort()));
  std::string url = "http://127.0.0.1:" + std::to_string(nginx.HttpPort()) + "/big.bin";
  for (auto _ : state) {
    std::size_t size = 0;
    if (throughXHttp) {
      XHttp http;
      ByteBuffer buffer;
      http.DownloadHttpContent(u"127.0.0.1", u"big.bin", buffer, true, nullptr, nullptr,
                               XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTP);
      size = buffer.size();
    } else {
      size = CurlTransfer(url, nullptr).size();
    }
    if (size != 1024 * 1024) state.SkipWithError("short download");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024 * 1024);
}

void BM_Download1MiB_XHttp(benchmark::State& state) { Download(state, true); }
void BM_Download1MiB_BareCurl(benchmark::State& state) { Download(state, false); }
BENCHMARK(BM_Download1MiB_XHttp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download1MiB_BareCurl)->Unit(benchmark::kMillisecond);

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
