// RecordingEditorPort: an EditorPort that keeps every call as a line of text and answers
// message boxes from a script; for tests and for runs without a screen.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "EditorPort.h"

class RecordingEditorPort : public EditorPort {
 public:
  /// Every call in order: "wait on", "wait off", "redraw 1045 off", "repaint 1045 3",
  /// "box <type>|<caption>|<text>", "dialog <caption>|<text>", "beep <type>" (texts as UTF-8).
  std::vector<std::string> const& Calls() const { return m_calls; }
  void ClearCalls() {
    m_calls.clear();
    m_messages.clear();
  }
  /// The answers the next message boxes give, in order; without one a box answers IDOK (1).
  void AnswerNextBoxes(std::vector<int> answers) { m_answers.assign(answers.begin(), answers.end()); }
  /// The texts of the message boxes and dialogs shown, in order.
  std::vector<std::string> Messages() const;
  int WaitDepth() const { return m_waitDepth; }
  /// The next piece of work that reports its progress runs on a thread of its own, and Cancel is
  /// asked for once it has reported `count` items (as a user would press it while it runs).
  void CancelProgressAt(int count) { m_nCancelAt = count; }
  /// Adds a line of a port that extends this one, so that one transcript holds every call.
  void Record(std::string line) { m_calls.push_back(std::move(line)); }

  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  void SetRedraw(int controlId, bool on) override;
  void RepaintRow(int controlId, int row) override;
  int MessageBox(CXString const& text, CXString const& caption, unsigned type) override;
  void MessageDialog(CXString const& caption, CXString const& text) override;
  void Beep(unsigned type) override;
  /// Records "progress <title>", runs the work and records "progress end" (and "progress
  /// cancel" where it asked the work to stop).
  bool RunWithProgress(CXString const& title, CXString const& message, std::function<bool()> const& work,
                       WorkProgress* progress) override;

 private:
  std::vector<std::string> m_calls;
  std::vector<std::string> m_messages;
  std::deque<int> m_answers;
  int m_waitDepth = 0;
  std::optional<int> m_nCancelAt;
};
