// Reading a spooled job back: the PJL job around a PCL XL session (binary, low byte first), or a
// PostScript job with its page-device request and pages; linear in the stream's size.
#include "JobStream.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>

namespace tlm::host {
namespace {

constexpr std::string_view kUniversalExit = "\x1b%-12345X";
constexpr std::string_view kTicketPrefix = "@PJL ZVTK ";
// The PostScript comment form of the job ticket: its first line, a comment line for each line
// of the document, its last line.
constexpr std::string_view kPostScriptTicket = "%TLMbegin:";
constexpr std::string_view kPostScriptTicketLine = "%TLM ";
constexpr std::string_view kPostScriptTicketEnd = "%TLMend";
// PCL XL operators and attributes the summary names.
constexpr std::uint8_t kBeginPage = 0x43, kEndPage = 0x44, kExecStream = 0x5E, kEndSession = 0x42;
constexpr unsigned kMediaDestination = 36, kMediaSize = 37, kMediaSource = 38, kMediaType = 39, kOrientation = 40,
                   kCustomMediaSize = 47, kPageCopies = 49, kSimplexPageMode = 52, kDuplexPageMode = 53,
                   kDuplexPageSide = 54, kStreamName = 139;
// The name tables are indexed by the attribute's value, so order matters: 1 in an orientation is
// "landscape". BeginPage passes each table's length as a literal (4, 17, 8), which has to change
// together with the table.
constexpr char const* kOrientations[] = {"portrait", "landscape", "reverse-portrait", "reverse-landscape"};
constexpr char const* kMediaSizes[] = {"letter", "legal", "a4", "executive", "ledger", "a3", "com10-envelope",
                                       "monarch-envelope", "c5-envelope", "dl-envelope", "jis-b4", "jis-b5",
                                       "b5-envelope", "media-13", "japanese-postcard", "japanese-double-postcard", "a5"};
constexpr char const* kMediaSources[] = {"default", "auto",           "manual-feed",   "multi-purpose-tray",
                                         "upper-cassette", "lower-cassette", "envelope-tray", "third-cassette"};

// One value before an attribute: its numbers, or the bytes of an array.
struct Value {
  // Step fills one of the two: a number or a pair or box of numbers leaves `array` unset, an array
  // leaves `numbers` empty. BeginPage relies on this when it dereferences the number of a media
  // size that is not an array.
  std::vector<double> numbers;
  std::optional<std::string> array;
};

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string Named(double value, char const* const* names, std::size_t count, char const* other) {
  auto const index = static_cast<std::size_t>(value);
  // Casting back rejects fractions: 1.5 truncates to 1, which is not 1.5, so an orientation of 1.5
  // reads "orientation-1.5" rather than "landscape". Values past the table keep their number in
  // the same way.
  if (value >= 0 && index < count && static_cast<double>(index) == value) return names[index];
  return std::string(other) + "-" + Number(value);
}

// A PCL XL stream from just after its header: every page's settings, until EndSession.
class PclXlWalk {
 public:
  PclXlWalk(std::string_view bytes, JobStreamSummary& summary) : b_(bytes), summary_(summary) {}

  // Takes one tag at a time and leaves the rest to Step, which moves `at_` past whatever the tag
  // owns. Leaving the loop by running out of bytes means no EndSession was met, so even an empty
  // stream is reported as damaged.
  void Run() {
    while (at_ < b_.size()) {
      auto const tag = static_cast<std::uint8_t>(b_[at_++]);
      if (tag == 0x00 || (tag >= 0x09 && tag <= 0x0D) || tag == 0x20) continue;  // white space
      // Step has already written the damage when it returns false.
      if (!Step(tag)) return;
      if (ended_) {
        // PJL's end of the job follows the session.
        constexpr std::string_view kEnd = "\x1b%-12345X@PJL EOJ";
        // The bytes must follow EndSession directly. An earlier damage, a page left open, is kept
        // because it says more about the cause.
        if (b_.substr(at_, kEnd.size()) != kEnd && summary_.damage.empty()) summary_.damage = "the PJL job does not end";
        return;
      }
    }
    summary_.damage = "the PCL XL session does not end";
  }

 private:
  // `at_` never passes the end, so the subtraction cannot wrap, while `at_ + n` could with a huge
  // length from the stream. Unsigned does not check for itself: call this first for all the bytes
  // about to be read.
  bool Need(std::size_t n) const { return n <= b_.size() - at_; }
  std::uint32_t Unsigned(int size) {
    std::uint32_t v = 0;
    // Low byte first: 2C 01 gives 0x2C + (0x01 << 8) = 300. The cast through unsigned char keeps
    // bytes from 0x80 up from being sign-extended into the higher bits.
    for (int k = 0; k < size; ++k) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b_[at_ + k])) << (8 * k);
    at_ += static_cast<std::size_t>(size);
    return v;
  }
  // Element types: 0 is a byte, 1 and 3 are unsigned and signed 16-bit, 2 and 4 unsigned and
  // signed 32-bit, 5 a 32-bit float.
  static int Size(int type) { return type == 0 ? 1 : (type == 1 || type == 3) ? 2 : 4; }
  double Element(int type) {
    std::uint32_t const v = Unsigned(Size(type));
    // Narrowing first restores the sign: FF FF is read as 65535 and becomes -1.
    if (type == 3) return static_cast<std::int16_t>(v);
    if (type == 4) return static_cast<std::int32_t>(v);
    if (type == 5) {
      float f;
      std::memcpy(&f, &v, sizeof f);
      return f;
    }
    return v;
  }
  bool Damaged(std::string what) {
    // The offset counts from the byte after the stream header's line, not from the start of the
    // job, and `at_` is already past the offending tag.
    summary_.damage = what + " at byte " + std::to_string(at_);
    return false;
  }

  // Values come before their attribute, and attributes before their operator. C0 01 F8 28 43 reads
  // as the byte 1, attribute 0x28 (40, the orientation), then BeginPage, which records
  // "orientation=landscape". A tag that breaks this order is damage and ends the walk.
  bool Step(std::uint8_t tag) {
    if ((tag >= 0xC0 && tag <= 0xC5) || (tag >= 0xD0 && tag <= 0xD5) || (tag >= 0xE0 && tag <= 0xE5)) {
      // The low three bits give the element type, the high part the shape: D1 is a pair of 16-bit
      // numbers, so four bytes follow and D1 64 00 C8 00 yields 100 and 200.
      int const type = tag & 0x07, count = tag >= 0xE0 ? 4 : tag >= 0xD0 ? 2 : 1;
      if (type > 5 || value_ || !Need(static_cast<std::size_t>(Size(type) * count))) return Damaged("a damaged value");
      value_.emplace();
      for (int k = 0; k < count; ++k) value_->numbers.push_back(Element(type));
      return true;
    }
    if (tag >= 0xC8 && tag <= 0xCD) {
      int const type = tag - 0xC8;
      if (value_ || !Need(1)) return Damaged("a damaged array");
      auto const lengthTag = static_cast<std::uint8_t>(b_[at_++]);
      // An array's length is itself a tagged value, of one byte (C0) or two (C1); no other type is
      // accepted.
      if ((lengthTag != 0xC0 && lengthTag != 0xC1) || !Need(lengthTag == 0xC0 ? 1 : 2)) return Damaged("a damaged array");
      std::uint32_t const count = Unsigned(lengthTag == 0xC0 ? 1 : 2);
      if (!Need(static_cast<std::size_t>(Size(type)) * count)) return Damaged("a truncated array");
      value_.emplace();
      value_->array.emplace();
      for (std::uint32_t k = 0; k < count; ++k) value_->array->push_back(static_cast<char>(Element(type)));
      return true;
    }
    if (tag == 0xF8 || tag == 0xF9) {
      if (!value_ || !Need(tag == 0xF8 ? 1 : 2)) return Damaged("an attribute without a value");
      // Moves the pending value under its attribute number; a repeated attribute replaces the
      // earlier one. `value_` must be reset afterwards, as a moved-from optional still counts as
      // holding a value and the next value would be refused.
      attributes_[Unsigned(tag == 0xF8 ? 1 : 2)] = std::move(*value_);
      value_.reset();
      return true;
    }
    if (tag == 0xFA || tag == 0xFB) {
      // Embedded data may only follow a finished operator, so neither a value nor an attribute can
      // be waiting. Its length takes four bytes after FA, one after FB.
      if (value_ || !attributes_.empty() || !Need(tag == 0xFA ? 4 : 1)) return Damaged("damaged embedded data");
      std::uint32_t const length = Unsigned(tag == 0xFA ? 4 : 1);
      if (!Need(length)) return Damaged("truncated embedded data");
      // The data is skipped unread, since its bytes could look like tags.
      at_ += length;
      return true;
    }
    if (tag < 0x41 || tag > 0xBF || value_) return Damaged("an unknown tag");
    Operator(tag);
    // Attributes belong to one operator only; left in place, one page's settings would leak into
    // the next.
    attributes_.clear();
    return true;
  }

  void Operator(std::uint8_t tag) {
    if (tag == kEndSession) {
      ended_ = true;
      if (inPage_) summary_.damage = "a page does not end";
      return;
    }
    if (tag == kBeginPage) {
      summary_.pages.emplace_back();
      inPage_ = true;
      BeginPage(summary_.pages.back().settings);
      return;
    }
    // Beyond this check a page exists, so `pages.back()` is valid.
    if (!inPage_) return;
    std::vector<std::string>& page = summary_.pages.back().settings;
    if (tag == kExecStream) {
      if (auto const it = attributes_.find(kStreamName); it != attributes_.end() && it->second.array)
        page.push_back("stream=" + *it->second.array);
    } else if (tag == kEndPage) {
      // Copies arrive with EndPage, not BeginPage, so this setting comes last in the page's list.
      if (auto const it = attributes_.find(kPageCopies); it != attributes_.end() && !it->second.numbers.empty())
        page.push_back("copies=" + Number(it->second.numbers[0]));
      inPage_ = false;
    }
  }

  void BeginPage(std::vector<std::string>& page) {
    // Gives an attribute's first number, or nothing when it is absent or holds an array.
    auto number = [&](unsigned id) -> std::optional<double> {
      auto const it = attributes_.find(id);
      if (it == attributes_.end() || it->second.numbers.empty()) return std::nullopt;
      return it->second.numbers[0];
    };
    if (auto v = number(kOrientation)) page.push_back("orientation=" + Named(*v, kOrientations, 4, "orientation"));
    if (auto const it = attributes_.find(kMediaSize); it != attributes_.end())
      page.push_back("media-size=" + (it->second.array ? *it->second.array : Named(*number(kMediaSize), kMediaSizes, 17, "media")));
    if (auto const it = attributes_.find(kCustomMediaSize); it != attributes_.end() && it->second.numbers.size() == 2)
      page.push_back("media-size=" + Number(it->second.numbers[0]) + "x" + Number(it->second.numbers[1]));
    // Sources from 8 up are external trays counted from 1: 8 gives "external-tray-1", 9 gives
    // "external-tray-2".
    if (auto v = number(kMediaSource))
      page.push_back("media-source=" + (*v >= 8 ? "external-tray-" + Number(*v - 7) : Named(*v, kMediaSources, 8, "tray")));
    if (auto const it = attributes_.find(kMediaType); it != attributes_.end() && it->second.array)
      page.push_back("media-type=" + *it->second.array);
    if (auto v = number(kMediaDestination)) page.push_back("output-bin=" + Number(*v));
    // The attribute's presence is enough here; its value is not looked at.
    if (attributes_.count(kSimplexPageMode)) page.push_back("sides=one-sided");
    if (auto v = number(kDuplexPageMode))
      page.push_back(std::string("sides=") + (*v == 1 ? "two-sided-long-edge" : "two-sided-short-edge"));
    if (auto v = number(kDuplexPageSide)) page.push_back(std::string("side=") + (*v == 1 ? "back" : "front"));
  }

  std::string_view b_;
  JobStreamSummary& summary_;
  std::size_t at_ = 0;
  // The value read but not yet claimed by an attribute; at most one can wait.
  std::optional<Value> value_;
  std::map<unsigned, Value> attributes_;
  bool inPage_ = false, ended_ = false;
};

// The PJL lines at `at` up to the language switch; moves `at` past it. The switch's language,
// empty when the PJL part ends without one.
std::string ReadPjl(std::string_view bytes, std::size_t& at, JobStreamSummary& summary) {
  constexpr std::string_view kEnter = "@PJL ENTER LANGUAGE=";
  while (at < bytes.size()) {
    std::size_t const end = bytes.find('\n', at);
    std::string_view line = bytes.substr(at, end == std::string_view::npos ? bytes.size() - at : end - at);
    // Returns before `at` moves, leaving it at the first line that is not PJL.
    if (line.substr(0, 5) != "@PJL ") return {};
    at = end == std::string_view::npos ? bytes.size() : end + 1;
    // Without this a CRLF job's language would be "PCLXL\r" and match no known name.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, kTicketPrefix.size()) == kTicketPrefix) {
      summary.ticket.emplace_back(line.substr(kTicketPrefix.size()));
      continue;
    }
    // The prefix constant ends in a space, so a line without that space needs its own test to keep
    // the ticket's blank lines.
    if (line == "@PJL ZVTK") {  // an empty line of the ticket
      summary.ticket.emplace_back();
      continue;
    }
    summary.pjl.emplace_back(line);
    if (line.substr(0, kEnter.size()) == kEnter) return std::string(line.substr(kEnter.size()));
  }
  return {};
}

void ReadPostScript(std::string_view bytes, JobStreamSummary& summary) {
  summary.language = "postscript";
  std::size_t at = 0;
  bool inTicket = false, ended = false;
  while (at < bytes.size()) {
    std::size_t const end = bytes.find('\n', at);
    std::string_view line = bytes.substr(at, end == std::string_view::npos ? bytes.size() - at : end - at);
    at = end == std::string_view::npos ? bytes.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, kPostScriptTicket.size()) == kPostScriptTicket) {
      inTicket = true;
      continue;
    }
    if (inTicket) {
      if (line.substr(0, kPostScriptTicketLine.size()) == kPostScriptTicketLine) {
        summary.ticket.emplace_back(line.substr(kPostScriptTicketLine.size()));
        continue;
      }
      // The last line, or any other line, ends the ticket.
      inTicket = false;
      // Any other line falls through and is read as ordinary PostScript, so a ticket lacking its
      // last line does not swallow what follows.
      if (line == kPostScriptTicketEnd) continue;
    }
    if (line == "%%EOF") ended = true;
    // The colon and space keep "%%Pages: 3" from counting as a page.
    if (line.substr(0, 8) == "%%Page: ") {
      summary.pages.emplace_back();
      continue;
    }
    if (line.substr(0, 3) == "[0 " && line.find("concat") != std::string_view::npos && !summary.pages.empty())
      summary.pages.back().settings.push_back("orientation=landscape");
    else if (line.substr(0, 4) == "[72 " && line.find("concat") != std::string_view::npos && !summary.pages.empty())
      summary.pages.back().settings.push_back("orientation=portrait");
    // The setup's page-device request: "<< /Key value ... >> setpagedevice" on one line.
    std::size_t const request = line.find(">> setpagedevice");
    // Only a request ahead of the first page belongs to the setup. `request` is at least 3 after
    // the leading "<< ", so the length below cannot wrap.
    if (summary.pages.empty() && line.substr(0, 3) == "<< " && request != std::string_view::npos) {
      std::string_view body = line.substr(3, request - 3);
      while (!body.empty()) {
        std::size_t const key = body.find('/');
        if (key == std::string_view::npos) break;
        // A space and slash start the next key: "/Duplex true /Tumble false " gives "Duplex=true",
        // then "Tumble=false".
        std::size_t const next = body.find(" /", key + 1);
        std::string_view pair = body.substr(key + 1, next == std::string_view::npos ? body.size() - key - 1 : next - key - 1);
        while (!pair.empty() && pair.back() == ' ') pair.remove_suffix(1);
        // Splitting at the first space only keeps a value with spaces whole: "PageSize [612 792]"
        // becomes "PageSize=[612 792]".
        std::size_t const space = pair.find(' ');
        if (space != std::string_view::npos)
          summary.setup.push_back(std::string(pair.substr(0, space)) + "=" + std::string(pair.substr(space + 1)));
        if (next == std::string_view::npos) break;
        body = body.substr(next + 1);
      }
    }
  }
  if (!ended) summary.damage = "the PostScript job does not end";
}

}  // namespace

// The opening bytes choose the reader: "%!PS" goes straight to PostScript, a universal exit goes
// through ReadPjl, whose language then picks the PCL XL walk or PostScript from where the PJL
// stopped. Other named languages are reported by name alone.
JobStreamSummary ReadJobStream(std::string_view bytes) {
  JobStreamSummary summary;
  if (bytes.empty()) {
    summary.language = "empty";
    return summary;
  }
  if (bytes.substr(0, 4) == "%!PS") {
    ReadPostScript(bytes, summary);
    return summary;
  }
  std::size_t at = 0;
  if (bytes.substr(0, kUniversalExit.size()) == kUniversalExit) {
    at = kUniversalExit.size();
    std::string const language = ReadPjl(bytes, at, summary);
    if (language == "PCLXL") {
      summary.language = "pclxl";
      std::size_t const header = bytes.find('\n', at);
      // The leading ")" marks the low-byte-first binding, the only one Unsigned can decode. The
      // rest of the header line is skipped up to its newline.
      if (bytes.substr(at, 12) != ") HP-PCL XL;" || header == std::string_view::npos) {
        summary.damage = "no PCL XL stream header in its little-endian binding";
        return summary;
      }
      PclXlWalk(bytes.substr(header + 1), summary).Run();
      return summary;
    }
    if (language == "POSTSCRIPT") {
      ReadPostScript(bytes.substr(at), summary);
      return summary;
    }
    summary.language = language.empty() ? "unknown" : language;
    if (language.empty()) summary.damage = "the PJL part names no language";
    return summary;
  }
  // The literal is split because E is a hex digit: "\x1bE" would be read as one escape.
  summary.language = bytes.substr(0, 2) == "\x1b" "E" ? "pcl" : "unknown";
  return summary;
}

}  // namespace tlm::host
