// Fuzz target of the phonebook file format: the input is a book file held in memory, read as an
// ANSI and as a Unicode book; what opens is listed, looked up, changed and read again, and a
// change must leave a book that opens.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "PhonebookStore.h"

namespace {

using tlm::phonebook::BookFile;
using tlm::phonebook::BookHeader;
using tlm::phonebook::PhonebookStore;

// A book file in memory.
class MemoryFile final : public BookFile {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
  bool Read(std::uint64_t offset, void* data, std::size_t size) override {
    if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
    if (size > 0) std::memcpy(data, bytes_.data() + offset, size);
    return true;
  }
  std::size_t ReadUpTo(std::uint64_t offset, void* data, std::size_t size) override {
    if (offset >= bytes_.size()) return 0;
    std::size_t n = std::min<std::size_t>(size, bytes_.size() - offset);
    if (n > 0) std::memcpy(data, bytes_.data() + offset, n);
    return n;
  }
  bool Write(std::uint64_t offset, const void* data, std::size_t size) override {
    if (offset + size > (1u << 26)) return false;  // a write far past any real book
    if (bytes_.size() < offset + size) bytes_.resize(offset + size);
    if (size > 0) std::memcpy(bytes_.data() + offset, data, size);
    return true;
  }
  bool Size(std::uint64_t& size) override {
    size = bytes_.size();
    return true;
  }
  bool Truncate(std::uint64_t size) override {
    bytes_.resize(size);
    return true;
  }
  bool Sync() override { return true; }
  bool Lock(bool) override { return true; }
  void Unlock() override {}

 private:
  std::string bytes_;
};

template <typename Char>
void Exercise(std::string const& bytes) {
  MemoryFile file(bytes);
  BookHeader header;
  if (PhonebookStore<Char>::ReadHeader(file, true, header) != 0) return;
  if ((header.unicode != 0) != (sizeof(Char) == 2)) return;
  PhonebookStore<Char> store(file, true);
  std::vector<Char> fields(header.fieldCount * kPhonebookFieldLength);
  PhonebookRecord<Char> record;
  record.fields = fields.data();
  record.fieldCount = header.fieldCount;
  DWORD state = 0;
  int end = 0;
  std::vector<std::uint16_t> ids;
  for (int guard = 0; !end && guard < 70000 && store.Find(record, nullptr, state, end); ++guard) ids.push_back(record.id);
  if (!ids.empty()) {
    store.Get(record, nullptr, nullptr, ids.front());
    store.AddMember(ids.back(), ids.front());
    store.Remove(ids.front());
  }
  PhonebookRecord<Char> added;
  added.name[0] = Char('f');
  store.Add(added);
  // Whatever was changed, the book still opens.
  if (PhonebookStore<Char>::ReadHeader(file, false, header) != 0) __builtin_trap();
}

// The bytes with every checksum made right (the header's, and each slot's by the slot size the
// header declares), so that mutations reach what lies behind the checksums.
std::string Resealed(std::string bytes) {
  auto seal = [&](std::size_t start, std::size_t covered, std::size_t at) {
    std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + start), static_cast<uInt>(covered)));
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(crc >> (8 * i));
  };
  auto get = [&](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
    return v;
  };
  if (bytes.size() < 64) return bytes;
  std::uint32_t slotSize = get(20, 4), fields = get(10, 2), charSize = get(12, 2) ? 2 : 1;
  seal(0, 60, 60);
  std::size_t work = 8 + charSize * (32 + 47 + 60 * fields);
  if (slotSize < work + 2004) return bytes;
  for (std::size_t at = 64; at + slotSize <= bytes.size(); at += slotSize) {
    std::size_t members = std::min<std::uint32_t>(get(at + 4, 2), 1000);
    seal(at, work + 2 * members, at + slotSize - 4);
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Exercise<char>(bytes);
  Exercise<WCHAR>(bytes);
  std::string sealed = Resealed(bytes);
  Exercise<char>(sealed);
  Exercise<WCHAR>(sealed);
  return 0;
}
