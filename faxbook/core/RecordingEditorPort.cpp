// RecordingEditorPort: the calls of the core kept as text lines.
#include "RecordingEditorPort.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

#include "WorkProgress.h"
#include "tlmwin/unicode.h"

namespace {
// Turns the calls an EditorPort receives into one transcript, whose order and wording tests can
// compare. The texts of boxes and dialogs also go to a second list, and box answers come from a
// queue filled beforehand. Work handed to RunWithProgress really runs, on the caller's thread
// unless a cancel is armed.
std::string Utf8(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }
}  // namespace

std::vector<std::string> RecordingEditorPort::Messages() const { return m_messages; }

void RecordingEditorPort::BeginWaitCursor() {
  ++m_waitDepth;
  m_calls.push_back("wait on");
}

void RecordingEditorPort::EndWaitCursor() {
  --m_waitDepth;
  m_calls.push_back("wait off");
}

void RecordingEditorPort::SetRedraw(int controlId, bool on) {
  m_calls.push_back("redraw " + std::to_string(controlId) + (on ? " on" : " off"));
}

void RecordingEditorPort::RepaintRow(int controlId, int row) {
  m_calls.push_back("repaint " + std::to_string(controlId) + " " + std::to_string(row));
}

int RecordingEditorPort::MessageBox(CXString const& text, CXString const& caption, unsigned type) {
  m_calls.push_back("box " + std::to_string(type) + "|" + Utf8(caption) + "|" + Utf8(text));
  m_messages.push_back(Utf8(text));
  // The type does not limit the answer. With {7} queued, the first box returns 7 and the next one
  // 1.
  if (m_answers.empty()) return 1;
  int answer = m_answers.front();
  m_answers.pop_front();
  return answer;
}

void RecordingEditorPort::MessageDialog(CXString const& caption, CXString const& text) {
  m_calls.push_back("dialog " + Utf8(caption) + "|" + Utf8(text));
  m_messages.push_back(Utf8(text));
}

void RecordingEditorPort::Beep(unsigned type) { m_calls.push_back("beep " + std::to_string(type)); }

bool RecordingEditorPort::RunWithProgress(CXString const& title, CXString const&, std::function<bool()> const& work,
                                          WorkProgress* progress) {
  m_calls.push_back("progress " + Utf8(title));
  bool done = false;
  // Without a progress object the armed count stays set for a later call that has one.
  if (!progress || !m_nCancelAt) {
    done = work();
  } else {
    int cancelAt = *m_nCancelAt;
    m_nCancelAt.reset();
    std::exception_ptr failure;
    std::atomic<bool> finished{false};
    // An exception leaving a thread function would end the process, so it is carried over to the
    // caller.
    std::thread worker([&] {
      try {
        done = work();
      } catch (...) {
        failure = std::current_exception();
      }
      finished = true;
    });
    while (!finished && progress->Count() < cancelAt) std::this_thread::sleep_for(std::chrono::microseconds(200));
    // Work that ended before reaching the count gets no cancel line.
    if (!finished) {
      progress->RequestCancel();
      m_calls.push_back("progress cancel");
    }
    // The join makes the worker's writes to done and failure visible here, so neither needs to be
    // atomic. A rethrown exception skips the "progress end" line.
    worker.join();
    if (failure) std::rethrow_exception(failure);
  }
  m_calls.push_back("progress end");
  return done;
}
