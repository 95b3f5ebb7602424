// PhonebookEntry: one record of a local book with all of its texts, as the phonebook editor
// lists, compares and writes it (a fax recipient keeps only some of them).
#pragma once

#include <cstdint>

#include "CXString.h"

struct PhonebookEntry {
  std::uint16_t id = 0;
  std::uint8_t type = 1;  // 1 individual entry, 2 group (kPhonebookEntry, kPhonebookGroup)
  CXString name;          // a group's name without brackets
  CXString faxNumber;
  CXString organization;  // field 0
  CXString mailbox;       // field 2, as stored ("%3s" in ANSI books)
  CXString phoneNumber;   // field 3
  CXString emailAddress;  // field 4
};
