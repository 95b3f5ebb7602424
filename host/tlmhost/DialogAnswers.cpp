// DialogAnswers: the print-time dialogs played from a file of answers or asked on the terminal;
// every dialog ends, with Cancel when its answer left it open.
#include "DialogAnswers.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>

#include "ShownText.h"
#include "SpoolerClient.h"
#include "UserFile.h"
#include "tlmwin/ui.h"

namespace tlm::host {
namespace {

// The largest answers file: a few dialogs' answers are far smaller.
constexpr std::size_t kMaxAnswers = 64u * 1024u;
// The longest text typed into one edit.
constexpr std::size_t kMaxTyped = 1024;

struct Kind {
  const char* name;
  const char16_t* property;  // the window property each dialog keeps its record as
};
constexpr Kind kKinds[] = {{"passcode", u"TLM_ADVSECPRT_UI_THREAD_DATA"},
                           {"accounting", u"TLM_ACCT_UI_THREAD_DATA"},
                           {"warning", u"TLM_ACROBAT_READER_UI_THREAD_DATA"}};

// The kind of a dialog by the record it keeps; empty for a dialog of no known kind.
std::string KindOf(HWND dialog) {
  for (const Kind& kind : kKinds)
    if (GetPropW(dialog, kind.property)) return kind.name;
  return std::string();
}

// A control id of an answer: 1 to 65535.
bool ParseId(const std::string& text, int& id) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  id = std::stoi(text);
  return id > 0 && id <= 0xFFFF;
}

std::u16string WindowText(HWND window) {
  WCHAR buffer[512] = {};
  GetWindowTextW(window, buffer, 512);
  return buffer;
}

std::string ClassOf(HWND window) {
  WCHAR buffer[64] = {};
  GetClassNameW(window, buffer, 64);
  return U8(buffer);
}

void Type(HWND edit, const std::u16string& text) {
  for (char16_t unit : text) SendMessageW(edit, WM_CHAR, unit, 0);
}

// Ends a dialog its answer left open: Cancel as the user presses it (the dialog's own warning
// included), and if even that leaves it open, the dialog is closed as cancelled.
void EndOpenDialog(HWND dialog) {
  if (tlm::platform::HasDialogEnded(dialog)) return;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  if (!tlm::platform::HasDialogEnded(dialog)) EndDialog(dialog, IDCANCEL);
}

void Play(HWND dialog, const DialogAnswer& answer) {
  for (const auto& [id, text] : answer.typed) Type(GetDlgItem(dialog, id), text);
  for (int id : answer.clicked) SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0);
  if (answer.ok) SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  EndOpenDialog(dialog);
}

// A line of the terminal, without its line end; false at its end. A password is read without echo.
bool ReadTerminalLine(bool hidden, std::string& line) {
  termios saved{};
  bool const quiet = hidden && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (quiet) {
    termios silent = saved;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &silent);
  }
  bool const got = static_cast<bool>(std::getline(std::cin, line));
  if (quiet) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::cerr << '\n';
  }
  if (line.size() > kMaxTyped) line.resize(kMaxTyped);
  return got;
}

// Asks on the terminal: the dialog's texts, each edit the user may type into, then OK or Cancel.
void AskOnTerminal(HWND dialog) {
  if (!isatty(STDIN_FILENO)) {
    std::cerr << "tlmhost: no answers and no terminal for the dialog \"" << ShownText(U8(WindowText(dialog).c_str()))
              << "\": it is cancelled\n";
    EndOpenDialog(dialog);
    return;
  }
  std::cerr << "== " << ShownText(U8(WindowText(dialog).c_str())) << " ==\n";
  std::u16string label;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    std::string const kind = ClassOf(child);
    LONG_PTR const style = GetWindowLongPtrW(child, GWL_STYLE);
    if (kind == "Static" || kind == "Button") {
      label = WindowText(child);
      if (kind == "Static" && !label.empty()) std::cerr << ShownText(U8(label.c_str())) << '\n';
      continue;
    }
    if (kind != "Edit" || !IsWindowEnabled(child) || (style & ES_READONLY)) continue;
    std::cerr << ShownText(U8(label.c_str())) << " ";
    std::string line;
    if (!ReadTerminalLine((style & ES_PASSWORD) != 0, line)) break;
    SetWindowTextW(child, u"");
    Type(child, tlm::platform::Utf8ToUtf16(line));
  }
  std::cerr << "OK or Cancel? [o/c] ";
  std::string choice;
  if (ReadTerminalLine(false, choice) && (choice == "o" || choice == "O" || choice == "ok" || choice == "OK"))
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  EndOpenDialog(dialog);
}

}  // namespace

std::vector<DialogAnswer> ReadDialogAnswers(const std::string& file) {
  std::vector<BYTE> bytes;
  try {
    bytes = ReadRegularFile(file, kMaxAnswers);
  } catch (const FileError& error) {
    throw SpoolerFailure{"cannot read the answers " + file + ": " + error.what(), 0};
  }
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  std::vector<DialogAnswer> answers;
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto bad = [&](const std::string& why) {
      return SpoolerFailure{file + ", line " + std::to_string(number) + ": " + why, 0};
    };
    if (InvalidUtf8At(line)) throw bad("not UTF-8");
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    DialogAnswer answer;
    answer.dialog = fields[0];
    bool known = false;
    for (const Kind& kind : kKinds) known = known || answer.dialog == kind.name;
    if (!known) throw bad("\"" + ShownText(answer.dialog) + "\" is no dialog (passcode, accounting or warning)");
    for (std::size_t i = 1; i < fields.size(); ++i) {
      const std::string& field = fields[i];
      int id = 0;
      if (field == "ok" || field == "cancel") {
        answer.ok = field == "ok";
      } else if (field.rfind("click=", 0) == 0 && ParseId(field.substr(6), id)) {
        answer.clicked.push_back(id);
      } else if (std::size_t const equals = field.find('='); equals != std::string::npos && ParseId(field.substr(0, equals), id)) {
        std::string const text = field.substr(equals + 1);
        if (text.size() > kMaxTyped || HoldsControl(text)) throw bad("the text for control " + std::to_string(id) + " is too long or holds a control character");
        answer.typed.emplace_back(id, tlm::platform::Utf8ToUtf16(text));
      } else {
        throw bad("\"" + ShownText(field) + "\" is none of ID=TEXT, click=ID, ok, cancel");
      }
    }
    answers.push_back(std::move(answer));
  }
  return answers;
}

ScopedDialogHost::ScopedDialogHost() {
  tlm::platform::SetDialogHook([](HWND dialog) { AskOnTerminal(dialog); });
}

ScopedDialogHost::ScopedDialogHost(std::vector<DialogAnswer> answers) : answers_(std::move(answers)), scripted_(true) {
  // Someone answers: the driver may ask.
  tlm::platform::SetInteractiveOverride(true);
  tlm::platform::SetDialogHook([this](HWND dialog) {
    std::string const kind = KindOf(dialog);
    if (next_ < answers_.size() && answers_[next_].dialog == kind) {
      Play(dialog, answers_[next_++]);
      return;
    }
    std::cerr << "tlmhost: no answer for the " << (kind.empty() ? std::string("driver's") : kind)
              << " dialog: it is cancelled\n";
    EndOpenDialog(dialog);
  });
}

ScopedDialogHost::~ScopedDialogHost() {
  tlm::platform::SetDialogHook(nullptr);
  if (scripted_) tlm::platform::SetInteractiveOverride(std::nullopt);
}

}  // namespace tlm::host
