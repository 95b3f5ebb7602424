// The phonebook file format and its operations. Layout, all numbers little-endian:
//   header (64 bytes): "TLMFPB" 1 0, signature, field count, Unicode flag, next id, slot count,
//                      slot size, reserved, CRC-32 of the bytes before it;
//   slots: state (0 free, 1 entry, 2 group), 0, id, member count, 0, name, fax number, the extra
//          fields, the 2000-byte work buffer (a group's member ids), CRC-32 of the bytes up to the
//          last member id;
//   journal (only while a change is written): (index, image) pairs of the header (index
//          0xFFFFFFFF) and the changed slots, then "TPBJ", count, length, CRC-32.
#include "PhonebookStore.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace tlm::phonebook {
namespace {

constexpr char kMagic[8] = {'T', 'L', 'M', 'F', 'P', 'B', 1, 0};
constexpr std::uint32_t kHeaderSize = 64;
// Marks the header's live-record count as kept ("LC").
constexpr std::uint16_t kLiveCountTag = 0x434C;
constexpr std::uint32_t kHeaderIndex = 0xFFFFFFFFu;
constexpr std::uint32_t kJournalMagic = 0x4A425054;  // "TPBJ"
constexpr std::uint32_t kTrailerSize = 16;
// Bounds of what a file may declare, so that a crafted header cannot make a call allocate or scan
// without end: ids are 16-bit, so no book has more slots than ids.
constexpr std::uint32_t kMaxSlots = 65533;
constexpr std::uint16_t kMaxFieldCount = 64;
constexpr std::uint32_t kSlotPrefix = 8;
constexpr std::size_t kMaxMembers = kPhonebookWorkBufferBytes / 2;
// The most slots one read takes in (about 170 KB of a Unicode book).
constexpr std::uint32_t kMaxRun = 64;

std::uint32_t Crc(const std::uint8_t* data, std::size_t size) {
  return static_cast<std::uint32_t>(crc32(0L, data, static_cast<uInt>(size)));
}

void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::vector<std::uint8_t> EncodeHeader(const BookHeader& h) {
  std::vector<std::uint8_t> b(kHeaderSize, 0);
  std::memcpy(b.data(), kMagic, sizeof kMagic);
  Put16(&b[8], h.signature);
  Put16(&b[10], h.fieldCount);
  Put16(&b[12], h.unicode);
  Put16(&b[14], h.nextId);
  Put32(&b[16], h.slotCount);
  Put32(&b[20], h.slotSize);
  if (h.liveKnown) {
    Put16(&b[24], kLiveCountTag);
    Put16(&b[26], h.liveCount);
  }
  Put32(&b[kHeaderSize - 4], Crc(b.data(), kHeaderSize - 4));
  return b;
}

// The header of the bytes, checked against the character set of the caller; false when they are
// not a header of this engine.
template <typename Char>
bool DecodeHeader(const std::uint8_t* b, BookHeader& h) {
  if (std::memcmp(b, kMagic, sizeof kMagic) != 0 || Get32(b + kHeaderSize - 4) != Crc(b, kHeaderSize - 4))
    return false;
  h.signature = Get16(b + 8);
  h.fieldCount = Get16(b + 10);
  h.unicode = Get16(b + 12);
  h.nextId = Get16(b + 14);
  h.slotCount = Get32(b + 16);
  h.slotSize = Get32(b + 20);
  // Older books have zeros in the spare bytes: their count is not known.
  h.liveKnown = Get16(b + 24) == kLiveCountTag && Get16(b + 26) <= Get32(b + 16);
  h.liveCount = h.liveKnown ? Get16(b + 26) : 0;
  bool unicode = h.unicode != 0;
  std::uint16_t expected = unicode ? kPhonebookSignatureUnicode : kPhonebookSignatureAnsi;
  if (h.signature != expected || h.unicode > 1 || h.fieldCount > kMaxFieldCount || h.slotCount > kMaxSlots)
    return false;
  std::uint32_t charSize = unicode ? 2 : 1;
  return h.slotSize == kSlotPrefix + charSize * (kPhonebookNameLength + kPhonebookFaxLength +
                                                 kPhonebookFieldLength * h.fieldCount) +
                           kPhonebookWorkBufferBytes + 4;
}

std::uint64_t SlotOffset(const BookHeader& h, std::uint32_t index) {
  return kHeaderSize + static_cast<std::uint64_t>(index) * h.slotSize;
}
std::uint64_t EndOf(const BookHeader& h) { return SlotOffset(h, h.slotCount); }

bool ReservedId(std::uint16_t id) {
  // 0 is no entry, 0xFFFF no row; 255 is refused as a group by the editor; 16 and 18 are the
  // results "book full" and "name exists" of an add, so no id may look like them.
  return id == 0 || id == 0xFFFF || id == 255 || id == kPhonebookFull || id == kPhonebookNameExists;
}

// Case-folded character: ASCII and the Latin-1 letters, which CP1252 shares.
unsigned Fold(unsigned c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}

template <typename Char>
unsigned Unit(Char c) {
  return static_cast<unsigned>(static_cast<std::make_unsigned_t<Char>>(c));
}

// The length of a text of at most `size` characters.
template <typename Char>
std::size_t Length(const Char* text, std::size_t size) {
  std::size_t n = 0;
  while (n < size && text[n]) ++n;
  return n;
}

// Copies a text into a field of `size` characters, cut to size - 1 and always terminated.
template <typename Char>
void CopyText(Char* to, const Char* from, std::size_t size) {
  std::size_t n = from ? Length(from, size - 1) : 0;
  std::copy(from, from + n, to);
  std::fill(to + n, to + size, Char(0));
}

template <typename Char>
bool SameNoCase(const Char* a, std::size_t aSize, const Char* b, std::size_t bSize) {
  std::size_t an = Length(a, aSize), bn = Length(b, bSize);
  if (an != bn) return false;
  for (std::size_t i = 0; i < an; ++i)
    if (Fold(Unit(a[i])) != Fold(Unit(b[i]))) return false;
  return true;
}

template <typename Char>
bool StartsWithNoCase(const Char* text, const Char* prefix) {
  std::size_t pn = Length(prefix, kPhonebookNameLength);
  std::size_t tn = Length(text, kPhonebookNameLength);
  if (pn > tn) return false;
  for (std::size_t i = 0; i < pn; ++i)
    if (Fold(Unit(text[i])) != Fold(Unit(prefix[i]))) return false;
  return true;
}

// Accessors of a slot's bytes.
template <typename Char>
struct Slot {
  std::vector<std::uint8_t>& b;
  std::uint16_t fieldCount;

  std::uint8_t State() const { return b[0]; }
  std::uint16_t Id() const { return Get16(&b[2]); }
  std::uint16_t MemberCount() const { return Get16(&b[4]); }
  Char* Name() const { return reinterpret_cast<Char*>(&b[kSlotPrefix]); }
  Char* Fax() const { return Name() + kPhonebookNameLength; }
  Char* Fields() const { return Fax() + kPhonebookFaxLength; }
  std::uint8_t* Work() const { return reinterpret_cast<std::uint8_t*>(Fields() + kPhonebookFieldLength * fieldCount); }
  std::uint16_t Member(std::size_t i) const { return Get16(Work() + 2 * i); }

  void SetHead(std::uint8_t state, std::uint16_t id, std::uint16_t members) {
    b[0] = state;
    b[1] = 0;
    Put16(&b[2], id);
    Put16(&b[4], members);
  }
  void SetMembers(const std::vector<std::uint16_t>& members) {
    std::fill(Work(), Work() + kPhonebookWorkBufferBytes, 0);
    for (std::size_t i = 0; i < members.size(); ++i) Put16(Work() + 2 * i, members[i]);
    Put16(&b[4], static_cast<std::uint16_t>(members.size()));
  }
  std::vector<std::uint16_t> Members() const {
    std::vector<std::uint16_t> out;
    for (std::size_t i = 0; i < MemberCount(); ++i) out.push_back(Member(i));
    return out;
  }
  // The checksum covers the slot up to its last member id; the rest of the work buffer is read
  // as zeros, so an entry's checksum spans its texts only.
  std::size_t Covered() const {
    return static_cast<std::size_t>(Work() - b.data()) + 2 * std::min<std::size_t>(MemberCount(), kMaxMembers);
  }
  void Seal() { Put32(&b[b.size() - 4], Crc(b.data(), Covered())); }
  bool Sound() const {
    return State() <= kPhonebookGroup && MemberCount() <= kMaxMembers && Get32(&b[b.size() - 4]) == Crc(b.data(), Covered());
  }
  bool Live() const { return State() == kPhonebookEntry || State() == kPhonebookGroup; }

  // The texts of a record into the slot.
  void SetTexts(const PhonebookRecord<Char>& r) {
    CopyText(Name(), r.name, kPhonebookNameLength);
    CopyText(Fax(), r.fax, kPhonebookFaxLength);
    for (std::uint16_t i = 0; i < fieldCount; ++i) {
      const Char* from = r.fields && i < r.fieldCount ? r.fields + i * kPhonebookFieldLength : nullptr;
      CopyText(Fields() + i * kPhonebookFieldLength, from, kPhonebookFieldLength);
    }
  }
  // The slot into a record: texts cut to the record's sizes, members into the work buffer.
  void ToRecord(PhonebookRecord<Char>& r) const {
    r.id = Id();
    r.type = State();
    r.memberCount = State() == kPhonebookGroup ? MemberCount() : 0;
    CopyText(r.name, Name(), kPhonebookNameLength);
    CopyText(r.fax, Fax(), kPhonebookFaxLength);
    if (r.fields)
      for (std::uint16_t i = 0; i < r.fieldCount; ++i) {
        Char* to = r.fields + i * kPhonebookFieldLength;
        if (i < fieldCount)
          CopyText(to, Fields() + i * kPhonebookFieldLength, kPhonebookFieldLength);
        else
          std::fill(to, to + kPhonebookFieldLength, Char(0));
      }
    std::size_t used = 2 * static_cast<std::size_t>(r.memberCount);
    std::memcpy(r.work, Work(), used);
    std::memset(r.work + used, 0, kPhonebookWorkBufferBytes - used);
  }
};

// The journal at the end of a file: its images when it is whole and describes the file, else
// nothing.
template <typename Char>
bool ReadJournal(BookFile& file, std::uint64_t size, std::map<std::uint32_t, std::vector<std::uint8_t>>& images,
                 BookHeader& header, std::uint64_t& start) {
  if (size < kHeaderSize + kTrailerSize) return false;
  std::uint8_t trailer[kTrailerSize];
  if (!file.Read(size - kTrailerSize, trailer, kTrailerSize) || Get32(trailer) != kJournalMagic) return false;
  std::uint32_t count = Get32(trailer + 4), length = Get32(trailer + 8);
  // Every journal holds at least the header's image.
  if (length < kTrailerSize + 4 + kHeaderSize || length > size - kHeaderSize || count == 0 || count > kMaxMembers + 2)
    return false;
  std::vector<std::uint8_t> body(length - kTrailerSize);
  start = size - length;
  if (!file.Read(start, body.data(), body.size()) || Crc(body.data(), body.size()) != Get32(trailer + 12))
    return false;
  // The header image comes first; it gives the slot size of the others.
  std::size_t at = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (body.size() - at < 4) return false;
    std::uint32_t index = Get32(&body[at]);
    at += 4;
    std::size_t imageSize = i == 0 ? kHeaderSize : header.slotSize;
    if ((i == 0) != (index == kHeaderIndex) || body.size() - at < imageSize) return false;
    std::vector<std::uint8_t> image(body.begin() + static_cast<std::ptrdiff_t>(at),
                                    body.begin() + static_cast<std::ptrdiff_t>(at + imageSize));
    at += imageSize;
    if (i == 0 && !DecodeHeader<Char>(image.data(), header)) return false;
    if (i > 0 && index >= header.slotCount) return false;
    images[index] = std::move(image);
  }
  return at == body.size() && EndOf(header) == start;
}

}  // namespace

template <typename Char>
std::uint32_t PhonebookStore<Char>::SlotSize(std::uint16_t fieldCount) {
  return kSlotPrefix + sizeof(Char) * (kPhonebookNameLength + kPhonebookFaxLength + kPhonebookFieldLength * fieldCount) +
         kPhonebookWorkBufferBytes + 4;
}

template <typename Char>
int PhonebookStore<Char>::Initialize(BookFile& file) {
  BookHeader h;
  h.unicode = sizeof(Char) == 2 ? 1 : 0;
  h.signature = h.unicode ? kPhonebookSignatureUnicode : kPhonebookSignatureAnsi;
  h.fieldCount = kPhonebookDefaultFieldCount;
  h.slotSize = SlotSize(h.fieldCount);
  h.liveKnown = true;
  auto bytes = EncodeHeader(h);
  BookLock lock(file, true);
  if (!lock.Held()) return kPhonebookLockTimeout;
  return file.Write(0, bytes.data(), bytes.size()) && file.Sync() ? 0 : kPhonebookIoError;
}

template <typename Char>
int PhonebookStore<Char>::ReadHeader(BookFile& file, bool writable, BookHeader& header) {
  BookLock lock(file, writable);
  if (!lock.Held()) return kPhonebookLockTimeout;
  PhonebookStore store(file, writable);
  View view;
  int rc = store.LoadAnyKind(writable, view);
  header = view.header;
  return rc;
}

// Reads the header and applies or overlays an interrupted change. Runs under the caller's lock.
template <typename Char>
int PhonebookStore<Char>::Load(bool exclusive, View& view) {
  int rc = LoadAnyKind(exclusive, view);
  if (rc == 0 && (view.header.unicode != 0) != (sizeof(Char) == 2)) return kPhonebookBadFormat;
  return rc;
}

template <typename Char>
int PhonebookStore<Char>::LoadAnyKind(bool exclusive, View& view) {
  // A header of the other character set decodes too: the caller learns the book's kind from it.
  // The usual case, a sound header and the file ending right after the slots, takes two reads:
  // the header, and the last slot byte with the one after it (which must not be there).
  std::uint8_t raw[kHeaderSize];
  bool haveHeader = file_.ReadUpTo(0, raw, kHeaderSize) == kHeaderSize;
  if (haveHeader && DecodeHeader<Char>(raw, view.header)) {
    std::uint8_t edge[2];
    if (file_.ReadUpTo(EndOf(view.header) - 1, edge, 2) == 1) return 0;
  }
  std::uint64_t size = 0;
  if (!file_.Size(size)) return kPhonebookIoError;
  std::map<std::uint32_t, Bytes> images;
  BookHeader journalHeader;
  std::uint64_t start = 0;
  bool journal = ReadJournal<Char>(file_, size, images, journalHeader, start);
  if (!journal) {
    if (!haveHeader || size < kHeaderSize || !DecodeHeader<Char>(raw, view.header)) return kPhonebookBadFormat;
    std::uint64_t end = EndOf(view.header);
    if (size < end) return kPhonebookBadFormat;  // cut short
    // Bytes after the slots without a whole journal are a change that never committed.
    if (size > end && exclusive && writable_ && !file_.Truncate(end)) return kPhonebookIoError;
    return 0;
  }
  view.header = journalHeader;
  if (!(exclusive && writable_)) {
    view.overlay = std::move(images);
    view.overlay.erase(kHeaderIndex);
    return 0;
  }
  for (const auto& [index, image] : images) {
    std::uint64_t at = index == kHeaderIndex ? 0 : SlotOffset(journalHeader, index);
    if (!file_.Write(at, image.data(), image.size())) return kPhonebookIoError;
  }
  return file_.Sync() && file_.Truncate(start) ? 0 : kPhonebookIoError;
}

template <typename Char>
bool PhonebookStore<Char>::ReadSlot(View& view, std::uint32_t index, Bytes& slot) {
  std::uint32_t size = view.header.slotSize;
  if (auto it = view.overlay.find(index); it != view.overlay.end()) {
    slot = it->second;
    return true;
  }
  if (index < view.runFirst || index >= view.runFirst + view.runCount) {
    std::uint32_t count = std::min(view.nextRun, view.header.slotCount - index);
    view.run.resize(static_cast<std::size_t>(count) * size);
    if (!file_.Read(SlotOffset(view.header, index), view.run.data(), view.run.size())) {
      view.runCount = 0;
      return false;
    }
    view.runFirst = index;
    view.runCount = count;
    view.nextRun = std::min<std::uint32_t>(view.nextRun * 4, kMaxRun);
  }
  auto from = view.run.begin() + static_cast<std::ptrdiff_t>(index - view.runFirst) * size;
  slot.assign(from, from + size);
  return true;
}

// Journal, apply, cut the journal. Runs under the exclusive lock.
template <typename Char>
int PhonebookStore<Char>::Commit(const View& view, const BookHeader& header, const std::map<std::uint32_t, Bytes>& slots) {
  Bytes journal;
  auto append = [&](std::uint32_t index, const Bytes& image) {
    std::uint8_t at[4];
    Put32(at, index);
    journal.insert(journal.end(), at, at + 4);
    journal.insert(journal.end(), image.begin(), image.end());
  };
  Bytes head = EncodeHeader(header);
  append(kHeaderIndex, head);
  for (const auto& [index, image] : slots) append(index, image);
  std::uint8_t trailer[kTrailerSize];
  Put32(trailer, kJournalMagic);
  Put32(trailer + 4, static_cast<std::uint32_t>(slots.size() + 1));
  Put32(trailer + 8, static_cast<std::uint32_t>(journal.size() + kTrailerSize));
  Put32(trailer + 12, Crc(journal.data(), journal.size()));
  journal.insert(journal.end(), trailer, trailer + kTrailerSize);

  std::uint64_t end = EndOf(header);
  if (!file_.Write(end, journal.data(), journal.size()) || !file_.Sync()) {
    file_.Truncate(EndOf(view.header));
    return kPhonebookIoError;
  }
  for (const auto& [index, image] : slots)
    if (!file_.Write(SlotOffset(header, index), image.data(), image.size())) return kPhonebookIoError;
  if (!file_.Write(0, head.data(), head.size()) || !file_.Sync() || !file_.Truncate(end)) return kPhonebookIoError;
  return 0;
}

template <typename Char>
int PhonebookStore<Char>::FindSlot(View& view, std::uint16_t id, std::uint32_t& index, Bytes& slot) {
  if (ReservedId(id)) return kPhonebookNotFound;
  for (std::uint32_t i = 0; i < view.header.slotCount; ++i) {
    if (!ReadSlot(view, i, slot)) return kPhonebookIoError;
    Slot<Char> s{slot, view.header.fieldCount};
    if (s.Live() && s.Id() == id && s.Sound()) {  // the checksum last: it is the costly test
      index = i;
      return 0;
    }
  }
  return kPhonebookNotFound;
}

template <typename Char>
int PhonebookStore<Char>::Find(Record& record, const Filter* filter, DWORD& state, int& end) {
  // A book that cannot be read is an error (a negative code), never the end of an empty book.
  end = 1;
  BookLock lock(file_, false);
  if (!lock.Held()) return -kPhonebookLockTimeout;
  View view;
  if (int rc = Load(false, view); rc != 0) return -rc;
  Bytes slot;
  std::uint16_t filters = filter ? std::min<std::uint16_t>(filter->count, kPhonebookMaxFilters) : 0;
  for (std::uint32_t i = state; i < view.header.slotCount; ++i) {
    if (!ReadSlot(view, i, slot)) return -kPhonebookIoError;
    Slot<Char> s{slot, view.header.fieldCount};
    if (!s.Live()) continue;
    bool pass = filters == 0;
    for (std::uint16_t f = 0; f < filters && !pass; ++f) pass = StartsWithNoCase(s.Name(), filter->prefix[f]);
    if (!pass || !s.Sound()) continue;  // only a slot that passes needs its checksum
    s.ToRecord(record);
    state = i + 1;
    end = state >= view.header.slotCount ? 1 : 0;
    return 1;
  }
  state = view.header.slotCount;
  return 0;
}

template <typename Char>
int PhonebookStore<Char>::Add(Record& record) {
  if (!writable_) return -kPhonebookAccessDenied;
  if (record.type != kPhonebookEntry && record.type != kPhonebookGroup) return -kPhonebookBadArgument;
  BookLock lock(file_, true);
  if (!lock.Held()) return -kPhonebookLockTimeout;
  View view;
  if (int rc = Load(true, view); rc != 0) return -rc;
  // A full book answers without reading its slots.
  if (view.header.liveKnown && view.header.liveCount >= kPhonebookMaxRecords) return kPhonebookFull;
  std::set<std::uint16_t> entries, used;
  std::uint32_t live = 0, freeSlot = view.header.slotCount;
  Bytes slot;
  for (std::uint32_t i = 0; i < view.header.slotCount; ++i) {
    if (!ReadSlot(view, i, slot)) return -kPhonebookIoError;
    Slot<Char> s{slot, view.header.fieldCount};
    if (!s.Sound() || !s.Live()) {
      if (freeSlot == view.header.slotCount) freeSlot = i;  // a damaged slot is reused as free
      continue;
    }
    ++live;
    used.insert(s.Id());
    if (s.State() == kPhonebookEntry) entries.insert(s.Id());
    if (s.State() == record.type && SameNoCase(s.Name(), kPhonebookNameLength, record.name, kPhonebookNameLength))
      return kPhonebookNameExists;
  }
  if (live >= kPhonebookMaxRecords) return kPhonebookFull;
  if (freeSlot == view.header.slotCount && view.header.slotCount >= kMaxSlots) return kPhonebookFull;

  BookHeader header = view.header;
  std::uint16_t id = header.nextId;
  for (int tries = 0; ReservedId(id) || used.count(id); ++tries) {
    if (tries > 0x10000) return kPhonebookFull;
    id = static_cast<std::uint16_t>(id + 1);
  }
  header.nextId = static_cast<std::uint16_t>(id + 1);
  if (freeSlot == header.slotCount) ++header.slotCount;
  // The count just made by reading every slot is the book's, whatever the header said.
  header.liveKnown = true;
  header.liveCount = static_cast<std::uint16_t>(live + 1);

  Bytes image(header.slotSize, 0);
  Slot<Char> s{image, header.fieldCount};
  std::vector<std::uint16_t> members;
  if (record.type == kPhonebookGroup)
    for (std::size_t i = 0; i < std::min<std::size_t>(record.memberCount, kMaxMembers); ++i) {
      std::uint16_t m = Get16(record.work + 2 * i);
      if (entries.count(m) && std::find(members.begin(), members.end(), m) == members.end()) members.push_back(m);
    }
  s.SetHead(record.type, id, 0);
  s.SetTexts(record);
  s.SetMembers(members);
  s.Seal();
  if (Commit(view, header, {{freeSlot, image}}) != 0) return -kPhonebookIoError;
  record.id = id;
  return id;
}

template <typename Char>
int PhonebookStore<Char>::Get(Record& record, const Char* name, const Char* fax, std::uint16_t id) {
  BookLock lock(file_, false);
  if (!lock.Held()) return -kPhonebookLockTimeout;
  View view;
  if (int rc = Load(false, view); rc != 0) return -rc;
  Bytes slot;
  for (std::uint32_t i = 0; i < view.header.slotCount; ++i) {
    if (!ReadSlot(view, i, slot)) return -kPhonebookIoError;
    Slot<Char> s{slot, view.header.fieldCount};
    if (!s.Live()) continue;
    bool match = id != 0 ? s.Id() == id
                         : name && SameNoCase(s.Name(), kPhonebookNameLength, name, kPhonebookNameLength) &&
                               Length(s.Fax(), kPhonebookFaxLength) == (fax ? Length(fax, kPhonebookFaxLength) : 0) &&
                               std::equal(s.Fax(), s.Fax() + Length(s.Fax(), kPhonebookFaxLength), fax ? fax : s.Fax());
    if (!match || !s.Sound()) continue;
    s.ToRecord(record);
    return s.Id();
  }
  return -kPhonebookNotFound;
}

template <typename Char>
int PhonebookStore<Char>::AddMember(std::uint16_t group, std::uint16_t member) {
  if (!writable_) return kPhonebookAccessDenied;
  BookLock lock(file_, true);
  if (!lock.Held()) return kPhonebookLockTimeout;
  View view;
  if (int rc = Load(true, view); rc != 0) return rc;
  std::uint32_t groupIndex = 0, memberIndex = 0;
  Bytes groupSlot, memberSlot;
  if (int rc = FindSlot(view, member, memberIndex, memberSlot); rc != 0) return rc;
  if (Slot<Char>{memberSlot, view.header.fieldCount}.State() != kPhonebookEntry) return kPhonebookBadArgument;
  if (int rc = FindSlot(view, group, groupIndex, groupSlot); rc != 0) return rc;
  Slot<Char> g{groupSlot, view.header.fieldCount};
  if (g.State() != kPhonebookGroup) return kPhonebookBadArgument;
  auto members = g.Members();
  if (std::find(members.begin(), members.end(), member) != members.end()) return 0;
  if (members.size() >= kMaxMembers) return kPhonebookFull;
  members.push_back(member);
  g.SetMembers(members);
  g.Seal();
  return Commit(view, view.header, {{groupIndex, groupSlot}});
}

template <typename Char>
int PhonebookStore<Char>::Modify(std::uint16_t id, const Record& record) {
  if (!writable_) return kPhonebookAccessDenied;
  BookLock lock(file_, true);
  if (!lock.Held()) return kPhonebookLockTimeout;
  View view;
  if (int rc = Load(true, view); rc != 0) return rc;
  std::uint32_t index = 0;
  Bytes target;
  if (int rc = FindSlot(view, id, index, target); rc != 0) return rc;
  Slot<Char> t{target, view.header.fieldCount};
  Bytes slot;
  for (std::uint32_t i = 0; i < view.header.slotCount; ++i) {
    if (i == index) continue;
    if (!ReadSlot(view, i, slot)) return kPhonebookIoError;
    Slot<Char> s{slot, view.header.fieldCount};
    if (s.State() == t.State() && SameNoCase(s.Name(), kPhonebookNameLength, record.name, kPhonebookNameLength) &&
        s.Sound())
      return kPhonebookNameExists;
  }
  t.SetTexts(record);
  t.Seal();
  return Commit(view, view.header, {{index, target}});
}

template <typename Char>
int PhonebookStore<Char>::Remove(std::uint16_t id) {
  if (!writable_) return kPhonebookAccessDenied;
  BookLock lock(file_, true);
  if (!lock.Held()) return kPhonebookLockTimeout;
  View view;
  if (int rc = Load(true, view); rc != 0) return rc;
  std::uint32_t index = 0;
  Bytes target;
  if (int rc = FindSlot(view, id, index, target); rc != 0) return rc;
  std::map<std::uint32_t, Bytes> changes;
  // An entry leaves every group it was in, in the same change.
  if (Slot<Char>{target, view.header.fieldCount}.State() == kPhonebookEntry) {
    Bytes slot;
    for (std::uint32_t i = 0; i < view.header.slotCount; ++i) {
      if (!ReadSlot(view, i, slot)) return kPhonebookIoError;
      Slot<Char> g{slot, view.header.fieldCount};
      if (g.State() != kPhonebookGroup || !g.Sound()) continue;
      auto members = g.Members();
      auto it = std::find(members.begin(), members.end(), id);
      if (it == members.end()) continue;
      members.erase(it);
      g.SetMembers(members);
      g.Seal();
      changes[i] = slot;
    }
  }
  std::fill(target.begin(), target.end(), 0);
  Slot<Char>{target, view.header.fieldCount}.Seal();
  changes[index] = target;
  BookHeader header = view.header;
  if (header.liveKnown && header.liveCount > 0) --header.liveCount;  // the slot found was a live one
  return Commit(view, header, changes);
}

template <typename Char>
int PhonebookStore<Char>::RemoveMember(std::uint16_t group, std::uint16_t member) {
  if (!writable_) return kPhonebookAccessDenied;
  BookLock lock(file_, true);
  if (!lock.Held()) return kPhonebookLockTimeout;
  View view;
  if (int rc = Load(true, view); rc != 0) return rc;
  std::uint32_t index = 0;
  Bytes slot;
  if (int rc = FindSlot(view, group, index, slot); rc != 0) return rc;
  Slot<Char> g{slot, view.header.fieldCount};
  if (g.State() != kPhonebookGroup) return kPhonebookBadArgument;
  auto members = g.Members();
  auto it = std::find(members.begin(), members.end(), member);
  if (it == members.end()) return kPhonebookNotFound;
  members.erase(it);
  g.SetMembers(members);
  g.Seal();
  return Commit(view, view.header, {{index, slot}});
}

template class PhonebookStore<char>;
template class PhonebookStore<WCHAR>;

}  // namespace tlm::phonebook
