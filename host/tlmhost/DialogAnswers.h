// DialogAnswers: the dialog host of tlmhost's print command: the driver's print-time dialogs
// answered from a file of answers, one line a dialog, else on the terminal; a dialog nobody
// answers is cancelled, so a command never waits for a window no one sees.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tlm::host {

/// One dialog's answer: the texts typed into its edits and the buttons clicked, in order, then
/// OK or Cancel.
struct DialogAnswer {
  std::string dialog;  ///< "passcode", "accounting" or "warning"
  std::vector<std::pair<int, std::u16string>> typed;
  std::vector<int> clicked;
  bool ok = true;
};

/// The answers of a file: a line a dialog, tab-separated: the dialog, then "ID=TEXT" (TEXT typed
/// into control ID), "click=ID", and "ok" or "cancel"; empty lines and lines starting with '#'
/// are skipped. Throws SpoolerFailure naming the file and line for anything else.
std::vector<DialogAnswer> ReadDialogAnswers(const std::string& file);

/// The process's dialog host while it lives: with answers, each dialog takes the next answer
/// for its kind (a dialog of another kind, or one past the last answer, is cancelled); without,
/// the terminal asks the user, and without a terminal the dialog is cancelled.
class ScopedDialogHost {
 public:
  ScopedDialogHost();
  explicit ScopedDialogHost(std::vector<DialogAnswer> answers);
  ~ScopedDialogHost();
  ScopedDialogHost(const ScopedDialogHost&) = delete;
  ScopedDialogHost& operator=(const ScopedDialogHost&) = delete;

 private:
  std::vector<DialogAnswer> answers_;
  std::size_t next_ = 0;
  bool scripted_ = false;
};

}  // namespace tlm::host
