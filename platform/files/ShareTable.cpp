// The process-wide table of open files and their share modes.
#include "files/ShareTable.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "tlmwin/files.h"

namespace tlm::platform {
namespace {

// The parts of an access mask that share modes govern.
struct Use {
  bool read = false;
  bool write = false;
  bool remove = false;
  bool Any() const { return read || write || remove; }
};

Use UseOf(DWORD access) {
  Use use;
  use.read = access & (GENERIC_READ | GENERIC_EXECUTE | GENERIC_ALL | FILE_READ_DATA | FILE_EXECUTE);
  use.write = access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA);
  use.remove = access & (GENERIC_ALL | DELETE);
  return use;
}

struct Open {
  std::uint64_t id;
  Use use;
  DWORD share;
};

bool Conflicts(const Open& a, const Use& use, DWORD share) {
  return (use.read && !(a.share & FILE_SHARE_READ)) || (use.write && !(a.share & FILE_SHARE_WRITE)) ||
         (use.remove && !(a.share & FILE_SHARE_DELETE)) || (a.use.read && !(share & FILE_SHARE_READ)) ||
         (a.use.write && !(share & FILE_SHARE_WRITE)) || (a.use.remove && !(share & FILE_SHARE_DELETE));
}

struct Table {
  std::mutex lock;
  std::map<std::pair<dev_t, ino_t>, std::vector<Open>> opens;
  std::uint64_t next = 1;

  bool Fits(const std::vector<Open>& list, const Use& use, DWORD share) const {
    for (const Open& o : list)
      if (Conflicts(o, use, share)) return false;
    return true;
  }
};

Table& TheTable() {
  static Table* table = new Table;  // never destroyed: files may be closed from static destructors
  return *table;
}

}  // namespace

ShareTable::Lease::~Lease() {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.opens.find({device_, inode_});
  if (it == t.opens.end()) return;
  auto& list = it->second;
  for (auto o = list.begin(); o != list.end(); ++o) {
    if (o->id == id_) {
      list.erase(o);
      break;
    }
  }
  if (list.empty()) t.opens.erase(it);
}

bool ShareTable::Acquire(dev_t device, ino_t inode, DWORD access, DWORD share, std::unique_ptr<Lease>& lease) {
  lease.reset();
  Use use = UseOf(access);
  if (!use.Any()) return true;
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  auto& list = t.opens[{device, inode}];
  if (!t.Fits(list, use, share)) {
    if (list.empty()) t.opens.erase({device, inode});
    return false;
  }
  std::uint64_t id = t.next++;
  list.push_back({id, use, share});
  lease = std::make_unique<Lease>(device, inode, id);
  return true;
}

bool ShareTable::Allows(dev_t device, ino_t inode, DWORD access, DWORD share) {
  Use use = UseOf(access);
  if (!use.Any()) return true;
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.opens.find({device, inode});
  return it == t.opens.end() || t.Fits(it->second, use, share);
}

}  // namespace tlm::platform
