// FileTypeRegistration: one file type's association in the machine's shell classes: the
// extension's key naming its document type and open command, and the document type's key with
// its icon and open command.
#pragma once

#include "CXString.h"

/// Writes below HKEY_CLASSES_ROOT; registering twice leaves the same keys and values.
class FileTypeRegistration {
 public:
  /// `extension` without its dot; an empty text leaves its part out.
  FileTypeRegistration(CXString const& extension, CXString const& programCommand, CXString const& extensionCommand,
                       CXString const& documentTypeName, CXString const& icon);

  /// ".<extension>" names the document type and holds the extension command; false on a
  /// registry failure.
  bool RegisterExtension();
  /// The document type's key with its icon and program command; false on a registry failure.
  bool RegisterDocumentType();

 private:
  CXString m_extension;
  CXString m_programCommand;
  CXString m_documentTypeName;
  CXString m_icon;
  CXString m_extensionCommand;
};
