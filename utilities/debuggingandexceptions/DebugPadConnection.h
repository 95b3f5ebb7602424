// DebugPadConnection: the link to the debug pad, the outside viewer of debug lines, over a Unix
// socket in the user's private runtime folder whose peer must be the same user.
#pragma once

#include <filesystem>
#include <string_view>

/// The viewer listens on a SOCK_SEQPACKET socket named kSocketName in the private folder of the
/// user (the folder `users/<uid>` of the system root, else $XDG_RUNTIME_DIR; a folder counts only
/// when it is a real folder of the user with no access for group or others). Each piece of text
/// is one packet of UTF-16LE code units without terminator. A socket that is not the user's, a
/// link, or a peer of another user is refused. Not copyable; nothing here throws.
class DebugPadConnection {
 public:
  static constexpr char kSocketName[] = "MfxTraceWindow";

  DebugPadConnection() = default;
  ~DebugPadConnection();
  DebugPadConnection(DebugPadConnection const&) = delete;
  DebugPadConnection& operator=(DebugPadConnection const&) = delete;

  /// The user's private runtime folder (the system root's one is made when missing), or an
  /// empty path when there is none.
  static std::filesystem::path FindPrivateFolder();

  /// Connects to the viewer of the private folder; true when connected and the peer is this
  /// process's user.
  bool Connect();
  /// Sends one piece; waits at most a second for room. False when it could not be delivered.
  bool Send(std::u16string_view text);
  /// True while a socket is open.
  bool IsOpen() const { return m_socket >= 0; }

 private:
  void Close();

  int m_socket = -1;
};
