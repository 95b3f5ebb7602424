// Test helper: Debian's wsdd (a WS-Discovery target service) started by the test on the loopback
// with a fresh endpoint UUID; it answers Resolve and Probe sent to the multicast group out of
// 127.0.0.1 and is killed at the end.
//
// wsdd 0.7 serves no 127.x address (its address filter drops them, and lo has no other IPv4
// address), so it runs through a few lines of Python that load /usr/sbin/wsdd and let that one
// filter pass 127.0.0.1 on lo; every message it parses and sends is wsdd's own code. Its HTTP
// service is off (-t): only the UDP exchange is used.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tlm::testing {

class WsddResponder {
 public:
  static constexpr const char* kWsdd = "/usr/sbin/wsdd";
  static constexpr const char* kPython = "/usr/bin/python3";

  static bool Available() { return access(kWsdd, R_OK) == 0 && access(kPython, X_OK) == 0; }

  /// Starts wsdd on lo and waits (at most 5 s) until it serves; throws when it does not.
  WsddResponder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tlmwsdd.XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    uuid_ = NewUuid();
    std::ofstream(dir_ / "wsdd_lo.py") << kLauncher;
    Start();
  }
  ~WsddResponder() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  WsddResponder(const WsddResponder&) = delete;
  WsddResponder& operator=(const WsddResponder&) = delete;

  /// The endpoint address wsdd answers for ("urn:uuid:..." in lower case).
  std::string Endpoint() const { return "urn:uuid:" + uuid_; }
  const std::string& Uuid() const { return uuid_; }
  /// What wsdd logged so far (one line per message it handled).
  std::string Log() const {
    std::ifstream in(dir_ / "wsdd.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  static constexpr const char* kLauncher =
      "import importlib.machinery, importlib.util, sys\n"
      "loader = importlib.machinery.SourceFileLoader('wsdd', '/usr/sbin/wsdd')\n"
      "loaded = importlib.util.spec_from_loader('wsdd', loader)\n"
      "wsdd = importlib.util.module_from_spec(loaded)\n"
      "loader.exec_module(wsdd)\n"
      "monitor = wsdd.NetworkAddressMonitor\n"
      "original = monitor.is_address_handled\n"
      "def handled(self, addr, family, interface):\n"
      "    if self.active and family == 2 and bytes(addr[:4]) == bytes([127, 0, 0, 1]) and interface.name == 'lo':\n"
      "        return True\n"
      "    return original(self, addr, family, interface)\n"
      "monitor.is_address_handled = handled\n"
      "sys.argv = ['wsdd'] + sys.argv[1:]\n"
      "sys.exit(wsdd.main())\n";

  static std::string NewUuid() {
    std::random_device random;
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-a%03x-%08x%04x", random(), random() & 0xFFFF, random() & 0xFFF,
                  random() & 0xFFF, random(), random() & 0xFFFF);
    return text;
  }

  void Start() {
    std::vector<std::string> args = {kPython, (dir_ / "wsdd_lo.py").string(), "-i", "lo", "-4", "-t", "-v",
                                     "-U", uuid_};
    std::string log = (dir_ / "wsdd.log").string();
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
      // The responder ends with the test process, even when the test dies before its destructors.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      execv(kPython, argv.data());
      _exit(127);
    }
    pid_ = pid;
    // Serving once it has greeted the loopback group (the host is set up by then).
    for (int i = 0; i < 250; ++i) {
      if (Log().find("scheduling Hello message via lo") != std::string::npos) return;
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string text = Log();
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    throw std::runtime_error("wsdd did not come up on lo: " + text);
  }

  std::filesystem::path dir_;
  std::string uuid_;
  pid_t pid_ = -1;
};

}  // namespace tlm::testing
