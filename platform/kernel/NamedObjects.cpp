// The table of named events and mutexes of the process.
#include "kernel/NamedObjects.h"

#include <map>

#include "tlmwin/errors.h"
#include "tlmwin/unicode.h"

namespace tlm::platform {
namespace {

struct Table {
  std::mutex lock;
  std::map<std::u16string, std::weak_ptr<Waitable>> objects;
};

Table& TheTable() {
  static Table* table = new Table;
  return *table;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

bool NamedObjects::Key(const WCHAR* name, std::u16string& key, DWORD& error) {
  key.clear();
  std::u16string_view text = View16(name);
  if (text.empty()) return true;
  if (text.size() > MAX_PATH) {
    error = ERROR_FILENAME_EXCED_RANGE;
    return false;
  }
  char16_t space = u'L';
  if (StartsWithNoCase(text, u"Global\\")) {
    space = u'G';
    text.remove_prefix(7);
  } else if (StartsWithNoCase(text, u"Local\\")) {
    text.remove_prefix(6);
  }
  if (text.find(u'\\') != std::u16string_view::npos) {
    error = ERROR_PATH_NOT_FOUND;
    return false;
  }
  if (text.empty()) {
    error = ERROR_INVALID_NAME;
    return false;
  }
  key.assign(1, space);
  key += u'\\';
  key += text;
  return true;
}

bool NamedObjects::OpenKey(const WCHAR* name, std::u16string& key) {
  DWORD error = 0;
  if (name && Key(name, key, error) && !key.empty()) return true;
  SetLastError(name && error ? error : ERROR_INVALID_PARAMETER);
  return false;
}

bool NamedObjects::IsGlobal(const std::u16string& key) { return !key.empty() && key[0] == u'G'; }

std::u16string_view NamedObjects::Name(const std::u16string& key) {
  return std::u16string_view(key).substr(key.size() >= 2 ? 2 : key.size());
}

std::unique_lock<std::mutex> NamedObjects::Guard() { return std::unique_lock<std::mutex>(TheTable().lock); }

std::shared_ptr<Waitable> NamedObjects::Find(const std::u16string& key) {
  auto& objects = TheTable().objects;
  auto it = objects.find(key);
  if (it == objects.end()) return nullptr;
  auto object = it->second.lock();
  if (!object) objects.erase(it);
  return object;
}

void NamedObjects::Add(const std::u16string& key, const std::shared_ptr<Waitable>& object) {
  auto& objects = TheTable().objects;
  // Drop lapsed entries now and then so the table does not grow with every name ever used.
  if (objects.size() > 64 && objects.size() % 64 == 0) {
    for (auto it = objects.begin(); it != objects.end();) it = it->second.expired() ? objects.erase(it) : ++it;
  }
  objects[key] = object;
}

}  // namespace tlm::platform
