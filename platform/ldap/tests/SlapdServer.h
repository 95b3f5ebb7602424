// Test helper: a real OpenLDAP slapd started on 127.0.0.1 with an ephemeral port, a temporary
// folder (slapd.conf, mdb database) and an LDIF fixture; stopped at the end. Also runs ldapsearch.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

#include "LoopbackPort.h"
#include "tlmwin/crypt.h"
#include "tlmwin/memory.h"

namespace tlm::testing {

/// Runs a program with an argument vector (never a shell); its standard output and exit status.
inline int RunProgram(const std::vector<std::string>& args, std::string* output = nullptr) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  // The program gets 30 seconds; one that takes longer is killed, so that a test never hangs.
  std::string text;
  char buffer[4096];
  auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool timedOut = false;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd wait{fds[0], POLLIN, 0};
    int ready = poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (rc != 0) return -1;
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) return -1;
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// A password sealed the way the host profile keeps a bind password (hex of the data-protected
/// bytes, local-machine scope).
inline std::string SealedProfilePassword(const std::string& password) {
  DATA_BLOB in{static_cast<DWORD>(password.size()), reinterpret_cast<BYTE*>(const_cast<char*>(password.data()))};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_LOCAL_MACHINE, &out)) return {};
  std::string hex;
  char pair[3];
  for (DWORD i = 0; i < out.cbData; ++i) {
    snprintf(pair, sizeof pair, "%02x", out.pbData[i]);
    hex += pair;
  }
  LocalFree(out.pbData);
  return hex;
}

/// The schema of the directory attributes the driver reads (as a Windows domain has them).
inline const char* DirectorySchema() {
  return "attributetype ( 1.3.6.1.4.1.55555.1.1 NAME 'sAMAccountName' EQUALITY caseIgnoreMatch "
         "SUBSTR caseIgnoreSubstringsMatch SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )\n"
         "attributetype ( 1.3.6.1.4.1.55555.1.2 NAME 'memberOf' EQUALITY distinguishedNameMatch "
         "SYNTAX 1.3.6.1.4.1.1466.115.121.1.12 )\n"
         "attributetype ( 1.3.6.1.4.1.55555.1.3 NAME 'objectSid' EQUALITY octetStringMatch "
         "SYNTAX 1.3.6.1.4.1.1466.115.121.1.40 SINGLE-VALUE )\n"
         "attributetype ( 1.3.6.1.4.1.55555.1.4 NAME 'tokenGroups' EQUALITY octetStringMatch "
         "SYNTAX 1.3.6.1.4.1.1466.115.121.1.40 )\n"
         "attributetype ( 1.3.6.1.4.1.55555.1.5 NAME 'defaultNamingContext' EQUALITY distinguishedNameMatch "
         "SYNTAX 1.3.6.1.4.1.1466.115.121.1.12 SINGLE-VALUE )\n"
         "objectclass ( 1.3.6.1.4.1.55555.2.1 NAME 'user' SUP top STRUCTURAL MUST cn "
         "MAY ( sAMAccountName $ memberOf $ objectSid $ tokenGroups $ distinguishedName ) )\n"
         "objectclass ( 1.3.6.1.4.1.55555.2.2 NAME 'group' SUP top STRUCTURAL MUST cn "
         "MAY ( sAMAccountName $ member $ objectSid $ distinguishedName ) )\n";
}

/// A slapd serving the suffix "dc=example,dc=test" from an LDIF, read-only for everyone.
class SlapdServer {
 public:
  static constexpr const char* kSlapd = "/usr/sbin/slapd";
  static constexpr const char* kSlapadd = "/usr/sbin/slapadd";
  static constexpr const char* kLdapsearch = "/usr/bin/ldapsearch";
  static constexpr const char* kSuffix = "dc=example,dc=test";

  static bool Available() { return access(kSlapd, X_OK) == 0 && access(kSlapadd, X_OK) == 0; }

  static constexpr const char* kOpenssl = "/usr/bin/openssl";

  /// Writes the configuration, loads `ldif` (entries below the suffix; the suffix entry is
  /// added first) and starts the server; throws when it does not come up. With `tls` the server
  /// speaks ldaps with a self-signed certificate for 127.0.0.1 (CaFile()).
  explicit SlapdServer(const std::string& ldif, bool tls = false) : tls_(tls) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tlmslapd.XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    std::filesystem::create_directory(dir_ / "db");
    Write("directory.schema", DirectorySchema());
    std::string tlsConf;
    if (tls) {
      if (RunProgram({kOpenssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                      "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", (dir_ / "key.pem").string(), "-out",
                      CaFile()}) != 0)
        throw std::runtime_error("openssl failed");
      tlsConf = "TLSCertificateFile " + CaFile() + "\nTLSCertificateKeyFile " + (dir_ / "key.pem").string() + "\n";
    }
    Write("slapd.conf", "include /etc/ldap/schema/core.schema\n"
                        "include " + (dir_ / "directory.schema").string() + "\n" + tlsConf +
                        "modulepath /usr/lib/ldap\nmoduleload back_mdb\n"
                        "pidfile " + (dir_ / "slapd.pid").string() + "\n"
                        "sizelimit unlimited\n"
                        "database mdb\nsuffix \"" + std::string(kSuffix) + "\"\n"
                        "rootdn \"cn=admin," + std::string(kSuffix) + "\"\n"
                        "directory " + (dir_ / "db").string() + "\nmaxsize 10485760\n"
                        "access to * by * read\n");
    Write("data.ldif", std::string("dn: ") + kSuffix + "\nobjectClass: dcObject\nobjectClass: organization\n"
                                                       "o: example\ndc: example\n\n" + ldif);
    std::string conf = (dir_ / "slapd.conf").string();
    if (RunProgram({kSlapadd, "-q", "-f", conf, "-l", (dir_ / "data.ldif").string()}) != 0)
      throw std::runtime_error("slapadd failed");
    for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) Start(conf);
    if (pid_ <= 0) throw std::runtime_error("slapd did not start");
  }

  ~SlapdServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  SlapdServer(const SlapdServer&) = delete;
  SlapdServer& operator=(const SlapdServer&) = delete;

  int Port() const { return port_; }
  std::string Uri() const { return (tls_ ? "ldaps://127.0.0.1:" : "ldap://127.0.0.1:") + std::to_string(port_); }
  /// The certificate of a TLS server, which is its own authority.
  std::string CaFile() const { return (dir_ / "cert.pem").string(); }

  /// The bind requests the server has seen so far, one "BIND dn=... method=..." text each.
  std::vector<std::string> BindRequests() const {
    std::ifstream log(dir_ / "slapd.log");
    std::vector<std::string> binds;
    for (std::string line; std::getline(log, line);)
      if (std::size_t at = line.find(" BIND dn="); at != std::string::npos && line.find(" method=", at) != std::string::npos)
        binds.push_back(line.substr(at + 1));  // the request's line (its outcome has a line of its own)
    return binds;
  }

  /// How many requests the server has been sent so far (binds, searches, unbinds ...); its own
  /// start-up check connects without sending one.
  std::size_t Requests() const {
    std::ifstream log(dir_ / "slapd.log");
    std::size_t count = 0;
    for (std::string line; std::getline(log, line);)
      if (line.find(" op=") != std::string::npos) ++count;
    return count;
  }

  /// The distinguished names that ldapsearch finds for a filter below the suffix, in order.
  std::vector<std::string> SearchDns(const std::string& filter) const {
    std::string out;
    RunProgram({kLdapsearch, "-x", "-LLL", "-o", "ldif-wrap=no", "-H", Uri(), "-b", kSuffix, filter, "1.1"}, &out);
    std::vector<std::string> dns;
    std::size_t pos = 0;
    while ((pos = out.find("dn: ", pos)) != std::string::npos) {
      std::size_t end = out.find('\n', pos);
      dns.push_back(out.substr(pos + 4, end - pos - 4));
      pos = end;
    }
    return dns;
  }

 private:
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
  }

  static int FreePort() { return FreeTcpPort(); }

  static bool Accepts(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
  }

  void Start(const std::string& conf) {
    int port = FreePort();
    std::string url = (tls_ ? "ldaps://127.0.0.1:" : "ldap://127.0.0.1:") + std::to_string(port) + "/";
    // The "stats" level: one line per operation, in the folder's log, for tests of what reached it.
    std::vector<std::string> args = {kSlapd, "-h", url, "-f", conf, "-d", "256"};
    std::string log = (dir_ / "slapd.log").string();
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The server ends with the test process, even when the test dies before its destructors.
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) return;
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);
      int null = open("/dev/null", O_WRONLY);
      int logged = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      dup2(null, STDOUT_FILENO);
      dup2(logged >= 0 ? logged : null, STDERR_FILENO);
      execv(kSlapd, argv.data());
      _exit(127);
    }
    for (int i = 0; i < 250; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return;  // it failed (port taken): try another
      if (Accepts(port)) {
        pid_ = pid;
        port_ = port;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  bool tls_ = false;
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace tlm::testing
