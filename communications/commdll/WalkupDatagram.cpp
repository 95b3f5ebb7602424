// The walk-up protocol: the datagram reader, bounded by the datagram's own length, and the reply.
#include "WalkupDatagram.h"

#include <cstring>
#include <string_view>

namespace walkup {
namespace {

constexpr std::size_t kMinDatagram = 10;
constexpr char kPrefix[] = "talmo\x01";
constexpr std::size_t kPrefixLength = 6;
constexpr std::string_view kTypeOpen = "<type>";
constexpr std::string_view kTypeClose = "</type>";
constexpr int kMaxTypeDigits = 9;

}  // namespace

bool ReadDatagram(unsigned char const* bytes, std::size_t length, int& type) {
  type = -1;
  if (!bytes || length < kMinDatagram || length > kMaxDatagram) return false;
  // Text ends at the first zero byte, as the ANSI reading of the datagram does.
  std::string_view text(reinterpret_cast<char const*>(bytes), strnlen(reinterpret_cast<char const*>(bytes), length));
  if (text.substr(0, kPrefixLength) != std::string_view(kPrefix, kPrefixLength)) return false;
  std::size_t open = text.find(kTypeOpen);
  if (open == std::string_view::npos) return true;
  std::size_t start = open + kTypeOpen.size();
  std::size_t close = text.find(kTypeClose, start);
  if (close == std::string_view::npos || close == start) return true;
  // A decimal number: leading blanks skipped, then the leading digits (none reads as 0).
  std::string_view digits = text.substr(start, close - start);
  std::size_t at = digits.find_first_not_of(' ');
  int value = 0;
  for (int count = 0; at != std::string_view::npos && at < digits.size() && count < kMaxTypeDigits; ++at, ++count) {
    char c = digits[at];
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  type = value;
  return true;
}

std::vector<char> Reply(CXString const& userName) {
  CXString text;
  text.Format(u"talmo%hs%hs%i<type>1</type><user>%s</user>%hs", "\x01", "\x03", 3,
              static_cast<WCHAR const*>(userName), "");
  return text.GetAsMultiByte();
}

}  // namespace walkup
