// The per-thread cache of iconv descriptors.
#include "text/Iconv.h"

#include <map>
#include <memory>
#include <utility>

namespace tlm::platform::text {

IconvDescriptor* ThreadIconv(const std::string& to, const std::string& from) {
  // Descriptors keep shift state, so each thread has its own; they close when the thread ends.
  thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<IconvDescriptor>> cache;
  auto key = std::make_pair(to, from);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, std::make_unique<IconvDescriptor>(to, from)).first;
  return it->second->Valid() ? it->second.get() : nullptr;
}

}  // namespace tlm::platform::text
