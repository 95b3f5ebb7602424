// PhonebookFileType: the registration of phonebook files with the phonebook editor.
#include "PhonebookFileType.h"

#include "CXString.h"
#include "DriverLoadedContext.h"
#include "FileTypeRegistration.h"
#include "PhonebookDesktopEntry.h"
#include "PrintDriver.h"
#include "RevertToPrinterSelfWrapper.h"
#include "TalmoException.h"
#include "tlmwin/paths.h"

namespace {

constexpr PrintDriver::FileType kPhonebookEditor = 19;
constexpr WCHAR kExtension[] = u"tpb";
constexpr WCHAR kDocumentType[] = u"TalmoPhoneBook.Document";

}  // namespace

bool PhonebookFileType::Register(HANDLE printer) {
  CXString editor;
  try {
    editor = PrintDriver().GetDriverFiles(printer, kPhonebookEditor, CXString());
  } catch (TalmoException const&) {
    return false;
  }
  if (editor.IsEmpty()) return false;
  // The path in quotes, so that a folder with blanks stays one program; the book likewise.
  CXString const command = CXString(u"\"") + editor + u"\" -f \"%1\"";
  FileTypeRegistration registration(kExtension, command, command, kDocumentType, editor + u",0");
  bool registered = false;
  {
    // The machine's classes are written with the spooler's own rights, not its client's.
    RevertToPrinterSelfWrapper self;
    self.RemoveImpersonationTokenOnlyIfInSpooler();
    registered = registration.RegisterExtension() && registration.RegisterDocumentType();
  }
  // No desktop reads the registry here: a user process also tells the emulated machine's desktop
  // of its user, inside the system root (the user's own desktop only on the user's request). The
  // spooler's identity writes no file into any user's folders.
  if (!DriverLoadedContext().IsSpoolerOrFilterPipelineExeContext()) {
    std::filesystem::path const path = tlm::platform::MapPath(std::u16string_view(editor, editor.GetLength()));
    registered = PhonebookDesktopEntry::Write(path, PhonebookDesktopEntry::RootDesktop()) || registered;
  }
  return registered;
}
