// Tests of the debug pad: lines reach a viewer of the same user in pieces of 255 characters; a
// viewer of another user, a link to a socket elsewhere and a folder others may enter are refused.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DebugPadConnection.h"
#include "DebugTestSupport.h"
#include "XDebugPadManager.h"

namespace {

namespace fs = std::filesystem;

// A listening SOCK_SEQPACKET socket at a path; closed and removed at the end.
class Viewer {
 public:
  explicit Viewer(fs::path path, bool listenNow = true) : path_(std::move(path)) {
    fd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);  // accept never waits
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << path_;
    if (listenNow) {
      EXPECT_EQ(::listen(fd_, 4), 0);
    }
  }
  ~Viewer() {
    if (peer_ >= 0) ::close(peer_);
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  int fd() const { return fd_; }

  /// The pieces received so far on the first connection.
  std::vector<std::u16string> Pieces() {
    std::vector<std::u16string> pieces;
    if (peer_ < 0) peer_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (peer_ < 0) return pieces;
    unsigned char packet[4096];
    ssize_t n;
    while ((n = ::recv(peer_, packet, sizeof(packet), MSG_DONTWAIT)) >= 0) {
      std::u16string piece;
      for (ssize_t i = 0; i + 1 < n; i += 2) piece.push_back(static_cast<char16_t>(packet[i] | (packet[i + 1] << 8)));
      pieces.push_back(piece);
    }
    return pieces;
  }
  void Disconnect() {
    if (peer_ < 0) peer_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(peer_);
    peer_ = -1;
    ::close(fd_);
    fd_ = -1;
  }

 private:
  fs::path path_;
  int fd_ = -1;
  int peer_ = -1;
};

class DebugPadTest : public debugtest::RootTest {
 protected:
  void SetUp() override {
    char const* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime) savedRuntime_ = runtime;
    ::unsetenv("XDG_RUNTIME_DIR");
    folder_ = DebugPadConnection::FindPrivateFolder();
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    if (!savedRuntime_.empty()) ::setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
  }
  fs::path SocketPath() const { return folder_ / DebugPadConnection::kSocketName; }

  fs::path folder_;
  std::string savedRuntime_;
};

TEST_F(DebugPadTest, ThePrivateFolderIsTheUsersOwnAndClosedToOthers) {
  EXPECT_EQ(folder_, Root() / "users" / std::to_string(::geteuid()));
  struct stat info {};
  ASSERT_EQ(::lstat(folder_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(DebugPadTest, LinesReachTheViewerInPiecesOf255) {
  Viewer viewer(SocketPath());
  XDebugPadManager pad;
  EXPECT_EQ(pad.AppendDebugMsg(CXString(u"short line")), 1);
  std::u16string text;
  for (int i = 0; i < 600; ++i) text.push_back(static_cast<char16_t>(u'a' + i % 26));
  EXPECT_EQ(pad.AppendDebugMsg(CXString(text.c_str())), 1);
  std::vector<std::u16string> pieces = viewer.Pieces();
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0], u"short line");
  EXPECT_EQ(pieces[1], text.substr(0, 255));
  EXPECT_EQ(pieces[2], text.substr(255, 255));
  EXPECT_EQ(pieces[3], text.substr(510));
}

TEST_F(DebugPadTest, WithoutAViewerThePadStaysSilentAndIsNotSearchedAgain) {
  XDebugPadManager pad;
  EXPECT_EQ(pad.AppendDebugMsg(CXString(u"nobody")), 0);
  Viewer late(SocketPath());
  EXPECT_EQ(pad.AppendDebugMsg(CXString(u"still nobody")), 0);
  EXPECT_TRUE(late.Pieces().empty());
}

TEST_F(DebugPadTest, AViewerThatGoesAwayDisconnectsThePad) {
  Viewer viewer(SocketPath());
  XDebugPadManager pad;
  EXPECT_EQ(pad.AppendDebugMsg(CXString(u"one")), 1);
  viewer.Disconnect();
  EXPECT_EQ(pad.AppendDebugMsg(CXString(u"two")), 0);
  EXPECT_EQ(pad.AppendDebugMsg(CXString(u"three")), 0);
}

TEST_F(DebugPadTest, AViewerOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a viewer as another user";
  // The socket is made here, so its file is ours; the viewer process listens as "nobody", so
  // the peer credentials name that user.
  Viewer socketFile(SocketPath(), false);
  // Two pipes: "ready" tells the parent the viewer listens, closing "done" lets the child go.
  // Each side closes the ends it does not use, so a child that fails cannot leave the parent waiting.
  int ready[2];
  int done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    ::close(done[1]);
    char byte = 0;
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0 ||
        ::listen(socketFile.fd(), 4) != 0)
      ::_exit(2);
    (void)!::write(ready[1], "r", 1);
    (void)!::read(done[0], &byte, 1);  // until the parent closes its end
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(done[0]);
  char signal = 0;
  bool const listening = ::read(ready[0], &signal, 1) == 1;
  ::close(ready[0]);
  if (listening) {
    XDebugPadManager pad;
    EXPECT_EQ(pad.AppendDebugMsg(CXString(u"secret")), 0);
    DebugPadConnection connection;
    EXPECT_FALSE(connection.Connect());
  }
  ::close(done[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(listening) << "the viewer could not listen as another user";
}

TEST_F(DebugPadTest, ALinkToASocketOutsideThePrivateFolderIsRefused) {
  fs::path outside = Root() / "viewer.sock";
  Viewer viewer(outside);
  fs::create_symlink(outside, SocketPath());
  DebugPadConnection connection;
  EXPECT_FALSE(connection.Connect());
  fs::remove(SocketPath());
}

TEST_F(DebugPadTest, AFolderOthersMayEnterIsNotPrivate) {
  Viewer viewer(SocketPath());
  ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
  EXPECT_TRUE(DebugPadConnection::FindPrivateFolder().empty());
  DebugPadConnection connection;
  EXPECT_FALSE(connection.Connect());
  ASSERT_EQ(::chmod(folder_.c_str(), 0700), 0);
  EXPECT_TRUE(connection.Connect());
}

TEST_F(DebugPadTest, TheRuntimeFolderServesWhenTheRootHasNone) {
  fs::path runtime = Root() / "run";
  ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(folder_.c_str(), 0770), 0);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_EQ(DebugPadConnection::FindPrivateFolder(), runtime);
  ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
