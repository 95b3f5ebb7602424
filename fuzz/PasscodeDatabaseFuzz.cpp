// Fuzz target of the user's passcode database value: read within its length, every entry used
// (name and sealed bytes), written back and read again to the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "PasscodeDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteBuffer const value(data, static_cast<DWORD>(size));
  std::vector<PasscodeEntry> const entries = PasscodeDatabase::Read(value);
  std::size_t total = 0;
  for (PasscodeEntry const& entry : entries) total += static_cast<std::size_t>(entry.name.GetLength()) * 2 + entry.passcode.size() + 8;
  if (total > size) std::abort();
  std::vector<PasscodeEntry> const again = PasscodeDatabase::Read(PasscodeDatabase::Write(entries));
  if (again.size() != entries.size()) std::abort();
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (again[i].index != entries[i].index || again[i].passcode != entries[i].passcode ||
        again[i].name.Compare(entries[i].name) != 0)
      std::abort();
  return 0;
}
