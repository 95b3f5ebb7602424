// Test helper: a canned SOAP 1.2 endpoint of the WSD print service, a small Python server on
// 127.0.0.1 with an ephemeral port. Each POST's (or PUT's) head and (de-chunked) body are kept as files of
// the folder; the answer is the folder's reply.xml with the status in status.txt (200 without),
// "@MESSAGEID@" in it replaced by the request's MessageID (as a device's RelatesTo names it).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "PythonPeer.h"

namespace tlm::testing {

class WsdPeer {
 public:
  explicit WsdPeer(std::filesystem::path const& folder)
      : folder_(folder), process_(folder, std::string(kScript) + PythonPeer::kServeAndAnnouncePort) {}
  WsdPeer(WsdPeer const&) = delete;
  WsdPeer& operator=(WsdPeer const&) = delete;

  int Port() const { return process_.Port(); }
  void Reply(std::string const& xml, int status = 200) {
    std::ofstream(folder_ / "reply.xml", std::ios::binary) << xml;
    std::ofstream(folder_ / "status.txt") << status;
  }
  std::filesystem::path RequestFile(int n) const { return folder_ / ("request-" + std::to_string(n) + ".xml"); }
  std::filesystem::path HeadFile(int n) const { return folder_ / ("head-" + std::to_string(n) + ".txt"); }

 private:
  static constexpr char const* kScript = R"(import http.server, os, re, sys
folder = sys.argv[1]
count = 0
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def do_POST(self):
        global count
        body = b""
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            while True:
                size = int(self.rfile.readline().strip().split(b";")[0], 16)
                if size == 0:
                    self.rfile.readline()
                    break
                body += self.rfile.read(size)
                self.rfile.readline()
        else:
            body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        count += 1
        with open(os.path.join(folder, "head-%d.txt" % count), "w") as f:
            f.write(self.requestline + "\n" + str(self.headers))
        with open(os.path.join(folder, "request-%d.xml" % count), "wb") as f:
            f.write(body)
        reply = open(os.path.join(folder, "reply.xml"), "rb").read()
        asked = re.search(rb"MessageID>([^<]*)<", body)
        reply = reply.replace(b"@MESSAGEID@", asked.group(1) if asked else b"")
        status = 200
        if os.path.exists(os.path.join(folder, "status.txt")):
            status = int(open(os.path.join(folder, "status.txt")).read())
        self.send_response(status)
        self.send_header("Content-Type", "application/soap+xml; charset=utf-8")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
    do_PUT = do_POST
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
)";

  std::filesystem::path folder_;
  PythonPeer process_;
};

}  // namespace tlm::testing
