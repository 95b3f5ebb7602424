// Test helper: an HTTP server in Python on 127.0.0.1 with an ephemeral port that answers as a
// broken or hostile device would: "/endless" a chunked body that never ends, "/slow" one byte a
// second, "/stall" ten bytes and then silence, "/size/N" a body of N bytes (Content-Length).
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace tlm::testing {

class HostileHttpPeer {
 public:
  explicit HostileHttpPeer(std::filesystem::path const& folder) : folder_(folder) {
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "server.py") << R"(import http.server, os, socketserver, sys, time
folder = sys.argv[1]
block = b"x" * 65536
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def do_GET(self):
        try:
            self.answer()
        except (BrokenPipeError, ConnectionResetError):
            pass
    def answer(self):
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
with open(os.path.join(folder, "port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
server.serve_forever()
)";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::execlp("python3", "python3", (folder_ / "server.py").c_str(), folder_.c_str(), nullptr);
      ::_exit(127);
    }
    for (int i = 0; i < 250 && !std::filesystem::exists(folder_ / "port"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream(folder_ / "port") >> port_;
  }
  ~HostileHttpPeer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  HostileHttpPeer(HostileHttpPeer const&) = delete;
  HostileHttpPeer& operator=(HostileHttpPeer const&) = delete;

  int Port() const { return port_; }

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace tlm::testing
