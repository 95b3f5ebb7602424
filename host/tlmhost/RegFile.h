// The registry editor's file format (.reg, "Windows Registry Editor Version 5.00", UTF-16LE):
// the text tlmhost reg export writes and tlmhost reg import reads.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tlmwin/types.h"

namespace tlm::host {

/// One registry value: its name (empty for the default value), type and bytes.
struct RegValue {
  std::u16string name;
  DWORD type;
  std::vector<BYTE> data;
};

/// UTF-16 code units of value bytes (an odd last byte is dropped).
std::u16string TextOf(const std::vector<BYTE>& data);
/// The bytes of UTF-16 text.
std::vector<BYTE> BytesOf(std::u16string_view text);
/// The number that little-endian bytes hold.
std::uint64_t LittleEndian(const std::vector<BYTE>& data);

/// Writes a .reg file's text as the registry editor does: keys, then their values.
class RegFileWriter {
 public:
  RegFileWriter();
  void Key(const std::u16string& path);
  void AddValue(const RegValue& value);
  void EndKey();
  /// The file's bytes: UTF-16LE after its byte-order mark.
  std::vector<BYTE> Bytes() const;

 private:
  std::u16string text_;
};

/// A .reg file that cannot be read; the text says where and why.
class RegFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// One change a .reg file asks for, in the file's order.
struct RegFileEntry {
  enum class Action { CreateKey, DeleteKey, SetValue, DeleteValue } action;
  std::u16string key;  ///< the full key name as written ("HKEY_CURRENT_USER\Software\X")
  RegValue value;      ///< for SetValue and DeleteValue
  std::size_t line = 0;  ///< the line of the file that asks for it
};

/// Reads a whole .reg file (UTF-16LE with its byte-order mark, or UTF-8; version 5.00 or
/// REGEDIT4): keys "[...]" and "[-...]", values "name"= or @= with "text", -, dword:,
/// hex: and hex(N): (lines continued with a backslash), comments after ";". Names are checked
/// against the registry's bounds (a key name 255 characters, a value name 16,383); a NUL inside
/// a key name, value name or quoted text is refused. Throws RegFileError naming the line.
std::vector<RegFileEntry> ReadRegFile(const std::vector<BYTE>& bytes);

}  // namespace tlm::host
