// The codecs of the code pages: UTF-8 of our own, single-byte pages as tables built from iconv
// once per process, and multi-byte pages (932, 936, 949, 950 ...) through iconv per call.
#include "text/Codec.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "text/Iconv.h"
#include "text/Utf8.h"

namespace tlm::platform::text {
namespace {

constexpr char16_t kNoChar = 0xFFFF;  // a byte the single-byte page does not define

class Utf8Codec final : public Codec {
 public:
  bool Decode(std::string_view bytes, bool strict, std::u16string& out) const override {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size();) {
      std::size_t used;
      bool valid;
      char32_t cp = DecodeUtf8(s + i, bytes.size() - i, &used, &valid);
      if (!valid && strict) return false;
      AppendUtf16(out, cp);
      i += used;
    }
    return true;
  }

  bool Encode(std::u16string_view units, bool strict, std::string_view, std::string& out, bool*) const override {
    for (std::size_t i = 0; i < units.size();) {
      std::size_t used;
      bool valid;
      char32_t cp = DecodeUtf16(units.data() + i, units.size() - i, &used, &valid);
      if (!valid && strict) return false;
      char bytes[4];
      out.append(bytes, static_cast<std::size_t>(EncodeUtf8(cp, bytes)));
      i += used;
    }
    return true;
  }
};

// A page of one byte per character, as a table of 256 entries and its reverse.
class SingleByteCodec final : public Codec {
 public:
  explicit SingleByteCodec(const char16_t (&table)[256]) {
    for (int b = 0; b < 256; ++b) {
      table_[b] = table[b];
      if (table[b] != kNoChar) reverse_.emplace(table[b], static_cast<char>(b));
    }
  }

  bool Decode(std::string_view bytes, bool strict, std::u16string& out) const override {
    for (char c : bytes) {
      char16_t u = table_[static_cast<unsigned char>(c)];
      if (u == kNoChar) {
        if (strict) return false;
        u = u'?';
      }
      out.push_back(u);
    }
    return true;
  }

  bool Encode(std::u16string_view units, bool, std::string_view defaultChar, std::string& out,
              bool* usedDefault) const override {
    char fallback = defaultChar.empty() ? '?' : defaultChar[0];
    for (std::size_t i = 0; i < units.size(); ++i) {
      auto it = reverse_.find(units[i]);
      if (it != reverse_.end()) {
        out.push_back(it->second);
        continue;
      }
      // An astral character (a valid pair) is one character the page lacks.
      if (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
          units[i + 1] <= 0xDFFF)
        ++i;
      out.push_back(fallback);
      *usedDefault = true;
    }
    return true;
  }

 private:
  char16_t table_[256];
  std::unordered_map<char16_t, char> reverse_;
};

// A page of several bytes per character, converted by iconv with the calling thread's descriptors.
class IconvCodec final : public Codec {
 public:
  IconvCodec(std::string name, char16_t defaultUnicode) : name_(std::move(name)), defaultUnicode_(defaultUnicode) {}

  bool Decode(std::string_view bytes, bool strict, std::u16string& out) const override {
    IconvDescriptor* d = ThreadIconv("UTF-16LE", name_);
    if (!d) return false;
    iconv_t cd = d->Fresh();
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char chunk[512];
    while (inLeft > 0) {
      char* o = chunk;
      std::size_t oLeft = sizeof chunk;
      std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
      int error = errno;
      AppendUnits(out, chunk, static_cast<std::size_t>(o - chunk));
      if (r != static_cast<std::size_t>(-1)) break;
      if (error == E2BIG) continue;
      if ((error != EILSEQ && error != EINVAL) || strict) return false;
      out.push_back(defaultUnicode_);
      ++in;
      --inLeft;
      cd = d->Fresh();
    }
    return true;
  }

  bool Encode(std::u16string_view units, bool strict, std::string_view defaultChar, std::string& out,
              bool* usedDefault) const override {
    IconvDescriptor* d = ThreadIconv(name_, "UTF-16LE");
    if (!d) return false;
    std::string fallback(defaultChar.empty() ? std::string_view("?") : defaultChar.substr(0, 2));
    std::string input;
    input.reserve(units.size() * 2);
    for (char16_t u : units) {
      input.push_back(static_cast<char>(u & 0xFF));
      input.push_back(static_cast<char>(u >> 8));
    }
    iconv_t cd = d->Fresh();
    char* in = input.data();
    std::size_t inLeft = input.size();
    char chunk[512];
    for (;;) {
      char* o = chunk;
      std::size_t oLeft = sizeof chunk;
      // With no input left, one more call returns a stateful page to its initial shift state.
      std::size_t r = inLeft ? iconv(cd, &in, &inLeft, &o, &oLeft) : iconv(cd, nullptr, nullptr, &o, &oLeft);
      int error = errno;
      out.append(chunk, static_cast<std::size_t>(o - chunk));
      if (r != static_cast<std::size_t>(-1)) {
        if (inLeft == 0 && o == chunk) break;
        continue;
      }
      if (error == E2BIG) continue;
      if (error != EILSEQ && error != EINVAL) return false;
      if (strict && IsInvalidUtf16(in, inLeft)) return false;
      out += fallback;
      *usedDefault = true;
      std::size_t skip = IsPair(in, inLeft) ? 4 : 2;
      in += skip;
      inLeft -= skip;
    }
    return true;
  }

 private:
  static void AppendUnits(std::u16string& out, const char* bytes, std::size_t n) {
    for (std::size_t i = 0; i + 1 < n; i += 2)
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  static char16_t UnitAt(const char* p) {
    return static_cast<char16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
  }
  static bool IsPair(const char* p, std::size_t left) {
    if (left < 4) return false;
    char16_t a = UnitAt(p), b = UnitAt(p + 2);
    return a >= 0xD800 && a <= 0xDBFF && b >= 0xDC00 && b <= 0xDFFF;
  }
  static bool IsInvalidUtf16(const char* p, std::size_t left) {
    char16_t a = UnitAt(p);
    return a >= 0xD800 && a <= 0xDFFF && !IsPair(p, left);
  }

  std::string name_;
  char16_t defaultUnicode_;
};

// The iconv name of a code page.
std::string IconvName(UINT codePage) {
  static const std::map<UINT, const char*> kNames = {
      {20127, "ASCII"},        {20866, "KOI8-R"},      {21866, "KOI8-U"},      {10000, "MACINTOSH"},
      {20932, "EUC-JP"},       {51932, "EUC-JP"},      {51949, "EUC-KR"},      {54936, "GB18030"},
      {50220, "ISO-2022-JP"},  {1361, "JOHAB"},        {65000, "UTF-7"},       {28591, "ISO-8859-1"},
      {28592, "ISO-8859-2"},   {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},
      {28596, "ISO-8859-6"},   {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"},
      {28603, "ISO-8859-13"},  {28605, "ISO-8859-15"}};
  auto it = kNames.find(codePage);
  if (it != kNames.end()) return it->second;
  char name[16];
  std::snprintf(name, sizeof name, "CP%u", codePage);
  return name;
}

// The Windows tables of the 125x pages give the C1 control to each byte 0x80-0x9F they leave free.
bool FillsC1Holes(UINT codePage) { return codePage >= 1250 && codePage <= 1258; }

// Builds the single-byte codec of a page, or null when iconv does not know it or a byte starts
// a longer sequence (the page is multi-byte).
std::unique_ptr<Codec> BuildSingleByte(UINT codePage, const std::string& name, bool* multiByte) {
  *multiByte = false;
  IconvDescriptor descriptor("UTF-16LE", name);
  if (!descriptor.Valid()) return nullptr;
  char16_t table[256];
  for (int b = 0; b < 256; ++b) {
    char byte = static_cast<char>(b);
    char* in = &byte;
    std::size_t inLeft = 1;
    char units[8];
    char* o = units;
    std::size_t oLeft = sizeof units;
    iconv_t cd = descriptor.Fresh();
    std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    // A page that composes letters with following marks (1255, 1258) holds a letter back until
    // it sees the next byte: the flush gives it.
    if (r != static_cast<std::size_t>(-1)) r = iconv(cd, nullptr, nullptr, &o, &oLeft);
    if (r == static_cast<std::size_t>(-1) && errno == EINVAL) {
      *multiByte = true;
      return nullptr;
    }
    if (r == static_cast<std::size_t>(-1) || o - units != 2) {
      table[b] = (FillsC1Holes(codePage) && b >= 0x80 && b <= 0x9F) ? static_cast<char16_t>(b) : kNoChar;
      continue;
    }
    table[b] = static_cast<char16_t>(static_cast<unsigned char>(units[0]) | (static_cast<unsigned char>(units[1]) << 8));
  }
  return std::make_unique<SingleByteCodec>(table);
}

std::unique_ptr<Codec> BuildCodec(UINT codePage) {
  if (codePage == 65001) return std::make_unique<Utf8Codec>();
  std::string name = IconvName(codePage);
  // Stateful pages go to iconv whole; others are tried as single-byte pages first.
  bool multiByte = codePage == 50220 || codePage == 65000;
  if (!multiByte) {
    if (auto codec = BuildSingleByte(codePage, name, &multiByte)) return codec;
    if (!multiByte) return nullptr;
  }
  // The Japanese page's Unicode default is the katakana middle dot.
  return std::make_unique<IconvCodec>(name, codePage == 932 ? u'\u30FB' : u'?');
}

}  // namespace

const Codec* CodecFor(UINT codePage) {
  // Codecs are built once per process and kept for its whole life (never destroyed, so a
  // conversion late in the exit still finds them); a page iconv lacks is remembered as null.
  struct Codecs {
    std::mutex lock;
    std::map<UINT, std::unique_ptr<Codec>> byPage;
  };
  static auto* codecs = new Codecs;
  std::lock_guard<std::mutex> guard(codecs->lock);
  auto it = codecs->byPage.find(codePage);
  if (it == codecs->byPage.end()) it = codecs->byPage.emplace(codePage, BuildCodec(codePage)).first;
  return it->second.get();
}

}  // namespace tlm::platform::text
