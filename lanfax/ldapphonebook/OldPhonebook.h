// OldPhonebook: where the phonebook of earlier fax software and the default books lie, and the
// copy of an old book into the user's folder for conversion.
#pragma once

#include "CXString.h"

/// Each path is worked out on its first request and kept.
class OldPhonebook {
 public:
  /// The book that "faxsetup.ini" in the Windows folder names (section "Fax Setup", key
  /// "Phonebook"); else "default.pb" in the temporary folder; empty when neither file exists.
  CXString GetOldPhonebookFile();
  /// The user's personal folder joined with the old book's file name; empty without an old book.
  CXString GetOldPhonebookInNewLocation();
  /// "default.tpb" in the user's personal folder.
  CXString GetNewPhonebook();
  /// "default.pb" in the user's personal folder.
  CXString GetZOVPhonebook();
  /// Whether the cached old path, or the cached older default path, is set (call the getters
  /// first).
  bool FoundOldPhonebookFile() const { return !m_sOldFile.IsEmpty(); }
  bool FoundZOVPhonebookFile() const { return !m_sZovFile.IsEmpty(); }
  /// Copies the old book into the new location, never over an existing file; the new location,
  /// or empty when there is no old book or the copy failed.
  CXString MoveOldFileToNewLocation();

 private:
  CXString m_sOldFile;
  CXString m_sOldInNewLocation;
  CXString m_sNewFile;
  CXString m_sZovFile;
  bool m_bOldLooked = false;
};
