// XHttp against Debian's nginx on 127.0.0.1 (ports 80 and 443 reached through the host profile's
// port map, the test's CA given through the host profile), and against silent loopback servers.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "HiveValue.h"
#include "../../../platform/http/tests/LoopbackHttpServer.h"
#include "NginxPeer.h"
#include "SnmpdPeer.h"
#include "TempRoot.h"
#include "XHttp.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/registry.h"
#include "tlmwin/security.h"
#include "tlmwin/ui.h"
#include "tlmwin/unicode.h"

namespace {

// Armed by a test: the client's read and close calls as XHttp makes them, so that a read still
// pending when its attempt closes the request is filled at that moment, as the client's thread
// may fill it until the closing is reported. Otherwise they only pass the calls on.
std::atomic<bool> gFillPendingReadOnClose{false};
std::atomic<void*> gLastReadBuffer{nullptr};
std::atomic<DWORD> gLastReadSize{0};

}  // namespace

extern "C" BOOL WinHttpReadData(HINTERNET request, LPVOID buffer, DWORD size, LPDWORD read) {
  static auto real = reinterpret_cast<BOOL (*)(HINTERNET, LPVOID, DWORD, LPDWORD)>(dlsym(RTLD_NEXT, "WinHttpReadData"));
  if (gFillPendingReadOnClose) {
    gLastReadBuffer = buffer;
    gLastReadSize = size;
  }
  return real(request, buffer, size, read);
}

extern "C" BOOL WinHttpCloseHandle(HINTERNET handle) {
  static auto real = reinterpret_cast<BOOL (*)(HINTERNET)>(dlsym(RTLD_NEXT, "WinHttpCloseHandle"));
  if (gFillPendingReadOnClose)
    if (void* buffer = gLastReadBuffer.exchange(nullptr)) std::memset(buffer, 'x', gLastReadSize);
  return real(handle);
}

namespace {

using Clock = std::chrono::steady_clock;
using tlm::platform::HostProfile;
using P = XHttp::HTTP_DOWNLOAD_PROTOCOLS;

std::string Text(ByteBuffer const& buffer) { return std::string(buffer.begin(), buffer.end()); }

// The protocol memory of `host` as the user's hive file holds it ("type:hex"), empty when absent.
std::string StoredProtocol(std::filesystem::path const& root, std::string const& host) {
  return tlm::testing::UserHiveValue(root, "HTTP_DOWNLOAD_PROTOCOLS", host);
}

class XHttpNginx : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nginx_.Ready()) << "nginx did not start";
    MapPorts(nginx_.HttpPort(), nginx_.HttpsPort());
    HostProfile::Set("http", "ca_file", nginx_.CaFile().string());
  }
  static void MapPorts(int http, int https) {
    HostProfile::Set("network", "ports", "80:" + std::to_string(http) + ", 443:" + std::to_string(https));
  }
  void AllowClearCredentials(char16_t const* host) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Talmo\\PrinterDriver\\V5.0\\HTTP_CLEARTEXT_CREDENTIALS", 0,
                              nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD one = 1;
    RegSetValueExW(key, host, 0, REG_DWORD, reinterpret_cast<BYTE const*>(&one), sizeof one);
    RegCloseKey(key);
  }

  tlm::testing::TempRoot root_;
  tlm::testing::Nginx nginx_{root_.Path() / "nginx"};
};

TEST_F(XHttpNginx, AnswersOfTheServerOverEitherProtocol) {
  struct Case {
    char16_t const* path;
    bool ok;
    std::string body;  // what the buffer holds after "<" was in it
  };
  const std::string hello = "hello from the device\n";
  const Case cases[] = {
      {u"hello.txt", true, "<" + hello},
      {u"empty.txt", true, "<"},  // an empty 200 leaves the buffer as it was
      {u"secure/jobs.xml", false, "<"},  // 401 without credentials
      {u"missing.txt", false, "<"},      // 404
      {u"redirect", true, "<" + hello},  // followed by the platform
      {u"chunked.html", true, "<first 127.0.0.1 last\n"},
      {u"/hello.txt", true, "<" + hello},  // a leading "/" is sent as it stands
  };
  for (P protocol : {XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTP, XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTPS}) {
    for (Case const& c : cases) {
      XHttp http;
      ByteBuffer buffer(1, '<');
      EXPECT_EQ(http.DownloadHttpContent(u"127.0.0.1", c.path, buffer, true, nullptr, nullptr, protocol), c.ok)
          << int(protocol);
      EXPECT_EQ(Text(buffer), c.body) << int(protocol);
    }
  }
  std::string log = nginx_.AccessLogHolding(false, "\"GET /secure/jobs.xml HTTP/1.1\" 401");
  EXPECT_NE(log.find("\"GET /hello.txt HTTP/1.1\" 200"), std::string::npos);
  EXPECT_EQ(log.find("//hello.txt"), std::string::npos);
  EXPECT_NE(log.find("\"GET /secure/jobs.xml HTTP/1.1\" 401"), std::string::npos);
}

TEST_F(XHttpNginx, CredentialsOpenTheSecureFolderOverTlsOnly) {
  XHttp http;
  ByteBuffer buffer;
  std::u16string user = u"operator", password = u"s3cret-Pass", wrong = u"nope";
  EXPECT_FALSE(http.DownloadHttpContent(u"127.0.0.1", u"secure/jobs.xml", buffer, true, user.c_str(), wrong.c_str(),
                                        XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTPS));
  EXPECT_TRUE(buffer.empty());
  EXPECT_TRUE(http.DownloadHttpContent(u"127.0.0.1", u"secure/jobs.xml", buffer, true, user.c_str(), password.c_str(),
                                       XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTPS));
  EXPECT_EQ(Text(buffer), "<jobs/>\n");
  // Plain HTTP with credentials sends nothing, unless the host's setting allows it.
  buffer.clear();
  EXPECT_FALSE(http.DownloadHttpContent(u"127.0.0.1", u"secure/jobs.xml", buffer, true, user.c_str(), password.c_str(),
                                        XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTP));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(nginx_.AccessLog(false), "");
  AllowClearCredentials(u"127.0.0.1");
  EXPECT_TRUE(http.DownloadHttpContent(u"127.0.0.1", u"secure/jobs.xml", buffer, true, user.c_str(), password.c_str(),
                                       XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTP));
  EXPECT_EQ(Text(buffer), "<jobs/>\n");

  // A redirect from TLS down to plain HTTP is not followed, with or without credentials. nginx
  // writes a request's log line after the answer has gone out, so wait for the last download's line
  // before taking the log as it stands.
  std::string before;
  for (int i = 0; i < 200; ++i) {
    before = nginx_.AccessLog(false);
    if (before.find("\"GET /secure/jobs.xml HTTP/1.1\" 200") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(before.find("\"GET /secure/jobs.xml HTTP/1.1\" 200"), std::string::npos);
  buffer.clear();
  EXPECT_FALSE(http.DownloadHttpContent(u"127.0.0.1", u"down", buffer, true, user.c_str(), password.c_str(),
                                        XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTPS));
  EXPECT_FALSE(http.DownloadHttpContent(u"127.0.0.1", u"down", buffer, true, nullptr, nullptr,
                                        XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTPS));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(nginx_.AccessLog(false), before);
  EXPECT_NE(nginx_.AccessLogHolding(true, "\"GET /down HTTP/1.1\" 302").find("\"GET /down HTTP/1.1\" 302"),
            std::string::npos);
}

TEST_F(XHttpNginx, AutomaticFormRemembersOnlyAFallback) {
  XHttp http;
  ByteBuffer buffer;
  ASSERT_TRUE(http.DownloadHttpContent(u"127.0.0.1", u"hello.txt", buffer, true, nullptr, nullptr));
  EXPECT_EQ(StoredProtocol(root_.Path(), "127.0.0.1"), "");  // HTTPS worked at once
  EXPECT_EQ(nginx_.AccessLog(false), "");

  // A CA that did not sign the server: the TLS attempt fails, plain HTTP works and is remembered.
  HostProfile::Set("http", "ca_file", nginx_.OtherCaFile().string());
  ByteBuffer second;
  ASSERT_TRUE(http.DownloadHttpContent(u"127.0.0.1", u"hello.txt", second, true, nullptr, nullptr));
  EXPECT_EQ(Text(second), "hello from the device\n");
  EXPECT_EQ(StoredProtocol(root_.Path(), "127.0.0.1"), "4:00000000");
  std::string tlsLog = nginx_.AccessLog(true);
  ByteBuffer third;
  ASSERT_TRUE(http.DownloadHttpContent(u"127.0.0.1", u"hello.txt", third, true, nullptr, nullptr));
  EXPECT_EQ(nginx_.AccessLog(true), tlsLog);  // the next download begins with HTTP

  // With credentials the fallback to plain HTTP is not taken.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Talmo\\PrinterDriver\\V5.0\\HTTP_DOWNLOAD_PROTOCOLS", 0,
                          KEY_WRITE, &key),
            ERROR_SUCCESS);
  RegDeleteValueW(key, u"127.0.0.1");
  RegCloseKey(key);
  std::string httpLog = nginx_.AccessLogOf(false, 2);  // the second and third downloads
  std::u16string user = u"operator", password = u"s3cret-Pass";
  ByteBuffer secret;
  EXPECT_FALSE(http.DownloadHttpContent(u"127.0.0.1", u"secure/jobs.xml", secret, true, user.c_str(), password.c_str()));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(nginx_.AccessLog(false), httpLog);
}

TEST_F(XHttpNginx, BufferHoldsOnlyTheSecondAttemptsBody) {
  // Over TLS the body comes slowly and the time limit ends the attempt part way; HTTP then
  // serves the whole body fast.
  std::filesystem::copy_file(nginx_.Document("big.bin"), nginx_.Document("part.bin"));
  XHttp http(nullptr, 1500, nullptr);
  ByteBuffer buffer(3, 'p');
  ASSERT_TRUE(http.DownloadHttpContent(u"127.0.0.1", u"part.bin", buffer, true, nullptr, nullptr));
  ASSERT_EQ(buffer.size(), 3u + 1024 * 1024);
  EXPECT_EQ(Text(buffer).substr(0, 4), "pppm");
  EXPECT_NE(nginx_.AccessLogHolding(true, "/part.bin").find("/part.bin"), std::string::npos);  // the TLS attempt was made
}

std::vector<WPARAM> gPercents;
LRESULT ProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP + 201 && lParam == 1) gPercents.push_back(wParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(XHttpNginx, ProgressRisesStrictly) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = ProgressProc;
  windowClass.lpszClassName = u"XHttpProgressTest";
  RegisterClassExW(&windowClass);
  HWND window = CreateWindowExW(0, u"XHttpProgressTest", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  gPercents.clear();
  XHttp http(nullptr, window);
  ByteBuffer buffer;
  ASSERT_TRUE(http.DownloadHttpContent(u"127.0.0.1", u"big.bin", buffer, true, nullptr, nullptr,
                                       XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTP));
  ASSERT_FALSE(gPercents.empty());
  EXPECT_GE(gPercents.front(), 1u);
  EXPECT_EQ(gPercents.back(), 100u);
  for (std::size_t i = 1; i < gPercents.size(); ++i) EXPECT_GT(gPercents[i], gPercents[i - 1]);
  // Without a progress window nothing is sent.
  gPercents.clear();
  XHttp quiet;
  ASSERT_TRUE(quiet.DownloadHttpContent(u"127.0.0.1", u"big.bin", buffer, true, nullptr, nullptr,
                                        XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTP));
  EXPECT_TRUE(gPercents.empty());
  DestroyWindow(window);
}

TEST_F(XHttpNginx, StopEndsTheAttempt) {
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Signalled mid-body: the attempt ends within 100 ms.
  XHttp http(stop, nullptr);
  ByteBuffer buffer;
  std::atomic<Clock::time_point> signalled{};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    signalled = Clock::now();
    SetEvent(stop);
  });
  EXPECT_FALSE(http.DownloadHttpContent(u"127.0.0.1", u"slow/big.bin", buffer, true, nullptr, nullptr,
                                        XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTP));
  auto ended = Clock::now();
  stopper.join();
  EXPECT_LT(ended - signalled.load(), std::chrono::milliseconds(100));
  EXPECT_TRUE(buffer.empty());

  // Already signalled: nothing is sent by any form.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string http0 = nginx_.AccessLog(false), https0 = nginx_.AccessLog(true);
  EXPECT_FALSE(http.DownloadHttpContent(u"127.0.0.1", u"hello.txt", buffer, true, nullptr, nullptr));
  EXPECT_FALSE(http.DownloadHttpContentToFile(u"127.0.0.1", u"hello.txt", u"unused", true, nullptr, nullptr,
                                              XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTPS));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(nginx_.AccessLog(false), http0);
  EXPECT_EQ(nginx_.AccessLog(true), https0);
  CloseHandle(stop);
}

// A read is still pending when the stop event ends an attempt: the client may fill its block until
// it reports the request closed, so the block outlives the closing (it was freed before the
// handles were closed).
TEST_F(XHttpNginx, AReadPendingAtTheStopKeepsItsBlockUntilTheRequestIsClosed) {
#if defined(__SANITIZE_THREAD__)
  // The stand-in fills the block on the closing thread, beside the client's own thread: a use
  // after free is for AddressSanitizer to see, and ThreadSanitizer would see the stand-in's race.
  GTEST_SKIP() << "a check for AddressSanitizer";
#endif
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  XHttp http(stop, nullptr);
  ByteBuffer buffer;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SetEvent(stop);
  });
  gFillPendingReadOnClose = true;
  EXPECT_FALSE(http.DownloadHttpContent(u"127.0.0.1", u"slow/big.bin", buffer, true, nullptr, nullptr,
                                        XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTP));
  gFillPendingReadOnClose = false;
  gLastReadBuffer = nullptr;
  stopper.join();
  EXPECT_TRUE(buffer.empty());
  CloseHandle(stop);
}

TEST_F(XHttpNginx, FullUrlsAndFiles) {
  struct Case {
    char16_t const* url;
    P protocol;
    bool ok;
  };
  const Case cases[] = {
      {u"https://127.0.0.1/hello.txt", XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTP, true},  // the argument chooses
      {u"HTTP://127.0.0.1/hello.txt", XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTPS, true},
      {u"127.0.0.1/hello.txt", XHttp::HTTP_DOWNLOAD_PROTOCOL_AUTOMATIC, true},
      {u"127.0.0.1", XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTP, false},                   // no "/" after the host
      {u"x-http://127.0.0.1/hello.txt", XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTP, false},  // a scheme only at the start
  };
  for (Case const& c : cases) {
    XHttp http;
    ByteBuffer buffer;
    http.DownloadHttpContentToByteBufferUsingFullURL(c.url, true, nullptr, nullptr, c.protocol, buffer);
    EXPECT_EQ(!buffer.empty(), c.ok) << int(c.protocol);
  }
  std::string log = nginx_.AccessLogHolding(false, "GET /hello.txt");
  EXPECT_NE(log.find("GET /hello.txt"), std::string::npos);

  auto file = root_.Path() / "download.txt";
  XHttp http;
  EXPECT_TRUE(http.DownloadHttpContentToFileUsingFullURL(u"http://127.0.0.1/hello.txt",
                                                         CXString(file.string().c_str()), true, nullptr, nullptr,
                                                         XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTP));
  EXPECT_EQ(tlm::testing::ReadFile(file), "hello from the device\n");
  EXPECT_FALSE(http.DownloadHttpContentToFile(u"127.0.0.1", u"missing.txt", CXString(file.string().c_str()), true,
                                              nullptr, nullptr, XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTP));
  EXPECT_EQ(tlm::testing::ReadFile(file), "hello from the device\n");  // untouched by a failure
}

// The user's record names a configuration script: the download goes through the proxy it names
// (nginx itself, which serves what it is asked for as a proxy); without a script, as before.
TEST_F(XHttpNginx, AConfigurationScriptChoosesTheProxy) {
  std::string proxy = "127.0.0.1:" + std::to_string(nginx_.HttpPort());
  std::ofstream(nginx_.Document("proxy.pac"))
      << "function FindProxyForURL(url, host) {\n"
      << "  return host == \"printer.example\" ? \"PROXY " << proxy << "; DIRECT\" : \"DIRECT\";\n}\n";
  WCHAR login[256] = {};
  DWORD size = 256;
  ASSERT_TRUE(GetUserNameW(login, &size));
  std::string section = "proxy." + tlm::platform::Utf16ToUtf8(login);
  HostProfile::Set(section, "autoconfig_url", "http://" + proxy + "/proxy.pac");

  XHttp http;
  ByteBuffer buffer;
  EXPECT_TRUE(http.DownloadHttpContent(u"printer.example", u"hello.txt", buffer, false, nullptr, nullptr,
                                       XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTP));
  EXPECT_EQ(Text(buffer), "hello from the device\n");
  std::string log = nginx_.AccessLogHolding(false, "/hello.txt HTTP/1.1\" 200");
  EXPECT_NE(log.find("\"GET /proxy.pac HTTP/1.1\" 200"), std::string::npos) << log;
  EXPECT_NE(log.find("\"GET http://printer.example:" + std::to_string(nginx_.HttpPort()) + "/hello.txt HTTP/1.1\" 200"),
            std::string::npos)
      << log;
  // A script that does not run leaves the session's setting: here no proxy at all.
  std::ofstream(nginx_.Document("proxy.pac")) << "function FindProxyForURL(url, host) {";
  ByteBuffer failed;
  http.DownloadHttpContent(u"127.0.0.1", u"hello.txt", failed, false, nullptr, nullptr,
                           XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTP);
  EXPECT_EQ(Text(failed), "hello from the device\n");
  EXPECT_EQ(nginx_.AccessLog(false).find("GET http://127.0.0.1"), std::string::npos);
}

TEST(XHttpSilent, EachAttemptEndsAtTheTimeLimit) {
  tlm::testing::TempRoot root;
  tlm::testing::LoopbackHttpServer plain({""}), tls({""});  // accept, never answer
  HostProfile::Set("network", "ports",
                   "80:" + std::to_string(plain.Port()) + ", 443:" + std::to_string(tls.Port()));
  XHttp http(nullptr, 700, nullptr);
  ByteBuffer buffer;
  auto start = Clock::now();
  EXPECT_FALSE(http.DownloadHttpContent(u"127.0.0.1", u"status.xml", buffer, true, nullptr, nullptr));
  auto took = Clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(1300));  // two attempts of 700 ms each
  EXPECT_LT(took, std::chrono::milliseconds(3000));
  EXPECT_EQ(plain.Requests(), 1u);
  EXPECT_EQ(tls.Requests(), 1u);
}

}  // namespace

namespace {

// What tlmhost writes (its errors too, unless dropped) and its exit code.
tlm::testing::ProgramRun Tlmhost(std::vector<std::string> arguments,
                                 tlm::testing::Errors errors = tlm::testing::Errors::Joined,
                                 std::vector<std::string> const& environment = {}) {
  arguments.insert(arguments.begin(), tlm::testing::BuiltProgram("tlmhost"));
  return tlm::testing::RunProgram(arguments, errors, environment);
}

TEST_F(XHttpNginx, TlmhostHttpGetShowsTheBody) {
  EXPECT_EQ(Tlmhost({"http", "get", "127.0.0.1", "hello.txt", "--protocol", "http"}).output, "hello from the device");
  auto secret = root_.Path() / "password";
  std::ofstream(secret) << tlm::testing::Nginx::kPassword << "\n";
  EXPECT_EQ(Tlmhost({"http", "get", "127.0.0.1", "secure/jobs.xml", "--user", "operator", "--password-file",
                     secret.string()})
                .output,
            "<jobs/>");
  auto failed = Tlmhost({"http", "get", "127.0.0.1", "missing.txt", "--protocol", "https"}, tlm::testing::Errors::Dropped);
  EXPECT_EQ(failed.exitCode, 1) << failed.output;
  auto wrong = Tlmhost({"http", "get", "127.0.0.1"}, tlm::testing::Errors::Dropped);
  EXPECT_EQ(wrong.exitCode, 2) << wrong.output;
}

// A download neither loads nor binds net-snmp, which only the version 3 requests call: the
// loader's own trace of the files it opens names the network library and not net-snmp.
TEST_F(XHttpNginx, TlmhostHttpGetLoadsNoNetSnmp) {
  std::string traced = Tlmhost({"http", "get", "127.0.0.1", "hello.txt", "--protocol", "http"},
                               tlm::testing::Errors::Joined, {"LD_DEBUG=files"})
                           .output;
  EXPECT_NE(traced.find("hello from the device"), std::string::npos) << traced;
  EXPECT_NE(traced.find("libtlmnetlink.so"), std::string::npos) << traced;
  EXPECT_EQ(traced.find("libnetsnmp"), std::string::npos) << traced;
}

}  // namespace
