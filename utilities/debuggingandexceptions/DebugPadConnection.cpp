// DebugPadConnection: finding the private folder, the socket and peer checks, sending packets.
#include "DebugPadConnection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tlmwin/SystemRoot.h"

namespace {

constexpr int kSendWaitMilliseconds = 1000;

// A folder is private when it is a folder (not a link to one) of the effective user that group
// and others cannot enter.
bool IsPrivateFolder(std::filesystem::path const& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

std::filesystem::path RootPrivateFolder() {
  try {
    std::filesystem::path users = tlm::platform::SystemRoot::Path() / "users";
    ::mkdir(users.c_str(), 0755);
    std::filesystem::path folder = users / std::to_string(::geteuid());
    ::mkdir(folder.c_str(), 0700);
    return folder;
  } catch (...) {
    return {};
  }
}

}  // namespace

DebugPadConnection::~DebugPadConnection() { Close(); }

std::filesystem::path DebugPadConnection::FindPrivateFolder() {
  std::filesystem::path folder = RootPrivateFolder();
  if (!folder.empty() && IsPrivateFolder(folder)) return folder;
  char const* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/' && IsPrivateFolder(runtime)) return runtime;
  return {};
}

bool DebugPadConnection::Connect() {
  Close();
  std::filesystem::path folder = FindPrivateFolder();
  if (folder.empty()) return false;
  std::string path = (folder / kSocketName).string();
  sockaddr_un address{};
  if (path.size() >= sizeof(address.sun_path)) return false;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid()) return false;

  int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int result;
  do {
    result = ::connect(fd, reinterpret_cast<sockaddr const*>(&address), sizeof(address));
  } while (result != 0 && errno == EINTR);
  ucred peer{};
  socklen_t length = sizeof(peer);
  if (result != 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof(peer) ||
      peer.uid != ::geteuid()) {
    ::close(fd);
    return false;
  }
  m_socket = fd;
  return true;
}

bool DebugPadConnection::Send(std::u16string_view text) {
  if (m_socket < 0) return false;
  std::vector<unsigned char> packet;
  packet.reserve(text.size() * 2);
  for (char16_t unit : text) {
    packet.push_back(static_cast<unsigned char>(unit & 0xFF));
    packet.push_back(static_cast<unsigned char>(unit >> 8));
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    ssize_t sent;
    do {
      sent = ::send(m_socket, packet.data(), packet.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    if (sent == static_cast<ssize_t>(packet.size())) return true;
    if (sent >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || attempt > 0) return false;
    // A busy viewer gets one bounded wait, so that a stalled one cannot hang the driver.
    pollfd wait{m_socket, POLLOUT, 0};
    if (::poll(&wait, 1, kSendWaitMilliseconds) <= 0) return false;
  }
  return false;
}

void DebugPadConnection::Close() {
  if (m_socket < 0) return;
  ::close(m_socket);
  m_socket = -1;
}
