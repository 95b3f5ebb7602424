// OldBookConversion: converting an old-format book when the user agrees.
#include "OldBookConversion.h"

#include "BookFile.h"
#include "CConvertPhonebookDlg.h"
#include "CPhonebook.h"
#include "EditorText.h"
#include "IEditorUi.h"
#include "tlmwin/ui.h"

namespace faxbook {

namespace {
constexpr int kTextConverting = 1648;
}  // namespace

bool OfferConversion(IEditorUi& ui, EditorHelp& help, CPhonebook& phonebook, CXString& path) {
  CXString converted = PhonebookDB::ConvertedBookPath(path);
  if (BookFileExists(converted)) return true;
  CConvertPhonebookDlg prompt(ui, help, phonebook);
  if (ui.RunConversionPrompt(prompt) != IDYES) return true;
  // The port may run the conversion on a thread of its own while the progress window stays
  // alive: the book is the conversion's alone until it ends (the port lets no user action reach
  // the presenters meanwhile).
  bool done = ui.RunWithProgress(Text(kTextConverting), CXString(),
                                 [&phonebook, &path] { return phonebook.ConvertToNewFormat(path); }, nullptr);
  if (done) path = converted;
  else phonebook.GetDB().ClosePhonebook();
  return done;
}

}  // namespace faxbook
