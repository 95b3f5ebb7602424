// Test helper: Debian's nginx on 127.0.0.1, started by the test with ephemeral ports and a
// temporary prefix: a plain server and a TLS server (certificate of a CA made for the test), the
// same documents on both, Basic authentication below /secure/, a redirect, a chunked answer and
// slow answers, a redirect from TLS down to plain HTTP, each server with its own access log.
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "LoopbackPort.h"

namespace tlm::testing {

inline bool Accepts(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

inline std::string ReadFile(std::filesystem::path const& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Nginx {
 public:
  static constexpr char kUser[] = "operator";
  static constexpr char kPassword[] = "s3cret-Pass";

  /// `protectedPaths`: further exact paths (such as "/permissions.xml") behind the same Basic
  /// authentication as /secure/.
  explicit Nginx(std::filesystem::path const& folder, std::vector<std::string> protectedPaths = {})
      : folder_(folder), protectedPaths_(std::move(protectedPaths)) {
    namespace fs = std::filesystem;
    fs::create_directories(folder_ / "www" / "secure");
    fs::create_directories(folder_ / "www" / "slow");
    fs::create_directories(folder_ / "temp");
    std::ofstream(folder_ / "www" / "hello.txt") << "hello from the device\n";
    std::ofstream(folder_ / "www" / "empty.txt");
    std::ofstream(folder_ / "www" / "secure" / "jobs.xml") << "<jobs/>\n";
    std::ofstream(folder_ / "www" / "chunked.html") << "first <!--# echo var=\"host\" --> last\n";
    std::ofstream(folder_ / "www" / "slow" / "big.bin") << std::string(256 * 1024, 'b');
    std::ofstream(folder_ / "www" / "big.bin") << std::string(1024 * 1024, 'm');
    Make("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=TestCA -keyout ca.key -out ca.pem");
    Make("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=OtherCA -keyout other.key -out other.pem");
    Make("openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout server.key -out server.csr");
    std::ofstream(folder_ / "ext.cnf") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
    Make("openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile ext.cnf "
         "-out server.pem");
    Make(std::string("printf '%s:%s\\n' ") + kUser + " \"$(openssl passwd -5 " + kPassword + ")\" > htpasswd");
    // A port found free may be taken again before nginx binds it (by a parallel test's nginx,
    // say): only an nginx that wrote its pid file holds its ports, so start again until one does.
    for (int attempt = 0; attempt < 5 && !started_; ++attempt) Start();
  }
  ~Nginx() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Nginx(Nginx const&) = delete;
  Nginx& operator=(Nginx const&) = delete;

  bool Ready() const { return started_; }
  int HttpPort() const { return httpPort_; }
  int HttpsPort() const { return httpsPort_; }
  std::filesystem::path CaFile() const { return folder_ / "ca.pem"; }
  std::filesystem::path OtherCaFile() const { return folder_ / "other.pem"; }
  std::filesystem::path Document(std::string const& name) const { return folder_ / "www" / name; }
  /// The access log of the plain or the TLS server (nginx writes each line when a request ends).
  std::string AccessLog(bool tls) const { return ReadFile(folder_ / (tls ? "https.log" : "http.log")); }
  template <class Ready>
  std::string AccessLogOnce(bool tls, Ready ready) const {
    std::string log = AccessLog(tls);
    for (int i = 0; i < 100 && !ready(log); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      log = AccessLog(tls);
    }
    return log;
  }
  /// The access log once it holds at least `lines` lines (nginx writes a request's line after its
  /// answer has gone out), or as it stands after two seconds.
  std::string AccessLogOf(bool tls, std::size_t lines) const {
    return AccessLogOnce(tls, [lines](const std::string& log) {
      return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n')) >= lines;
    });
  }
  /// The access log once it holds `text`, or as it stands after two seconds.
  std::string AccessLogHolding(bool tls, const std::string& text) const {
    return AccessLogOnce(tls, [&text](const std::string& log) { return log.find(text) != std::string::npos; });
  }

 private:
  void Start() {
    std::filesystem::remove(folder_ / "nginx.pid");
    httpPort_ = FreeTcpPort();
    httpsPort_ = FreeTcpPort();
    std::string dir = folder_.string();
    std::string locations =
        "    root " + dir + "/www;\n"
        "    location /secure/ { auth_basic \"device\"; auth_basic_user_file " + dir + "/htpasswd; }\n"
        "    location = /redirect { return 302 /hello.txt; }\n"
        "    location = /chunked.html { ssi on; }\n"
        "    location /slow/ { limit_rate 8k; }\n";
    for (std::string const& path : protectedPaths_)
      locations += "    location = " + path + " { auth_basic \"device\"; auth_basic_user_file " + dir + "/htpasswd; }\n";
    std::ofstream(folder_ / "nginx.conf")
        << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << dir << "/nginx.pid;\n"
        << "error_log " << dir << "/error.log;\nevents { worker_connections 64; }\n"
        << "http {\n  default_type application/octet-stream;\n"
        << "  client_body_temp_path " << dir << "/temp/body;\n  proxy_temp_path " << dir << "/temp/proxy;\n"
        << "  fastcgi_temp_path " << dir << "/temp/fcgi;\n  uwsgi_temp_path " << dir << "/temp/uwsgi;\n"
        << "  scgi_temp_path " << dir << "/temp/scgi;\n"
        << "  server {\n    listen 127.0.0.1:" << httpPort_ << ";\n    access_log " << dir << "/http.log;\n"
        << locations << "  }\n"
        << "  server {\n    listen 127.0.0.1:" << httpsPort_ << " ssl;\n    access_log " << dir << "/https.log;\n"
        << "    ssl_certificate " << dir << "/server.pem;\n    ssl_certificate_key " << dir << "/server.key;\n"
        << "    location = /part.bin { limit_rate 4k; alias " << dir << "/www/big.bin; }\n"
        << "    location = /down { return 302 http://127.0.0.1:" << httpPort_ << "/hello.txt; }\n"
        << locations << "  }\n}\n";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive a test that crashed
      std::string conf = (folder_ / "nginx.conf").string();
      ::execl("/usr/sbin/nginx", "nginx", "-p", dir.c_str(), "-c", conf.c_str(), nullptr);
      ::_exit(127);
    }
    std::filesystem::path pidFile = folder_ / "nginx.pid";
    for (int i = 0; i < 250 && pid_ > 0; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {  // it could not bind its ports
        pid_ = -1;
        return;
      }
      if (ReadFile(pidFile).find(std::to_string(pid_)) != std::string::npos && Accepts(httpPort_) &&
          Accepts(httpsPort_)) {
        started_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pid_ > 0) {  // never ready: stop it before the next start
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  void Make(std::string const& command) const {
    std::string line = "cd '" + folder_.string() + "' && { " + command + "; } >/dev/null 2>&1";
    if (std::system(line.c_str()) != 0) throw std::runtime_error("test setup failed: " + command);
  }

  std::filesystem::path folder_;
  std::vector<std::string> protectedPaths_;
  int httpPort_ = 0, httpsPort_ = 0;
  pid_t pid_ = -1;
  bool started_ = false;
};

}  // namespace tlm::testing
