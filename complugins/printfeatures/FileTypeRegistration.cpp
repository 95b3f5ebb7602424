// FileTypeRegistration: the shell-class keys of a file type.
#include "FileTypeRegistration.h"

#include "RegistryKey.h"
#include "TalmoException.h"
#include "tlmwin/registry.h"

namespace {

// Records a file type's association as default values of keys below HKEY_CLASSES_ROOT. SetDefault
// makes one such write, and the two register methods build the key names from the constructor's
// texts, such as ".abc\shell\open\command", and turn a TalmoException into false. Neither method
// depends on the other having run.
constexpr REGSAM kWriteAccess = 0x20006;  // KEY_WRITE
constexpr WCHAR kOpenCommand[] = u"\\shell\\open\\command";
constexpr WCHAR kDefaultIcon[] = u"\\DefaultIcon";

// Creates or opens the key below HKEY_CLASSES_ROOT and sets its default value.
void SetDefault(CXString const& key, CXString const& value) {
  RegistryKey classes(HKEY_CLASSES_ROOT, false);
  RegistryKey created = RegistryKey::CreateRegistryKey(classes, key, kWriteAccess, false);
  created.SetStringValue(u"", value);
}

}  // namespace

FileTypeRegistration::FileTypeRegistration(CXString const& extension, CXString const& programCommand,
                                           CXString const& extensionCommand, CXString const& documentTypeName,
                                           CXString const& icon)
    : m_extension(extension),
      m_programCommand(programCommand),
      m_documentTypeName(documentTypeName),
      m_icon(icon),
      m_extensionCommand(extensionCommand) {}

bool FileTypeRegistration::RegisterExtension() {
  // With no extension the key would be a lone dot, so nothing is written and the call counts as a
  // success.
  if (m_extension.IsEmpty()) return true;
  CXString const key = CXString(u".") + m_extension;
  try {
    if (!m_documentTypeName.IsEmpty()) SetDefault(key, m_documentTypeName);
    if (m_extensionCommand.IsEmpty()) return true;
    SetDefault(key + kOpenCommand, m_extensionCommand);
    return true;
  } catch (TalmoException const&) {
    return false;
  }
}

bool FileTypeRegistration::RegisterDocumentType() {
  if (m_documentTypeName.IsEmpty()) return true;
  try {
    // The empty default value makes sure the key exists even when there is neither an icon nor a
    // command to put below it.
    SetDefault(m_documentTypeName, CXString());
    if (!m_icon.IsEmpty()) SetDefault(m_documentTypeName + kDefaultIcon, m_icon);
    if (!m_programCommand.IsEmpty()) SetDefault(m_documentTypeName + kOpenCommand, m_programCommand);
    return true;
  } catch (TalmoException const&) {
    return false;
  }
}
