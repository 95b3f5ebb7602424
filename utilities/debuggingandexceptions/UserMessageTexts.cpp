// The texts of the user-message ids: from the calling thread's text library (the maker's English
// library when the thread has none), else from the built-in English texts.
#include "UserMessageTexts.h"

#include "TextResourceLoader.h"

namespace {

struct MessageText {
  unsigned int id;
  WCHAR const* text;
};

constexpr MessageText kTexts[] = {
    {576, u"The job ticket could not be read because it is not valid."},
    {577, u"The job ticket file could not be read."},
    {578, u"The job ticket could not be created or written."},
    {579, u"The job ticket could not be processed."},
    {580, u"The job ticket file could not be opened, or it is empty."},
    {581, u"The job ticket file could not be created."},
    {35003, u"Printer Driver"},
    {35004, u"The printer driver could not complete the operation."},
    {35005, u"An unexpected error occurred in the printer driver. If the problem persists, reinstall the driver "
            u"or contact your administrator."},
    {35006, u"Another component of the system reported an error to the printer driver."},
    {35007, u"There is not enough memory to complete the operation. Close some programs and try again."},
    {35008, u"A data file of the printer driver could not be opened or read."},
    {35009, u"The files of the printer driver may be missing or damaged. Reinstall the driver."},
    {35010, u"The job ticket for this print job could not be processed."},
    {35011, u"The print job's settings could not be turned into a job ticket. Check the settings and print again."},
};

}  // namespace

CXString LoadUserMessageText(unsigned int id) {
  TextResourceLoader::InitializeEnglishFromCurrentModulePath();
  if (TextResourceLoader::GetInstance()) return TextResourceLoader::LoadStringW(id);
  for (const MessageText& entry : kTexts)
    if (entry.id == id) return CXString(entry.text);
  return CXString();
}
