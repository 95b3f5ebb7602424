// FaxDataFile: parsing, serialising and the private read and write of the fax data file.
#include "FaxDataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

namespace fs = std::filesystem;

namespace {

// Holds a text of sections and keys in memory and moves it to and from disk. Load hands the file's
// bytes to Parse, which fills the ordered sections and two hash indexes; Save writes what
// Serialize builds through a temporary file. Lookups, Set and the removals go through folded
// names, so the indexes must match the positions in the vectors after each change. Numbers and
// structs are kept as plain text values that Set stores and Find returns.
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr mode_t kFolderMode = 0700, kWritingMode = 0600, kReadOnlyMode = 0400;

// The line feed is not a blank here, since Parse splits on it first; the carriage return is, which
// lets CR LF text parse like LF text.
std::string_view Trim(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Gives -1 for any other character, which GetNumber takes as the end of the number and GetStruct
// as damage.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

/// Closes a descriptor when it goes.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// A write may accept only part of the bytes, so the loop goes on from `done`; a call interrupted
// by a signal is repeated.
bool WriteAll(int fd, std::string const& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t const n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

/// A temporary name beside `target` that no other process can guess.
fs::path TemporaryName(fs::path const& target) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char suffix[17];
  std::uint64_t value = random();
  for (int i = 0; i < 16; ++i, value >>= 4) suffix[i] = kHexDigits[value & 15];
  suffix[16] = 0;
  // For fax.dat this gives ".fax.dat." and 16 hexadecimal digits. Staying in the target's folder
  // lets the later rename replace the target in one step.
  return target.parent_path() / ("." + target.filename().string() + "." + suffix);
}

}  // namespace

// Builds the name form both indexes use: " Dial " becomes "dial". Bytes outside A to Z stay as
// they are, so the result does not depend on the locale.
std::string FaxDataFile::Fold(std::string_view name) {
  std::string folded(Trim(name));
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

bool FaxDataFile::Load(fs::path const& path) {
  // Emptying the document first means that each failing return below leaves it empty, not filled
  // from an earlier load.
  Parse({});
  Descriptor file;
  // O_NONBLOCK keeps the open from waiting on a FIFO, which the type check below then rejects.
  file.fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (file.fd < 0) return false;
  struct stat info{};
  // The checks use the open descriptor, so they describe the very file that is read even if the
  // path is replaced meanwhile.
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
      static_cast<std::uint64_t>(info.st_size) > kLargestFile)
    return false;
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t const n = ::read(file.fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // The file became shorter after fstat; the text is then cut to the bytes received.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  text.resize(done);
  Parse(text);
  return true;
}

void FaxDataFile::Parse(std::string_view text) {
  m_sections.clear();
  m_index.clear();
  m_sectionIndex.clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Section* current = nullptr;
  std::size_t currentIndex = 0;
  while (!text.empty()) {
    std::size_t const end = text.find('\n');
    std::string_view const line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[') {
      std::size_t const close = line.find(']');
      // Without a closing bracket the rest of the line is the name.
      std::string_view const name = Trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
      auto [it, added] = m_sectionIndex.emplace(Fold(name), m_sections.size());
      // A second section of a name adds to nothing: the first one answers, as the profile reads.
      if (added) m_sections.push_back(Section{std::string(name), {}});
      currentIndex = it->second;
      // Set again at each header because push_back may move the sections. A repeated section gives
      // null, so for [A] with x=1 followed by [a] with y=2 the second key is dropped.
      current = added ? &m_sections.back() : nullptr;
      continue;
    }
    std::size_t const equals = line.find('=');
    if (!current || equals == std::string_view::npos) continue;
    std::string_view const key = Trim(line.substr(0, equals));
    std::string_view value = Trim(line.substr(equals + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // Lines were split at line feeds, so none can occur in a parsed name and it separates section
    // from key without ambiguity.
    std::string const folded = Fold(current->name) + "\n" + Fold(key);
    // emplace refuses a repeated key, which keeps the first value. The recorded size is taken
    // before push_back and is therefore the new entry's position.
    if (m_index.emplace(folded, std::make_pair(currentIndex, current->entries.size())).second)
      current->entries.push_back(Entry{std::string(key), std::string(value)});
  }
}

std::string FaxDataFile::Serialize() const {
  std::string text;
  for (Section const& section : m_sections) {
    text += "[" + section.name + "]\r\n";
    for (Entry const& entry : section.entries) {
      // A value that is itself quoted keeps its quotes only inside another pair.
      std::string_view const v = entry.value;
      bool const quoted = v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
      text += entry.key + "=" + (quoted ? "\"" + entry.value + "\"" : entry.value) + "\r\n";
    }
  }
  return text;
}

bool FaxDataFile::MakePrivateFolder(fs::path const& folder) {
  if (folder.empty()) return false;
  std::error_code error;
  // The error goes unread because the mkdir below fails anyway when the parent is missing.
  if (!folder.parent_path().empty()) fs::create_directories(folder.parent_path(), error);
  if (::mkdir(folder.c_str(), kFolderMode) == 0) return true;
  if (errno != EEXIST) return false;
  // An existing folder of the user's (or the user's folder a link leads to) is closed to others;
  // anything else in its place is left alone.
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
  if ((info.st_mode & 077) == 0) return true;
  // The mask only takes permissions away: 0755 becomes 0700, and 0550 becomes 0500.
  return ::chmod(folder.c_str(), info.st_mode & kFolderMode) == 0;
}

bool FaxDataFile::Save(fs::path const& path) const {
  fs::path const folder = path.parent_path();
  if (!folder.empty() && !MakePrivateFolder(folder)) return false;
  fs::path const temporary = TemporaryName(path);
  {
    Descriptor file;
    file.fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kWritingMode);
    if (file.fd < 0) return false;
    // The descriptor was opened for writing and keeps that access after the mode change. The sync
    // comes before the rename, so the target's name does not pass to data that has not been
    // flushed.
    bool const written = WriteAll(file.fd, Serialize()) && ::fchmod(file.fd, kReadOnlyMode) == 0 &&
                         ::fsync(file.fd) == 0;
    // Closed by hand so that an error here counts as a failed save; the -1 then stops Descriptor
    // from closing the same number twice.
    int const closed = ::close(file.fd);
    file.fd = -1;
    // A rename needs write access to the folder, not to the old file, so a target of mode 0400 can
    // be replaced too.
    if (!written || closed != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
      ::unlink(temporary.c_str());
      return false;
    }
  }
  return true;
}

// The pointer leads into m_sections and holds only until the document changes.
std::string const* FaxDataFile::Find(std::string_view section, std::string_view key) const {
  auto const it = m_index.find(Fold(section) + "\n" + Fold(key));
  if (it == m_index.end()) return nullptr;
  return &m_sections[it->second.first].entries[it->second.second].value;
}

void FaxDataFile::Set(std::string_view section, std::string_view key, std::string value) {
  std::string const folded = Fold(section) + "\n" + Fold(key);
  if (auto const it = m_index.find(folded); it != m_index.end()) {
    // Replacing in place keeps the entry's position, so neither index needs an update.
    m_sections[it->second.first].entries[it->second.second].value = std::move(value);
    return;
  }
  auto [sectionIt, added] = m_sectionIndex.emplace(Fold(section), m_sections.size());
  if (added) m_sections.push_back(Section{std::string(Trim(section)), {}});
  // Taken after the push_back above, which may move the sections and leave an earlier reference
  // dangling.
  Section& target = m_sections[sectionIt->second];
  m_index.emplace(folded, std::make_pair(sectionIt->second, target.entries.size()));
  target.entries.push_back(Entry{std::string(Trim(key)), std::move(value)});
}

void FaxDataFile::RemoveSection(std::string_view section) {
  auto const it = m_sectionIndex.find(Fold(section));
  if (it == m_sectionIndex.end()) return;
  m_sections.erase(m_sections.begin() + static_cast<std::ptrdiff_t>(it->second));
  // The sections behind the erased one have moved down by one, so their stored positions are wrong
  // until this runs.
  RebuildIndex();
}

void FaxDataFile::RemoveKey(std::string_view section, std::string_view key) {
  auto const it = m_index.find(Fold(section) + "\n" + Fold(key));
  if (it == m_index.end()) return;
  auto& entries = m_sections[it->second.first].entries;
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(it->second.second));
  RebuildIndex();
}

// The indexes again after a removal moved what follows it.
void FaxDataFile::RebuildIndex() {
  m_index.clear();
  m_sectionIndex.clear();
  for (std::size_t i = 0; i < m_sections.size(); ++i) {
    m_sectionIndex.emplace(Fold(m_sections[i].name), i);
    for (std::size_t j = 0; j < m_sections[i].entries.size(); ++j)
      m_index.emplace(Fold(m_sections[i].name) + "\n" + Fold(m_sections[i].entries[j].key), std::make_pair(i, j));
  }
}

long long FaxDataFile::GetNumber(std::string_view section, std::string_view key, long long defaultValue) const {
  std::string const* value = Find(section, key);
  if (!value) return defaultValue;
  std::string_view text = Trim(*value);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // A bare "0x" is too short for this branch: it is read as decimal, where the 0 counts and the x
  // ends the number, giving 0.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  constexpr long long kClamp = 1LL << 40;  // far outside 32 bits, never reached by a sound file
  long long number = 0;
  std::size_t digits = 0;
  for (char c : text) {
    int const d = HexValue(c);
    if (d < 0 || d >= base) break;
    // Before the multiplication `number` is below 2^40, so even in base 16 the result stays below
    // 2^44 and cannot overflow.
    number = number >= kClamp ? kClamp : number * base + d;
    ++digits;
  }
  // An empty text, "+" or "abc" gives the default, while "12abc" gives 12.
  if (digits == 0) return defaultValue;
  return negative ? -number : number;
}

bool FaxDataFile::GetStruct(std::string_view section, std::string_view key, void* data, std::size_t size) const {
  auto* out = static_cast<unsigned char*>(data);
  if (out) std::memset(out, 0, size);
  std::string const* value = Find(section, key);
  // Two digits for each byte and two for the checksum: a struct of 2 bytes needs exactly 6
  // characters.
  if (!value || !out || value->size() != 2 * (size + 1)) return false;
  // Decoding goes to a separate buffer, so a bad digit or checksum leaves the caller's data
  // zero-filled.
  std::vector<unsigned char> bytes(size + 1);
  for (std::size_t i = 0; i <= size; ++i) {
    int const high = HexValue((*value)[2 * i]), low = HexValue((*value)[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<unsigned char>(high << 4 | low);
  }
  unsigned sum = 0;
  for (std::size_t i = 0; i < size; ++i) sum += bytes[i];
  if ((sum & 0xFF) != bytes[size]) return false;
  std::memcpy(out, bytes.data(), size);
  return true;
}

void FaxDataFile::SetNumber(std::string_view section, std::string_view key, long long value) {
  Set(section, key, std::to_string(value));
}

// Writes the form GetStruct reads back, the checksum being the low byte of the sum: bytes 01 and
// FF add up to 0x100, so the text is 01FF00.
void FaxDataFile::SetStruct(std::string_view section, std::string_view key, void const* data, std::size_t size) {
  auto const* bytes = static_cast<unsigned char const*>(data);
  std::string text;
  text.reserve(2 * (size + 1));
  unsigned sum = 0;
  for (std::size_t i = 0; i < size; ++i) {
    text += kHexDigits[bytes[i] >> 4];
    text += kHexDigits[bytes[i] & 15];
    sum += bytes[i];
  }
  text += kHexDigits[(sum >> 4) & 15];
  text += kHexDigits[sum & 15];
  Set(section, key, std::move(text));
}
