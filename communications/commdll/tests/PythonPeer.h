// Test helper: a peer written in Python, run from a folder of its own on 127.0.0.1. The script is
// started with the folder as its argument and announces its ephemeral port by renaming
// "port.tmp" to "port" there; the process is killed with the object (and with the test).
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

class PythonPeer {
 public:
  /// Writes `script` as server.py into `folder`, starts it and waits up to 5 s for its port.
  PythonPeer(std::filesystem::path const& folder, std::string const& script) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "server.py") << script;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::execlp("python3", "python3", (folder / "server.py").c_str(), folder.c_str(), nullptr);
      ::_exit(127);
    }
    for (int i = 0; i < 250 && !std::filesystem::exists(folder / "port"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream(folder / "port") >> port_;
  }
  ~PythonPeer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  PythonPeer(PythonPeer const&) = delete;
  PythonPeer& operator=(PythonPeer const&) = delete;

  int Port() const { return port_; }

  /// The lines that make a script's `server` announce its port and serve until killed.
  static constexpr char const* kServeAndAnnouncePort = R"(with open(os.path.join(folder, "port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
server.serve_forever()
)";

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace tlm::testing
