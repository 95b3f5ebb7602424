// Fuzz target of the phonebook file format: the input is a book file held in memory, read as an
// ANSI and as a Unicode book; what opens is listed, looked up, changed and read again, and a
// change must leave a book that opens.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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
    std::memcpy(data, bytes_.data() + offset, size);
    return true;
  }
  bool Write(std::uint64_t offset, const void* data, std::size_t size) override {
    if (offset + size > (1u << 26)) return false;  // a write far past any real book
    if (bytes_.size() < offset + size) bytes_.resize(offset + size);
    std::memcpy(bytes_.data() + offset, data, size);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Exercise<char>(bytes);
  Exercise<WCHAR>(bytes);
  return 0;
}
