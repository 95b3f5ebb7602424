// Fuzz target: the colour-permission answer of a device (permissions.xml), read as the colour-PIN
// helper reads it, from both starting states; an answer must not flip a permission it does not give.
#include <cstddef>
#include <cstdint>

#include "ByteBuffer.h"
#include "K47ColorPin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  ByteBuffer answer(data, static_cast<DWORD>(size));
  bool results[2] = {false, true};
  bool answers[2] = {false, false};
  for (bool& permitted : results) {
    try {
      answers[&permitted - results] = K47ColorPin::ReadPermissions(answer, permitted);
    } catch (...) {
      return 0;  // a document that does not parse is refused by the parser's exception
    }
  }
  // Whether something is an answer does not depend on the state it starts from.
  if (answers[0] != answers[1]) __builtin_trap();
  // Not an answer: nothing changes.
  if (!answers[0] && (results[0] || !results[1])) __builtin_trap();
  return 0;
}
