// Test helper: an HTTP server in Python on 127.0.0.1 with an ephemeral port that answers as a
// broken or hostile device would: "/endless" a chunked body that never ends, "/slow" one byte a
// second, "/stall" ten bytes and then silence, "/size/N" a body of N bytes (Content-Length).
// `Answer` makes it answer every path alike: "status N" (a status without a body), "redirect"
// (to itself, without end), "stall", "endless", or "body" (200 with the bytes given).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "PythonPeer.h"

namespace tlm::testing {

class HostileHttpPeer {
 public:
  explicit HostileHttpPeer(std::filesystem::path const& folder)
      : process_(folder, std::string(kScript) + PythonPeer::kServeAndAnnouncePort), folder_(folder) {}
  HostileHttpPeer(HostileHttpPeer const&) = delete;
  HostileHttpPeer& operator=(HostileHttpPeer const&) = delete;

  int Port() const { return process_.Port(); }

  /// From the next request on, every path is answered as `how` says (see above); `body` is the
  /// body of "body".
  void Answer(std::string const& how, std::string const& body = {}) {
    std::ofstream(folder_ / "body.tmp", std::ios::binary) << body;
    std::filesystem::rename(folder_ / "body.tmp", folder_ / "body");
    std::ofstream(folder_ / "mode.tmp") << how;
    std::filesystem::rename(folder_ / "mode.tmp", folder_ / "mode");
  }

 private:
  static constexpr char const* kScript = R"(import http.server, os, socketserver, sys, time
folder = sys.argv[1]
block = b"x" * 65536
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def do_GET(self):
        try:
            self.answer()
        except (BrokenPipeError, ConnectionResetError):
            pass
    def mode(self):
        try:
            with open(os.path.join(folder, "mode")) as f:
                return f.read().split()
        except OSError:
            return []
    def answer(self):
        mode = self.mode()
        if mode and mode[0] == "status":
            self.send_response(int(mode[1]))
            if mode[1] == "401":
                self.send_header("WWW-Authenticate", 'Basic realm="jobs"')
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if mode and mode[0] == "redirect":
            self.send_response(302)
            self.send_header("Location", self.path)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if mode and mode[0] == "body":
            with open(os.path.join(folder, "body"), "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        if mode:
            self.path = "/" + mode[0]
        self.send_response(200)
        if self.path == "/endless":
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            chunk = b"%x\r\n" % len(block) + block + b"\r\n"
            while True:
                self.wfile.write(chunk)
        elif self.path in ("/slow", "/stall"):
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            while True:
                time.sleep(1 if self.path == "/slow" else 60)
                self.wfile.write(b"x")
                self.wfile.flush()
        elif self.path.startswith("/size/"):
            left = int(self.path[6:])
            self.send_header("Content-Length", str(left))
            self.end_headers()
            while left > 0:
                n = min(left, len(block))
                self.wfile.write(block[:n])
                left -= n
    def log_message(self, *args):
        pass
class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
server = Server(("127.0.0.1", 0), Handler)
)";

  PythonPeer process_;
  std::filesystem::path folder_;
};

}  // namespace tlm::testing
