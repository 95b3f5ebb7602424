// RecordingEditorPort: the calls of the core kept as text lines.
#include "RecordingEditorPort.h"

#include "tlmwin/unicode.h"

namespace {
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
