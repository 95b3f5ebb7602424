// WinHttpGetProxyForUrl against Debian's nginx on 127.0.0.1 serving configuration scripts: the
// proxies a script names, its failures as WinHTTP's errors, and the bounds on what it may cost.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../../../communications/commdll/tests/NginxPeer.h"
#include "PipedProcess.h"
#include "RunSelfAs.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/memory.h"
#include "tlmwin/unicode.h"
#include "tlmwin/winhttp.h"

namespace {

using Clock = std::chrono::steady_clock;
using tlm::platform::HostProfile;
using tlm::platform::Utf16ToUtf8;
using tlm::platform::Utf8ToUtf16;

// A script that sends one host through a proxy and every other one directly.
constexpr char kScript[] = R"(function FindProxyForURL(url, host) {
  if (host == "printer.example") return "PROXY 127.0.0.1:3128; DIRECT";
  if (dnsDomainIs(host, ".farm.example")) return "SOCKS 10.0.0.1:1080; PROXY a.example:8080; PROXY b.example:81";
  return "DIRECT";
})";

class ProxyScript : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nginx_.Ready()) << "nginx did not start";
    Serve("proxy.pac", kScript);
    Serve("broken.pac", "function FindProxyForURL(url, host) { return \"DIRECT\" +; }");
    Serve("throws.pac", "function FindProxyForURL(url, host) { throw new Error(\"no\"); }");
    Serve("nothing.pac", "var answer = \"DIRECT\";");
    Serve("endless.pac", "function FindProxyForURL(url, host) { for (;;) {} }");
    Serve("greedy.pac",
          "function FindProxyForURL(url, host) { var a = []; for (;;) a.push(new Array(1 << 20).join('x')); }");
    Serve("huge.pac", "// " + std::string(2 * 1024 * 1024, 'x') + "\n" + kScript);
    Serve("secure/proxy.pac", kScript);
    HostProfile::Set("http", "ca_file", nginx_.CaFile().string());
    session_ = WinHttpOpen(u"test", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC);
    ASSERT_NE(session_, nullptr);
  }
  void TearDown() override { WinHttpCloseHandle(session_); }
  void Serve(const std::string& name, const std::string& text) { std::ofstream(nginx_.Document(name)) << text; }
  std::u16string ScriptUrl(const std::string& name, bool tls = false) const {
    return Utf8ToUtf16(std::string(tls ? "https" : "http") + "://127.0.0.1:" +
                       std::to_string(tls ? nginx_.HttpsPort() : nginx_.HttpPort()) + "/" + name);
  }

  struct Answer {
    bool ok = false;
    DWORD error = 0, access = 0;
    std::string proxy;
  };
  Answer Ask(const char16_t* url, const std::u16string& script, DWORD flags = WINHTTP_AUTOPROXY_CONFIG_URL,
             BOOL autoLogon = FALSE, HINTERNET handle = nullptr) {
    WINHTTP_AUTOPROXY_OPTIONS options{};
    options.dwFlags = flags;
    options.dwAutoDetectFlags = flags & WINHTTP_AUTOPROXY_AUTO_DETECT ? WINHTTP_AUTO_DETECT_TYPE_DNS_A : 0;
    options.lpszAutoConfigUrl = flags & WINHTTP_AUTOPROXY_CONFIG_URL ? script.c_str() : nullptr;
    options.fAutoLogonIfChallenged = autoLogon;
    WINHTTP_PROXY_INFO info{};
    Answer answer;
    answer.ok = WinHttpGetProxyForUrl(handle ? handle : session_, url, &options, &info);
    answer.error = answer.ok ? 0 : GetLastError();
    answer.access = info.dwAccessType;
    if (info.lpszProxy) answer.proxy = Utf16ToUtf8(info.lpszProxy);
    EXPECT_EQ(info.lpszProxyBypass, nullptr);
    GlobalFree(info.lpszProxy);
    return answer;
  }

  tlm::testing::TempRoot root_;
  tlm::testing::Nginx nginx_{root_.Path() / "nginx"};
  HINTERNET session_ = nullptr;
};

TEST_F(ProxyScript, AnswersTheProxiesTheScriptNames) {
  struct Case {
    const char16_t* url;
    DWORD access;
    const char* proxy;
  };
  const Case cases[] = {
      {u"http://printer.example/device.xml?x=1", WINHTTP_ACCESS_TYPE_NAMED_PROXY, "127.0.0.1:3128"},
      {u"https://printer.example/", WINHTTP_ACCESS_TYPE_NAMED_PROXY, "127.0.0.1:3128"},
      {u"http://other.example/", WINHTTP_ACCESS_TYPE_NO_PROXY, ""},
      // SOCKS is left out; the proxies keep their order.
      {u"http://one.farm.example/", WINHTTP_ACCESS_TYPE_NAMED_PROXY, "a.example:8080;b.example:81"},
  };
  for (const Case& c : cases) {
    Answer a = Ask(c.url, ScriptUrl("proxy.pac"));
    EXPECT_TRUE(a.ok) << Utf16ToUtf8(c.url) << " error " << a.error;
    EXPECT_EQ(a.access, c.access) << Utf16ToUtf8(c.url);
    EXPECT_EQ(a.proxy, c.proxy) << Utf16ToUtf8(c.url);
  }
  // Detection asked for beside the script's URL is not done; the script still answers.
  Answer both = Ask(u"http://printer.example/", ScriptUrl("proxy.pac"),
                    WINHTTP_AUTOPROXY_AUTO_DETECT | WINHTTP_AUTOPROXY_CONFIG_URL);
  EXPECT_TRUE(both.ok);
  EXPECT_EQ(both.proxy, "127.0.0.1:3128");
  // Over TLS, checked against the CA of the host profile.
  Answer secure = Ask(u"http://printer.example/", ScriptUrl("proxy.pac", true));
  EXPECT_TRUE(secure.ok) << secure.error;
  EXPECT_EQ(secure.proxy, "127.0.0.1:3128");
  // A script on the local disk.
  Answer local = Ask(u"http://printer.example/", Utf8ToUtf16("file://" + nginx_.Document("proxy.pac").string()));
  EXPECT_TRUE(local.ok) << local.error;
  EXPECT_EQ(local.proxy, "127.0.0.1:3128");
}

TEST_F(ProxyScript, FailuresAreWinHttpErrors) {
  struct Case {
    const char* name;
    std::u16string script;
    DWORD flags;
    BOOL autoLogon;
    DWORD error;
  };
  const DWORD byUrl = WINHTTP_AUTOPROXY_CONFIG_URL;
  // A local script must be a regular file: a FIFO without a writer, an endless device or a folder
  // fails at once instead of holding or growing the look-up.
  std::string fifo = (root_.Path() / "script.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto file = [](const std::string& path) { return Utf8ToUtf16("file://" + path); };
  const Case cases[] = {
      {"a FIFO", file(fifo), byUrl, FALSE, ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT},
      {"a device", file("/dev/zero"), byUrl, FALSE, ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT},
      {"a folder", file(root_.Path().string()), byUrl, FALSE, ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT},
      {"a missing file", file(fifo + ".missing"), byUrl, FALSE, ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT},
      {"a file larger than allowed", file(nginx_.Document("huge.pac").string()), byUrl, FALSE,
       ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT},
      {"missing (404)", ScriptUrl("missing.pac"), byUrl, FALSE, ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT},
      {"refused", u"http://127.0.0.1:" + Utf8ToUtf16(std::to_string(tlm::testing::FreeTcpPort())) + u"/p.pac", byUrl,
       FALSE, ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT},
      {"larger than allowed", ScriptUrl("huge.pac"), byUrl, FALSE, ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT},
      {"syntax error", ScriptUrl("broken.pac"), byUrl, FALSE, ERROR_WINHTTP_BAD_AUTO_PROXY_SCRIPT},
      {"throws", ScriptUrl("throws.pac"), byUrl, FALSE, ERROR_WINHTTP_BAD_AUTO_PROXY_SCRIPT},
      {"no function", ScriptUrl("nothing.pac"), byUrl, FALSE, ERROR_WINHTTP_BAD_AUTO_PROXY_SCRIPT},
      // A log-on is asked for: no default credentials exist to answer it.
      {"401, log-on allowed", ScriptUrl("secure/proxy.pac"), byUrl, TRUE, ERROR_WINHTTP_LOGIN_FAILURE},
      {"401", ScriptUrl("secure/proxy.pac"), byUrl, FALSE, ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT},
      {"redirected from https down to http", ScriptUrl("down", true), byUrl, FALSE,
       ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT},
      {"ftp script", u"ftp://127.0.0.1/proxy.pac", byUrl, FALSE, ERROR_WINHTTP_UNRECOGNIZED_SCHEME},
      {"detection alone", u"", WINHTTP_AUTOPROXY_AUTO_DETECT, FALSE, ERROR_WINHTTP_AUTODETECTION_FAILED},
      {"no way asked", ScriptUrl("proxy.pac"), 0, FALSE, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    Answer a = Ask(u"http://printer.example/", c.script, c.flags, c.autoLogon);
    EXPECT_FALSE(a.ok) << c.name;
    EXPECT_EQ(a.error, static_cast<DWORD>(c.error)) << c.name;
  }
  HostProfile::Set("http", "ca_file", nginx_.OtherCaFile().string());  // the server's CA is not trusted
  EXPECT_EQ(Ask(u"http://printer.example/", ScriptUrl("proxy.pac", true)).error,
            static_cast<DWORD>(ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT));
  EXPECT_EQ(Ask(u"printer.example/x", ScriptUrl("proxy.pac")).error, static_cast<DWORD>(ERROR_WINHTTP_INVALID_URL));
  EXPECT_EQ(Ask(u"http://printer.example/a b", ScriptUrl("proxy.pac")).error,
            static_cast<DWORD>(ERROR_WINHTTP_INVALID_URL));
  HINTERNET connect = WinHttpConnect(session_, u"127.0.0.1", 80, 0);
  EXPECT_EQ(Ask(u"http://printer.example/", ScriptUrl("proxy.pac"), WINHTTP_AUTOPROXY_CONFIG_URL, FALSE, connect).error,
            static_cast<DWORD>(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE));
  WinHttpCloseHandle(connect);
}

TEST_F(ProxyScript, AScriptThatNeverEndsIsStoppedAtItsDeadline) {
  auto start = Clock::now();
  Answer a = Ask(u"http://printer.example/", ScriptUrl("endless.pac"));
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.error, static_cast<DWORD>(ERROR_WINHTTP_BAD_AUTO_PROXY_SCRIPT));
  EXPECT_LT(took, 8000 + 3000);
}

// Run in a fresh copy of the test program (below): a child's peak counts the resident size of
// the process that started it, which the other tests of one long run have grown.
class ProxyScriptChild : public ProxyScript {};

TEST_F(ProxyScriptChild, AllocatingScript) {
  Answer a = Ask(u"http://printer.example/", ScriptUrl("greedy.pac"));
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.error, static_cast<DWORD>(ERROR_WINHTTP_BAD_AUTO_PROXY_SCRIPT));
  rusage children{};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
  EXPECT_LT(children.ru_maxrss, 320L * 1024) << "kilobytes resident at the children's peak";
}

// The runner's address space is bounded, so a script that allocates without end fails at the
// bound, not after taking the machine's memory for the seconds before its deadline.
TEST_F(ProxyScript, AScriptThatAllocatesWithoutEndFailsAtItsMemoryBound) {
  EXPECT_EQ(tlm::testing::RunSelfAs("platform_http_tests", "ProxyScriptChild.AllocatingScript", {}), 0);
  // The bound leaves room for an ordinary script.
  EXPECT_TRUE(Ask(u"http://printer.example/", ScriptUrl("proxy.pac")).ok);
}

}  // namespace

namespace {

// Many evaluations at once, as a busy machine runs them: every one answers. The evaluator's
// teardown once crashed now and again after the answer was made (a run in thirty or so).
TEST(ProxyScriptRunner, EveryOneOfManyRunsAtOnceAnswers) {
  const std::filesystem::path script = std::filesystem::temp_directory_path() / "tlm-many-runs.pac";
  std::ofstream(script) << kScript;
  constexpr int kThreads = 32, kRunsEach = 4;
  std::atomic<int> answered{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRunsEach; ++i) {
        try {
          // An empty environment, as the evaluator gets it.
          tlm::testing::PipedProcess runner("tlmpacrunner", {script.string(), "http://printer.example/"},
                                            std::vector<std::string>{});
          std::string line;
          bool const read = runner.Line(line);
          int const status = runner.Wait();
          if (read && WIFEXITED(status) && WEXITSTATUS(status) == 0 && line == "http://127.0.0.1:3128\n") ++answered;
        } catch (std::exception const&) {
        }
      }
    });
  for (std::thread& thread : threads) thread.join();
  std::filesystem::remove(script);
  EXPECT_EQ(answered.load(), kThreads * kRunsEach);
}

}  // namespace
