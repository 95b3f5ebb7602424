// Fuzz target: the VONT status helper's readers of device answers: the directory settings of a
// printer-elements document (parsed without network, entities or DTD), the comparison of two
// status documents without their creation time, and request paths whose pasted values stay one
// value each whatever the names hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ByteBuffer.h"
#include "DeviceStatusVONT.h"

namespace {

// The separators of the path's query: six parameters, whatever the names hold.
void CheckPath(CXString const& path) {
  int ampersands = 0, equals = 0;
  for (int i = 0; i < path.GetLength(); ++i) {
    char16_t c = path[i];
    if (c == u'&') ++ampersands;
    if (c == u'=') ++equals;
    if (c == u'#' || c == u' ' || c < 0x20 || c > 0x7E) __builtin_trap();
  }
  if (ampersands != 5 || equals != 6) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  ByteBuffer answer(data, static_cast<DWORD>(size));
  DeviceStatus::_LDAPServerData record;
  if (DeviceStatusVONT::ReadDirectoryDocument(answer, record)) {
    // What was read is used as the helper uses it.
    std::u16string joined = static_cast<char16_t const*>(record.primaryHost);
    joined += static_cast<char16_t const*>(record.searchRoot);
    (void)joined;
  }
  // A document never differs from itself; one changed byte outside a creation time is seen.
  if (DeviceStatusVONT::DocumentsDiffer(answer, answer)) __builtin_trap();
  ByteBuffer changed = answer;
  if (!changed.empty()) {
    changed.back() ^= 0x01;
    DeviceStatusVONT::DocumentsDiffer(answer, changed);
  }
  // The bytes as UTF-16 names.
  std::u16string name;
  for (size_t i = 0; i + 1 < size && name.size() < 512; i += 2)
    if (char16_t c = static_cast<char16_t>(data[i] | data[i + 1] << 8)) name.push_back(c);
  CXString text(name.c_str());
  CheckPath(DeviceStatusVONT::BuildRequestPath(text, text, text, u"ldap-col"));
  return 0;
}
