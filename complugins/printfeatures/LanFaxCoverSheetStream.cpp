// LanFaxVerticalFeature's cover-sheet stream: the page body cut out of the cover-sheet job's
// file (PostScript, PCL or PCL XL) and wrapped with the fax watermark's macro pieces.
#include <cstring>
#include <string>
#include <string_view>

#include "ByteBuffer.h"
#include "LanFaxVerticalFeature.h"
#include "WatermarkMacro.h"
#include "tlmwin/files.h"

namespace {

using namespace std::string_view_literals;

constexpr std::uint64_t kPostScript = 0x200, kPcl = 0x80, kPclXl = 0x40;
constexpr LONG kBackground = 7170;    // tlmd-watermark-drawmode background
constexpr LONG kTextWatermark = 7202;  // wm-type-text

// Where the PostScript page body starts and ends.
constexpr std::string_view kPostScriptStart = "%%BeginProlog"sv;
constexpr std::string_view kPostScriptEnd = "%%EnDTlMLaNfAx\r"sv;
constexpr std::string_view kShowPage = "showpage\r"sv;
// The PCL body starts after the PJL switch into PCL and ends before the last form feed, or
// before the job's closing UEL when the page has no form feed.
constexpr std::string_view kPclStarts[] = {"@PJL ENTER LANGUAGE=PCL\n"sv, "@PJL ENTER LANGUAGE=PCL\r"sv};
constexpr std::string_view kFormFeed = "\f"sv;
constexpr std::string_view kPclEnds[] = {"\x1b%-12345X@PJL EOJ\n\x1b%-12345X"sv, "\x1b%-12345X@PJL EOJ\r\x1b%-12345X"sv};
// PCL XL: BeginSession, SourceType ubyte, DataOrg ubyte, OpenDataSource starts the body;
// CloseDataSource, EndSession and the UEL end it. A 0 byte stands for any attribute value.
constexpr std::string_view kPclXlStart = "\x41\xC0\x00\xF8\x88\xC0\x00\xF8\x82\x48"sv;
constexpr std::string_view kPclXlEnd = "\x49\x42\x00\x25\x2D\x31\x32\x33\x34\x35"sv;

// Whether the pattern matches the data at `at` (which leaves room for the whole pattern).
bool MatchesAt(std::string_view data, std::string_view pattern, std::size_t at) {
  for (std::size_t j = 0; j < pattern.size(); ++j)
    if (pattern[j] != '\0' && data[at + j] != pattern[j]) return false;
  return true;
}

// The whole file, or false when it cannot be opened or read or is empty.
bool ReadWholeFile(CXString const& path, std::string* out) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= 0x7FFFFFFF;
  if (ok) {
    out->resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (ok && done < out->size()) {
      DWORD read = 0;
      ok = ReadFile(file, out->data() + done, static_cast<DWORD>(out->size() - done), &read, nullptr) && read > 0;
      done += read;
    }
  }
  CloseHandle(file);
  return ok;
}

// The first of the patterns found forwards from 0, or -1; `length` gets its length.
std::ptrdiff_t FirstOf(std::string_view data, std::string_view const* patterns, std::size_t count, std::size_t* length) {
  for (std::size_t i = 0; i < count; ++i) {
    std::ptrdiff_t const at = LanFaxVerticalFeature::FindPattern(data, patterns[i], 0, false);
    if (at >= 0) {
      *length = patterns[i].size();
      return at;
    }
  }
  return -1;
}

// The last match of the first of the patterns found backwards from the data's end, or -1.
std::ptrdiff_t LastOf(std::string_view data, std::string_view const* patterns, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    std::ptrdiff_t const at = LanFaxVerticalFeature::FindPattern(data, patterns[i], data.size() - 1, true);
    if (at >= 0) return at;
  }
  return -1;
}

// The page body of the cover-sheet job's file for the PDL, or false when it cannot be found.
bool CutBody(std::string_view data, std::uint64_t pdl, std::string_view* body) {
  std::ptrdiff_t start = -1, end = -1;
  std::size_t length = 0;
  if (pdl & kPostScript) {
    start = FirstOf(data, &kPostScriptStart, 1, &length);
    if (start >= 0) start += static_cast<std::ptrdiff_t>(length);
    end = LastOf(data, &kPostScriptEnd, 1);
  } else if (pdl & kPcl) {
    start = FirstOf(data, kPclStarts, std::size(kPclStarts), &length);
    if (start >= 0) start += static_cast<std::ptrdiff_t>(length);
    end = LastOf(data, &kFormFeed, 1);
    if (end < start) end = LastOf(data, kPclEnds, std::size(kPclEnds));
  } else if (pdl & kPclXl) {
    start = FirstOf(data, &kPclXlStart, 1, &length);
    end = LastOf(data, &kPclXlEnd, 1);
  }
  if (start < 0 || end < start) return false;
  *body = data.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  return true;
}

// Appends the pieces' bytes to the stream.
template <class... Pieces>
void Append(ByteBuffer* stream, Pieces const&... pieces) {
  (stream->insert(stream->end(), std::string_view(pieces).begin(), std::string_view(pieces).end()), ...);
}

}  // namespace

std::ptrdiff_t LanFaxVerticalFeature::FindPattern(std::string_view data, std::string_view pattern, std::size_t start,
                                                  bool backwards) {
  if (pattern.empty() || pattern.size() > data.size() || start >= data.size()) return -1;
  std::size_t const last = data.size() - pattern.size();  // the last index where a match fits
  // Exact bytes of the pattern are looked for with memmem (forwards) or memrchr (backwards,
  // where the end markers lie near the data's end); the rest is compared at each place found.
  std::size_t anchor = 0;
  while (anchor < pattern.size() && pattern[anchor] == '\0') ++anchor;
  auto const* bytes = reinterpret_cast<unsigned char const*>(data.data());
  if (!backwards) {
    if (start > last) return -1;
    if (anchor == pattern.size()) return static_cast<std::ptrdiff_t>(start);
    // Forwards, the longest run of exact bytes is looked for with memmem.
    std::size_t runStart = anchor, runLength = 0;
    for (std::size_t i = anchor; i < pattern.size();) {
      std::size_t j = i;
      while (j < pattern.size() && pattern[j] != '\0') ++j;
      if (j - i > runLength) {
        runStart = i;
        runLength = j - i;
      }
      i = j + 1;
    }
    for (std::size_t at = start; at <= last;) {
      auto const* found = static_cast<unsigned char const*>(
          memmem(bytes + at + runStart, last - at + runLength, pattern.data() + runStart, runLength));
      if (!found) return -1;
      at = static_cast<std::size_t>(found - bytes) - runStart;
      if (MatchesAt(data, pattern, at)) return static_cast<std::ptrdiff_t>(at);
      ++at;
    }
    return -1;
  }
  // Backwards: the match must end at or before `start`.
  if (start + 1 < pattern.size()) return -1;
  std::size_t high = std::min(last, start + 1 - pattern.size());  // the highest index a match may start at
  if (anchor == pattern.size()) return static_cast<std::ptrdiff_t>(high);
  int const wanted = static_cast<unsigned char>(pattern[anchor]);
  for (;;) {
    auto const* found = static_cast<unsigned char const*>(memrchr(bytes + anchor, wanted, high + 1));
    if (!found) return -1;
    std::size_t const at = static_cast<std::size_t>(found - bytes) - anchor;
    if (MatchesAt(data, pattern, at)) return static_cast<std::ptrdiff_t>(at);
    if (at == 0) return -1;
    high = at - 1;
  }
}

HRESULT LanFaxVerticalFeature::AssembleCoverSheetStream(PDLMACRO const* macro, CXString const& temporaryFile,
                                                        LONG drawMode, LONG watermarkType) {
  m_coverSheetStream.clear();
  std::string data;
  if (!ReadWholeFile(temporaryFile, &data)) return E_FAIL;
  std::uint64_t const pdl = m_pdlType;
  std::string_view body;
  if (!CutBody(data, pdl, &body)) return E_FAIL;
  // Piece A invokes the watermark, piece B defines it and piece C removes it.
  WatermarkMacroParts const parts = WatermarkMacroPartsOf(macro);
  ByteBuffer stream;
  stream.reserve(body.size() + parts.invocation.size() + parts.removal.size() + parts.definition.size() +
                 kShowPage.size());
  if (drawMode == kBackground) {
    // Behind the page: a text watermark is defined and drawn first; a bitmap one is already in
    // the body, drawn there through the device context.
    if (watermarkType == kTextWatermark) Append(&stream, parts.definition, parts.removal);
    Append(&stream, body);
  } else {
    Append(&stream, body, parts.definition, parts.invocation, parts.removal);
  }
  if (pdl & kPostScript) Append(&stream, kShowPage);
  m_coverSheetStream = std::move(stream);
  return S_OK;
}
