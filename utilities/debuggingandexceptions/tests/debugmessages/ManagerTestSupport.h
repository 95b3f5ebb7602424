// Helpers of the debug-message manager tests: a manager whose lines go to a log file of the
// test's root, read back as text.
#pragma once

#include <filesystem>
#include <string>

#include "DebugMessageManager.h"
#include "DebugTestSupport.h"

namespace debugtest {

/// A test with its own root whose managers write to C:\debug.log.
class ManagerTest : public RootTest {
 protected:
  std::filesystem::path LogPath() const { return Root() / "c" / "debug.log"; }
  /// Sends the manager's lines to the log file only.
  void UseLog(DebugMessageManager& manager) const {
    manager.GetDebugMessageConfiguration().SetUseLogFile(true);
    manager.GetDebugMessageConfiguration().SetLogFileName(CXString(u"C:\\debug.log"));
  }
  std::string Log() const { return ReadFile(LogPath()); }
};

/// A message from C:\src\a.cpp, method Open.
inline TalmoDebugMessage Message(char16_t const* text, unsigned int line = 7) {
  return TalmoDebugMessage(CXString(text), CXString(u"C:\\src\\a.cpp"), line, CXString(u"Open"));
}

}  // namespace debugtest
