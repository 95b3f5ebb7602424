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
  ui.BeginProgress(Text(kTextConverting), CXString());
  bool done = phonebook.ConvertToNewFormat(path);
  ui.EndProgress();
  if (done) path = converted;
  else phonebook.GetDB().ClosePhonebook();
  return done;
}

}  // namespace faxbook
