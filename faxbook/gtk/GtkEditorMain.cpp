// GtkEditorMain: the desktop start of tlmfaxbook and the message boxes of the process.
#include "GtkEditorMain.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "CPhoneBookDlg.h"
#include "CommandLine.h"
#include "EditorProgram.h"
#include "GtkEditorUi.h"
#include "tlmwin/ui.h"

namespace faxbook::gtk {

namespace {

// The message boxes of the libraries the editor runs (the phonebook model's warnings): shown
// by the port on the thread that runs the window, also for the work it runs on a worker
// thread; logged from any other thread.
class GtkMessageBoxHost : public tlm::platform::IMessageBoxHost {
 public:
  explicit GtkMessageBoxHost(GtkEditorUi& ui) : m_ui(ui), m_thread(pthread_self()) {}
  int Show(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) override {
    CXString shownText(std::u16string(text).c_str());
    CXString shownCaption(std::u16string(caption).c_str());
    if (pthread_equal(pthread_self(), m_thread)) return m_ui.ShowBox(shownText, shownCaption, type);
    // A box of work the window's thread runs under its progress window (a conversion) is
    // asked there; any other thread's is logged with its default answer.
    if (auto answer = m_ui.ShowBoxForWorker(shownText, shownCaption, type)) return *answer;
    return m_log.Show(owner, text, caption, type);
  }

 private:
  GtkEditorUi& m_ui;
  pthread_t m_thread;
  tlm::platform::LogMessageBoxHost m_log;
};

// Puts the host in place for its lifetime and the previous one back.
class ScopedHost {
 public:
  explicit ScopedHost(std::shared_ptr<tlm::platform::IMessageBoxHost> host)
      : m_previous(tlm::platform::GetMessageBoxHost()) {
    tlm::platform::SetMessageBoxHost(std::move(host));
  }
  ~ScopedHost() { tlm::platform::SetMessageBoxHost(m_previous); }
  ScopedHost(ScopedHost const&) = delete;
  ScopedHost& operator=(ScopedHost const&) = delete;

 private:
  std::shared_ptr<tlm::platform::IMessageBoxHost> m_previous;
};

}  // namespace

int RunGtkEditor(std::vector<std::string> const& arguments) {
  std::string error;
  if (!CommandLine::CheckArguments(arguments, error)) {
    std::fprintf(stderr, "tlmfaxbook: %s\n", error.c_str());
    return 2;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    char const* display = std::getenv("DISPLAY");
    char const* wayland = std::getenv("WAYLAND_DISPLAY");
    std::fprintf(stderr, "tlmfaxbook: no display can be opened (DISPLAY=%s, WAYLAND_DISPLAY=%s)\n",
                 display ? display : "(not set)", wayland ? wayland : "(not set)");
    return 1;
  }
  // Only now the paths of the switches take their Windows form, which makes the system root.
  CommandLine commandLine;
  if (!CommandLine::FromArguments(arguments, commandLine, error)) {
    std::fprintf(stderr, "tlmfaxbook: %s\n", error.c_str());
    return 2;
  }
  GtkEditorUi ui(commandLine.helpFile);
  if (char const* transcript = std::getenv("TLM_FAXBOOK_TRANSCRIPT"); transcript && *transcript) {
    if (!ui.RecordTranscriptTo(transcript)) {
      std::fprintf(stderr, "tlmfaxbook: the transcript %s cannot be written\n", transcript);
      return 1;
    }
  }
  ScopedHost host(std::make_shared<GtkMessageBoxHost>(ui));
  int result = RunEditorProgram(arguments, ui, [&ui](CPhoneBookDlg& window) { ui.Run(window); }, error);
  if (result != 0) std::fprintf(stderr, "tlmfaxbook: %s\n", error.c_str());
  return result;
}

}  // namespace faxbook::gtk
