// The record of missing keys of HKEY_LOCAL_MACHINE beside the machine's registry database.
#include "registry/AbsentKeys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "registry/KeyName.h"

namespace tlm::platform::registry {
namespace {

constexpr char kHeader[] = "tlm registry absent 1";
constexpr std::size_t kMaxRecord = 32 * 1024;
constexpr std::size_t kMaxKey = 2048;
constexpr std::size_t kMaxKeys = 64;
// How long the database files must have been unchanged before a path is recorded missing: longer
// than a tick of the file times, so that a later commit cannot carry the times of the record.
constexpr long long kQuietNs = 50'000'000;
// The same for a file system whose times have whole seconds only.
constexpr long long kQuietWholeSecondsNs = 2'000'000'000;

std::filesystem::path Database(const std::filesystem::path& root) { return root / "registry.db"; }
std::filesystem::path Log(const std::filesystem::path& root) { return root / "registry.db-wal"; }
std::filesystem::path RecordFile(const std::filesystem::path& root) { return root / "registry.absent"; }

// The state of both files, or false when it cannot be taken or the database does not exist.
bool TakeState(const std::filesystem::path& root, AbsentKeyProbe::State& state, uid_t* owner = nullptr) {
  state.fill(0);
  std::size_t at = 0;
  for (const std::filesystem::path& file : {Database(root), Log(root)}) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) {
      if (errno != ENOENT || at == 0) return false;  // the log may be missing, the database not
      at += 6;
      continue;
    }
    if (!S_ISREG(info.st_mode)) return false;
    if (at == 0 && owner) *owner = info.st_uid;
    state[at++] = 1;
    state[at++] = static_cast<long long>(info.st_dev);
    state[at++] = static_cast<long long>(info.st_ino);
    state[at++] = static_cast<long long>(info.st_size);
    state[at++] = info.st_mtim.tv_sec;
    state[at++] = info.st_mtim.tv_nsec;
  }
  return true;
}

std::string StateLine(const AbsentKeyProbe::State& state) {
  std::string line;
  for (long long number : state) line += std::to_string(number) + ' ';
  line.back() = '\n';
  return line;
}

// The record's keys when it was written for the database in `state`; empty otherwise. Only a
// regular file of this account or the database's owner, written by no one else, is read.
std::vector<std::string> ReadKeys(const std::filesystem::path& root, const AbsentKeyProbe::State& state, uid_t owner) {
  int fd = ::open(RecordFile(root).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  std::string text;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 022) == 0 &&
      (info.st_uid == ::geteuid() || info.st_uid == owner) && static_cast<std::size_t>(info.st_size) <= kMaxRecord) {
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < text.size()) {
      ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    text.resize(got);
  }
  ::close(fd);
  std::string expected = std::string(kHeader) + '\n' + StateLine(state);
  if (text.compare(0, expected.size(), expected) != 0) return {};
  std::vector<std::string> keys;
  std::size_t start = expected.size();
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) break;  // a line cut short is no key
    keys.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return keys;
}

long long Nanoseconds(long long seconds, long long nanoseconds) { return seconds * 1'000'000'000 + nanoseconds; }

// Whether the files were last written long enough ago (their modification times: 4 and 10).
bool Quiet(const AbsentKeyProbe::State& state) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  bool wholeSeconds = state[5] == 0 && (state[6] == 0 || state[11] == 0);
  long long latest = std::max(Nanoseconds(state[4], state[5]), Nanoseconds(state[10], state[11]));
  return Nanoseconds(now.tv_sec, now.tv_nsec) - latest >= (wholeSeconds ? kQuietWholeSecondsNs : kQuietNs);
}

// Writes the record whole beside its place and moves it there, so a reader never sees part of it.
void WriteRecord(const std::filesystem::path& root, const std::string& text) {
  std::string temporary = (root / "registry.absent.XXXXXX").string();
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return;
  bool ok = ::fchmod(fd, 0644) == 0;
  std::size_t put = 0;
  while (ok && put < text.size()) {
    ssize_t n = ::write(fd, text.data() + put, text.size() - put);
    ok = n > 0;
    if (ok) put += static_cast<std::size_t>(n);
  }
  ok = ::close(fd) == 0 && ok;
  if (!ok || std::rename(temporary.c_str(), RecordFile(root).c_str()) != 0) ::unlink(temporary.c_str());
}

}  // namespace

AbsentKeyProbe::AbsentKeyProbe(std::filesystem::path root, std::span<const std::u16string_view> names)
    : root_(std::move(root)) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::u16string_view name : names) {
    if (!key_.empty()) key_ += '\\';
    KeyName stored(name);
    for (std::uint8_t byte : stored.Upper()) {
      key_ += kHex[byte >> 4];
      key_ += kHex[byte & 15];
    }
    if (key_.size() > kMaxKey) return;
  }
  uid_t owner = 0;
  known_ = !key_.empty() && TakeState(root_, before_, &owner);
  owner_ = owner;
}

bool AbsentKeyProbe::Listed() const {
  if (!known_) return false;
  std::vector<std::string> keys = ReadKeys(root_, before_, owner_);
  return std::find(keys.begin(), keys.end(), key_) != keys.end();
}

void AbsentKeyProbe::Record() const {
  uid_t owner = 0;
  State after{};
  if (!known_ || !TakeState(root_, after, &owner) || after != before_ || !Quiet(after)) return;
  std::vector<std::string> keys = ReadKeys(root_, after, owner);
  if (std::find(keys.begin(), keys.end(), key_) != keys.end()) return;
  if (keys.size() >= kMaxKeys) keys.erase(keys.begin(), keys.begin() + static_cast<long>(keys.size() - kMaxKeys + 1));
  keys.push_back(key_);
  std::string text = std::string(kHeader) + '\n' + StateLine(after);
  for (const std::string& key : keys) text += key + '\n';
  WriteRecord(root_, text);
}

}  // namespace tlm::platform::registry
