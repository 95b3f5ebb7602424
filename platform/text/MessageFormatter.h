// Formatting of a message definition: its escapes, its inserts %1..%99 with printf conversions,
// the arguments they take, and the line-width rules of FormatMessageW.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "tlmwin/types.h"

namespace tlm::platform::text {

/// What an argument slot holds, as the inserts that use it say.
enum class SlotKind { Unused, Int32, Int64, Pointer };

/// One piece of a parsed message definition.
struct MessagePiece {
  enum class Kind { Text, SourceBreak, HardBreak, Insert };
  Kind kind = Kind::Text;
  std::u16string text;  // the units of a text, a source break as written, an insert's conversion
  int insert = 0;       // the insert's number, 1..99
  int stars = 0;        // the `*` widths and precisions of the conversion, each taking a slot
  SlotKind value = SlotKind::Pointer;  // what the insert's own slot holds
};

/// A message definition split into pieces, up to %0 or the end.
class MessageTemplate {
 public:
  /// Parses `source`; with `ignoreInserts` inserts stay text as written. False for an insert
  /// whose conversion is unterminated or not one the message formatter supports.
  bool Parse(const char16_t* source, bool ignoreInserts);
  const std::vector<MessagePiece>& Pieces() const { return pieces_; }
  bool HasInserts() const;
  /// The kinds of the argument slots the inserts use; slot 0 is the argument of %1.
  std::vector<SlotKind> SlotKinds() const;

 private:
  void AddText(std::u16string_view text);
  std::vector<MessagePiece> pieces_;
};

/// The arguments of the inserts, pointer-sized slots: the caller's array, or the values read
/// once from a va_list in the kinds the message asks for.
class InsertArguments {
 public:
  explicit InsertArguments(const DWORD_PTR* array) : array_(array) {}
  InsertArguments(va_list* list, const std::vector<SlotKind>& kinds);
  DWORD_PTR Slot(std::size_t index) const;

 private:
  const DWORD_PTR* array_ = nullptr;
  std::vector<DWORD_PTR> values_;
};

/// Renders a parsed message. `maxWidth` is the low byte of the flags: 0 keeps the source's line
/// breaks, 0xFF drops them, any other value wraps lines at that width. Answers ERROR_SUCCESS,
/// ERROR_MORE_DATA when the output would pass `limit` units, or ERROR_INVALID_PARAMETER.
DWORD RenderMessage(const MessageTemplate& message, const InsertArguments* arguments, unsigned maxWidth,
                    std::size_t limit, std::u16string& out);

}  // namespace tlm::platform::text
