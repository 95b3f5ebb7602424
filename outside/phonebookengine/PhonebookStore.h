// PhonebookStore: the phonebook file format of the engine and the operations on one open book.
// A book is a 64-byte header and fixed-size slots of entries and groups; every change is first
// written as a journal at the end of the file, then in place, so that a process killed during a
// write leaves the book readable with every change made before.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "BookFile.h"
#include "PhonebookRecords.h"

namespace tlm::phonebook {

/// The header of a book file.
struct BookHeader {
  std::uint16_t signature = 0;
  std::uint16_t fieldCount = 0;
  std::uint16_t unicode = 0;
  std::uint16_t nextId = 1;
  std::uint32_t slotCount = 0;
  std::uint32_t slotSize = 0;
  /// The number of live records, kept in spare header bytes so that a full book answers an add
  /// at once; not known in a book an engine without the count last wrote.
  bool liveKnown = false;
  std::uint16_t liveCount = 0;
};

/// Every operation locks the file, reads what it needs and, for a change, commits it before it
/// returns. `Char` is the book's character (char for ANSI books, WCHAR for Unicode ones).
template <typename Char>
class PhonebookStore {
 public:
  using Record = PhonebookRecord<Char>;
  using Filter = PhonebookFilterList<Char>;

  /// The slot size of a book with `fieldCount` extra fields.
  static std::uint32_t SlotSize(std::uint16_t fieldCount);
  /// Writes the header of a new, empty book; 0 or an error code.
  static int Initialize(BookFile& file);
  /// Reads the header (applying an interrupted change when writable); 0 or an error code.
  static int ReadHeader(BookFile& file, bool writable, BookHeader& header);

  explicit PhonebookStore(BookFile& file, bool writable) : file_(file), writable_(writable) {}

  /// The next record from `state` on that passes the filter: 1 when one was produced, 0 at the end,
  /// a negative error code when the book could not be read (its lock not had in time).
  int Find(Record& record, const Filter* filter, DWORD& state, int& end);
  int Add(Record& record);
  int Get(Record& record, const Char* name, const Char* fax, std::uint16_t id);
  int AddMember(std::uint16_t group, std::uint16_t member);
  int Modify(std::uint16_t id, const Record& record);
  int Remove(std::uint16_t id);
  int RemoveMember(std::uint16_t group, std::uint16_t member);

 private:
  using Bytes = std::vector<std::uint8_t>;
  struct View {
    BookHeader header;
    std::map<std::uint32_t, Bytes> overlay;  // slot images of an interrupted change
    // Read-ahead of consecutive slots: a scan reads ever larger runs in one call.
    Bytes run;
    std::uint32_t runFirst = 0;
    std::uint32_t runCount = 0;
    std::uint32_t nextRun = 1;
  };
  int Load(bool exclusive, View& view);
  int LoadAnyKind(bool exclusive, View& view);
  bool ReadSlot(View& view, std::uint32_t index, Bytes& slot);
  int Commit(const View& view, const BookHeader& header, const std::map<std::uint32_t, Bytes>& slots);
  int FindSlot(View& view, std::uint16_t id, std::uint32_t& index, Bytes& slot);

  BookFile& file_;
  bool writable_;
};

}  // namespace tlm::phonebook
