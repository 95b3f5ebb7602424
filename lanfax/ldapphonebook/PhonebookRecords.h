// The records that cross between the phonebook model and the phonebook engine tlmfpd02: the
// book handle, the entry records of both character sets, the filter list, the result codes and
// the eleven entry points of each set.
#pragma once

#include <cstdint>

#include "tlmwin/types.h"

/// The signature a book handle carries once a book is open.
constexpr std::uint16_t kPhonebookSignatureAnsi = 0xBB1A;
constexpr std::uint16_t kPhonebookSignatureUnicode = 0x5347;

/// Sizes of the texts of an entry record, in characters of its set (terminator included).
constexpr int kPhonebookNameLength = 32;
constexpr int kPhonebookFaxLength = 47;
constexpr int kPhonebookFieldLength = 60;
constexpr int kPhonebookWorkBufferBytes = 2000;
/// The extra text fields a new book gets.
constexpr int kPhonebookDefaultFieldCount = 5;
/// The most records (entries and groups) the engine lets a book hold.
constexpr int kPhonebookMaxRecords = 1000;
/// Filter prefixes a filter list holds.
constexpr int kPhonebookMaxFilters = 4;

/// Record types.
constexpr std::uint8_t kPhonebookEntry = 1;
constexpr std::uint8_t kPhonebookGroup = 2;

/// Results and error codes of the engine (0 is success). An entry id is never one of these, nor
/// 0, 255 or 0xFFFF.
constexpr int kPhonebookFull = 16;
constexpr int kPhonebookNameExists = 18;
constexpr int kPhonebookNotFound = 2;
constexpr int kPhonebookAccessDenied = 5;
constexpr int kPhonebookBadFormat = 13;
constexpr int kPhonebookFileExists = 80;
constexpr int kPhonebookBadArgument = 87;
constexpr int kPhonebookIoError = 29;
constexpr int kPhonebookLockTimeout = 33;

/// The caller-owned handle of one open book. The caller closes the file (fileHandle with
/// close(), win32Handle with CloseHandle); the engine keeps nothing else.
struct PBHANDLE {
  std::uint16_t signature = 0;
  std::uint16_t fieldCount = 0;
  int fileHandle = -1;                 // ANSI books: the descriptor
  HANDLE win32Handle = INVALID_HANDLE_VALUE;  // Unicode books: the file handle
  int isUnicode = 0;                   // the book on disk is a Unicode book
  int readOnly = 0;                    // opened with mode 1
};

/// An entry record of one character set: an individual entry (name and fax number) or a group
/// (name; its member ids in the work buffer). `fields` holds `fieldCount` texts of
/// kPhonebookFieldLength characters, owned by whoever allocated the record.
template <typename Char>
struct PhonebookRecord {
  std::uint16_t id = 0;
  std::uint16_t memberCount = 0;
  std::uint8_t type = kPhonebookEntry;
  Char name[kPhonebookNameLength] = {};
  Char fax[kPhonebookFaxLength] = {};
  std::uint16_t fieldCount = 0;
  Char* fields = nullptr;
  std::uint8_t work[kPhonebookWorkBufferBytes] = {};
};
using PBE = PhonebookRecord<char>;
using WPBE = PhonebookRecord<WCHAR>;

/// Names to enumerate: an entry passes when no prefix is set or its name starts with one of
/// them, without case.
template <typename Char>
struct PhonebookFilterList {
  std::uint16_t count = 0;
  Char prefix[kPhonebookMaxFilters][kPhonebookNameLength] = {};
};
using PBFILTER = PhonebookFilterList<char>;
using WPBFILTER = PhonebookFilterList<WCHAR>;

/// The eleven entry points of one set, in their binding order.
template <typename Char>
struct PhonebookEntryPoints {
  using CharType = Char;
  using Record = PhonebookRecord<Char>;
  using Filter = PhonebookFilterList<Char>;
  void (*create)(PBHANDLE*, const Char* path, int* error);
  void (*open)(PBHANDLE*, const Char* path, int mode, int* error);
  void (*freeRecord)(PBHANDLE*, Record*);
  int (*findFirstOrNext)(PBHANDLE*, Record*, DWORD* state, int* end);
  int (*findFirstOrNext2)(PBHANDLE*, Record*, const Filter*, DWORD* state, int* end);
  void (*addEntry)(PBHANDLE*, Record*, int* result);
  void (*getEntry)(PBHANDLE*, Record*, const Char* name, const Char* fax, std::uint16_t id, int* result);
  void (*addToGroup)(PBHANDLE*, std::uint16_t group, std::uint16_t member, int* error);
  void (*modifyEntry)(PBHANDLE*, std::uint16_t id, const Record*, int* error);
  void (*removeEntry)(PBHANDLE*, std::uint16_t id, int* error);
  void (*removeFromGroup)(PBHANDLE*, std::uint16_t group, std::uint16_t member, int* error);
};
