// Fuzz target: the restrictions helper's readers: whether a downloaded answer is kept as the
// restrictions document (read within its length), and request paths whose user and application
// names stay one value each whatever they hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ByteBuffer.h"
#include "ContextBasedRestrictions.h"

namespace {

int Count(CXString const& path, char16_t wanted) {
  int n = 0;
  for (int i = 0; i < path.GetLength(); ++i) {
    char16_t c = path[i];
    if (c == u'#' || c == u' ' || c < 0x20 || c > 0x7E) __builtin_trap();
    if (c == wanted) ++n;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  std::vector<unsigned char> exact(data, data + size);  // a read past the answer is caught
  ByteBuffer answer(exact.data(), static_cast<DWORD>(exact.size()));
  ContextBasedRestrictions::IsRestrictionsDocument(answer);

  std::u16string user, application;
  for (size_t i = 0; i + 1 < size && user.size() < 512; i += 2) {
    char16_t c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    if (!c) continue;
    (i % 4 == 0 ? user : application).push_back(c);
  }
  CXString plain = ContextBasedRestrictions::BuildRequestPath(CXString(user.c_str()), CXString(application.c_str()), false);
  if (Count(plain, u'&') != 2 || Count(plain, u'=') != 2) __builtin_trap();
  CXString vont = ContextBasedRestrictions::BuildRequestPath(CXString(user.c_str()), CXString(application.c_str()), true);
  int const ampersands = Count(vont, u'&');
  if (ampersands != 4 && ampersands != 5) __builtin_trap();  // the application may be left out
  if (Count(vont, u'=') != ampersands + 1) __builtin_trap();
  return 0;
}
