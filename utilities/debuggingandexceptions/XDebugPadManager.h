// XDebugPadManager: sends debug lines to the debug pad, the outside viewer, which is looked for
// once per manager.
#pragma once

#include <atomic>

#include "CXString.h"
#include "DebugPadConnection.h"

/// The debug-pad output of the debug-message manager. Lines go out in pieces of at most 255
/// characters; a piece that cannot be delivered disconnects the pad for good.
class XDebugPadManager {
 public:
  XDebugPadManager();
  virtual ~XDebugPadManager();
  XDebugPadManager(XDebugPadManager const&) = delete;
  XDebugPadManager& operator=(XDebugPadManager const&) = delete;

  /// Sends `text`, whole when shorter than 256 characters, else in consecutive pieces of 255;
  /// answers 1 when the last piece was delivered.
  int AppendDebugMsg(CXString const& text);
  /// Does nothing.
  void Dump() const {}

 protected:
  /// Sends one piece, looking for the viewer the first time; answers 1 while connected.
  int AppendLine(CXString const& text);

 private:
  std::atomic<bool> m_searched{false};
  std::atomic<bool> m_connected{false};
  DebugPadConnection m_connection;
};
