// Message definitions: parsing of escapes and inserts, the insert arguments, and rendering with
// the printf engine and the line-width rules.
#include "text/MessageFormatter.h"

#include <cstring>

#include "tlmwin/errors.h"
#include "tlmwin/text.h"

namespace tlm::platform::text {
namespace {

bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }

// Checks that an insert's conversion is one printf directive without its '%' and tells what
// it takes. Floating conversions are refused, as FormatMessage does not support them.
bool ClassifyConversion(std::u16string_view c, int* stars, SlotKind* kind) {
  std::size_t i = 0;
  auto at = [&](std::size_t k) -> char16_t { return k < c.size() ? c[k] : u'\0'; };
  while (at(i) && at(i) < 0x80 && std::strchr("-+ 0#", static_cast<char>(at(i)))) ++i;
  *stars = 0;
  if (at(i) == '*') {
    ++*stars;
    ++i;
  } else {
    while (IsDigit(at(i))) ++i;
  }
  if (at(i) == '.') {
    ++i;
    if (at(i) == '*') {
      ++*stars;
      ++i;
    } else {
      while (IsDigit(at(i))) ++i;
    }
  }
  bool wide = false;
  switch (at(i)) {
    case 'h':
      i += at(i + 1) == 'h' ? 2 : 1;
      break;
    case 'l':
      if (at(i + 1) == 'l') {
        wide = true;
        ++i;
      }
      ++i;
      break;
    case 'w': ++i; break;
    case 'L':
    case 'z':
    case 't':
    case 'j':
      wide = true;
      ++i;
      break;
    case 'I':
      ++i;
      if (at(i) == '6' && at(i + 1) == '4') {
        i += 2;
        wide = true;
      } else if (at(i) == '3' && at(i + 1) == '2') {
        i += 2;
      } else {
        wide = true;
      }
      break;
    default: break;
  }
  char16_t conversion = at(i);
  if (i + 1 != c.size() || conversion >= 0x80 || conversion == 0) return false;
  if (std::strchr("sSZp", static_cast<char>(conversion))) {
    *kind = SlotKind::Pointer;
    return true;
  }
  if (std::strchr("diouxXcC", static_cast<char>(conversion))) {
    *kind = wide ? SlotKind::Int64 : SlotKind::Int32;
    return true;
  }
  return false;
}

// The insert's values for the printf engine, slot after slot from the insert's first.
class SlotArgs final : public FormatArgs {
 public:
  SlotArgs(const InsertArguments& arguments, std::size_t first) : arguments_(arguments), next_(first) {}

  std::uint64_t NextInteger(bool wide) override {
    DWORD_PTR v = arguments_.Slot(next_++);
    return wide ? v : static_cast<std::uint32_t>(v);
  }
  // Refused when the message is parsed; never asked for.
  double NextDouble() override { return 0; }
  long double NextLongDouble() override { return 0; }
  const char16_t* NextWideText() override { return reinterpret_cast<const char16_t*>(arguments_.Slot(next_++)); }
  const char* NextNarrowText() override { return reinterpret_cast<const char*>(arguments_.Slot(next_++)); }
  const UNICODE_STRING* NextCountedWideText() override {
    return reinterpret_cast<const UNICODE_STRING*>(arguments_.Slot(next_++));
  }
  const ANSI_STRING* NextCountedNarrowText() override {
    return reinterpret_cast<const ANSI_STRING*>(arguments_.Slot(next_++));
  }
  const void* NextPointer() override { return reinterpret_cast<const void*>(arguments_.Slot(next_++)); }

 private:
  const InsertArguments& arguments_;
  std::size_t next_;
};

DWORD AppendInsert(const MessagePiece& piece, const InsertArguments& arguments, std::size_t limit,
                   std::u16string& out) {
  std::u16string format = u"%" + piece.text;
  auto first = static_cast<std::size_t>(piece.insert - 1);
  SlotArgs measure(arguments, first);
  int length = FormatW(nullptr, 0, format.c_str(), measure);
  if (length < 0) return ERROR_INVALID_PARAMETER;
  if (out.size() + static_cast<std::size_t>(length) > limit) return ERROR_MORE_DATA;
  std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(length) + 1);
  SlotArgs write(arguments, first);
  FormatW(out.data() + at, static_cast<std::size_t>(length) + 1, format.c_str(), write);
  out.resize(at + static_cast<std::size_t>(length));
  return ERROR_SUCCESS;
}

// Breaks each line (lines end at CR LF) before the word that would pass `width`.
std::u16string Wrap(const std::u16string& text, std::size_t width) {
  std::u16string out;
  std::size_t lineStart = 0;
  while (lineStart <= text.size()) {
    std::size_t lineEnd = text.find(u"\r\n", lineStart);
    bool last = lineEnd == std::u16string::npos;
    if (last) lineEnd = text.size();
    std::size_t column = 0;
    std::size_t i = lineStart;
    while (i < lineEnd) {
      std::size_t wordEnd = i;
      while (wordEnd < lineEnd && text[wordEnd] != ' ') ++wordEnd;
      std::size_t word = wordEnd - i;
      if (column > 0 && column + 1 + word > width) {
        out += u"\r\n";
        column = 0;
      } else if (column > 0) {
        out.push_back(' ');
        ++column;
      }
      out.append(text, i, word);
      column += word;
      i = wordEnd < lineEnd ? wordEnd + 1 : wordEnd;
    }
    if (last) break;
    out += u"\r\n";
    lineStart = lineEnd + 2;
  }
  return out;
}

}  // namespace

bool MessageTemplate::Parse(const char16_t* source, bool ignoreInserts) {
  pieces_.clear();
  const char16_t* p = source;
  while (*p) {
    if (*p == '\r' || *p == '\n') {
      const char16_t* start = p;
      p += (p[0] == '\r' && p[1] == '\n') ? 2 : 1;
      pieces_.push_back({MessagePiece::Kind::SourceBreak, std::u16string(start, p)});
      continue;
    }
    if (*p != '%') {
      const char16_t* start = p;
      while (*p && *p != '%' && *p != '\r' && *p != '\n') ++p;
      AddText(std::u16string_view(start, static_cast<std::size_t>(p - start)));
      continue;
    }
    const char16_t* start = p++;
    char16_t c = *p;
    if (c == 0) {
      AddText(u"%");
      break;
    }
    if (c >= '1' && c <= '9') {
      int number = c - '0';
      ++p;
      if (IsDigit(*p)) number = number * 10 + (*p++ - '0');
      std::u16string conversion = u"s";
      if (*p == '!') {
        const char16_t* close = p + 1;
        while (*close && *close != '!') ++close;
        if (*close != '!') return false;
        conversion.assign(p + 1, close);
        p = close + 1;
      }
      if (ignoreInserts) {
        AddText(std::u16string_view(start, static_cast<std::size_t>(p - start)));
        continue;
      }
      MessagePiece piece{MessagePiece::Kind::Insert, conversion, number};
      if (!ClassifyConversion(conversion, &piece.stars, &piece.value)) return false;
      pieces_.push_back(std::move(piece));
      continue;
    }
    ++p;
    switch (c) {
      case '0': return true;  // the end, without a line break
      case 'n': pieces_.push_back({MessagePiece::Kind::HardBreak, u"\r\n"}); break;
      case 'r': AddText(u"\r"); break;
      case 't': AddText(u"\t"); break;
      default: AddText(std::u16string_view(&c, 1)); break;  // %% %. %! %space and the like
    }
  }
  return true;
}

void MessageTemplate::AddText(std::u16string_view text) {
  if (!pieces_.empty() && pieces_.back().kind == MessagePiece::Kind::Text) {
    pieces_.back().text.append(text);
    return;
  }
  pieces_.push_back({MessagePiece::Kind::Text, std::u16string(text)});
}

bool MessageTemplate::HasInserts() const {
  for (const auto& piece : pieces_)
    if (piece.kind == MessagePiece::Kind::Insert) return true;
  return false;
}

std::vector<SlotKind> MessageTemplate::SlotKinds() const {
  std::vector<SlotKind> kinds;
  auto mark = [&](std::size_t slot, SlotKind kind) {
    if (kinds.size() <= slot) kinds.resize(slot + 1, SlotKind::Unused);
    // A slot used in two ways is read whole.
    kinds[slot] = kinds[slot] == SlotKind::Unused || kinds[slot] == kind ? kind : SlotKind::Pointer;
  };
  for (const auto& piece : pieces_) {
    if (piece.kind != MessagePiece::Kind::Insert) continue;
    auto slot = static_cast<std::size_t>(piece.insert - 1);
    for (int s = 0; s < piece.stars; ++s) mark(slot++, SlotKind::Int32);
    mark(slot, piece.value);
  }
  return kinds;
}

InsertArguments::InsertArguments(va_list* list, const std::vector<SlotKind>& kinds) {
  // A va_list is read once, in order, each value in the kind its inserts give it; a slot no
  // insert uses is taken as pointer-sized, the size every argument has on this ABI.
  values_.reserve(kinds.size());
  for (SlotKind kind : kinds) {
    switch (kind) {
      case SlotKind::Int32: values_.push_back(va_arg(*list, unsigned int)); break;
      case SlotKind::Int64: values_.push_back(static_cast<DWORD_PTR>(va_arg(*list, unsigned long long))); break;
      default: values_.push_back(reinterpret_cast<DWORD_PTR>(va_arg(*list, void*))); break;
    }
  }
}

DWORD_PTR InsertArguments::Slot(std::size_t index) const {
  if (array_) return array_[index];
  return index < values_.size() ? values_[index] : 0;
}

DWORD RenderMessage(const MessageTemplate& message, const InsertArguments* arguments, unsigned maxWidth,
                    std::size_t limit, std::u16string& out) {
  out.clear();
  for (const auto& piece : message.Pieces()) {
    switch (piece.kind) {
      case MessagePiece::Kind::Text:
      case MessagePiece::Kind::HardBreak: out += piece.text; break;
      case MessagePiece::Kind::SourceBreak: out += maxWidth == 0 ? piece.text : u" "; break;
      case MessagePiece::Kind::Insert:
        if (!arguments) return ERROR_INVALID_PARAMETER;
        if (DWORD e = AppendInsert(piece, *arguments, limit, out)) return e;
        break;
    }
    if (out.size() > limit) return ERROR_MORE_DATA;
  }
  if (maxWidth != 0 && maxWidth != FORMAT_MESSAGE_MAX_WIDTH_MASK) out = Wrap(out, maxWidth);
  return out.size() <= limit ? ERROR_SUCCESS : ERROR_MORE_DATA;
}

}  // namespace tlm::platform::text
