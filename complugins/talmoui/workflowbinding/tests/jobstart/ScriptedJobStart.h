// Test helper: the scripted host for the start of a job: a temporary root, the English texts bound
// to the test's thread, a recording message-box host and the user played on each dialog.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "TempRoot.h"
#include "TextResourceLoader.h"
#include "tlmwin/ui.h"
#include "tlmwin/unicode.h"

namespace tlm::testing {

inline void TypeInto(HWND dialog, int id, std::u16string_view keys) {
  for (char16_t key : keys) SendDlgItemMessageW(dialog, id, WM_CHAR, key, 0);
}

inline void ClickOn(HWND dialog, int id) { SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0); }

class ScriptedJobStart : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string const path = std::string(TLM_BINARY_DIR) + "/bin/libtlmtxtKq.so";
    ASSERT_TRUE(TextResourceLoader::Initialize(CXString(tlm::platform::Utf8ToUtf16(path).c_str()), true));
    tlm::platform::SetDialogHook([this](HWND dialog) {
      ++shown;
      if (play) play(dialog);
    });
  }
  void TearDown() override { tlm::platform::SetDialogHook(nullptr); }

  TempRoot root;
  tlm::platform::ScopedRecordingMessageBoxHost boxes;
  /// Plays the user on each dialog; none: the dialog stays until the test ends it.
  std::function<void(HWND)> play;
  int shown = 0;
};

}  // namespace tlm::testing
