// AmpCommandExpander: the table of the 250 ampersand-named commands, its lookup by token, and the
// expansion of command texts into print-stream bytes.
#include "AmpCommandExpander.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "tlmwin/text.h"

namespace {

using AMPCMD = ProductData::AMPCMD;

// Output forms of a command.
constexpr std::int32_t kFormNumber = 0;
constexpr std::int32_t kFormByte = 1;
constexpr std::int32_t kFormWord = 2;
constexpr std::int32_t kFormDoubleWord = 3;
constexpr std::int32_t kFormOrigin = 4;
constexpr std::int32_t kFormPhysicalArea = 5;

constexpr AMPCMD kCommands[] = {
    // Characters of the Latin-1 entity set, each its ISO 8859-1 code; "&amp;" may carry a number.
    {u"&AElig;", 0xC6, false, 1},
    {u"&Aacute;", 0xC1, false, 1},
    {u"&Acirc;", 0xC2, false, 1},
    {u"&Agrave;", 0xC0, false, 1},
    {u"&Aring;", 0xC5, false, 1},
    {u"&Atilde;", 0xC3, false, 1},
    {u"&Auml;", 0xC4, false, 1},
    {u"&Ccedil;", 0xC7, false, 1},
    {u"&ETH;", 0xD0, false, 1},
    {u"&Eacute;", 0xC9, false, 1},
    {u"&Ecirc;", 0xCA, false, 1},
    {u"&Egrave;", 0xC8, false, 1},
    {u"&Euml;", 0xCB, false, 1},
    {u"&Iacute;", 0xCD, false, 1},
    {u"&Icirc;", 0xCE, false, 1},
    {u"&Igrave;", 0xCC, false, 1},
    {u"&Iuml;", 0xCF, false, 1},
    {u"&Ntilde;", 0xD1, false, 1},
    {u"&Oacute;", 0xD3, false, 1},
    {u"&Ocirc;", 0xD4, false, 1},
    {u"&Ograve;", 0xD2, false, 1},
    {u"&Oslash;", 0xD8, false, 1},
    {u"&Otilde;", 0xD5, false, 1},
    {u"&Ouml;", 0xD6, false, 1},
    {u"&THORN;", 0xDE, false, 1},
    {u"&Uacute;", 0xDA, false, 1},
    {u"&Ucirc;", 0xDB, false, 1},
    {u"&Ugrave;", 0xD9, false, 1},
    {u"&Uuml;", 0xDC, false, 1},
    {u"&Yacute;", 0xDD, false, 1},
    {u"&aacute;", 0xE1, false, 1},
    {u"&acirc;", 0xE2, false, 1},
    {u"&aelig;", 0xE6, false, 1},
    {u"&agrave;", 0xE0, false, 1},
    {u"&amp;", 0x26, true, 1},
    {u"&aring;", 0xE5, false, 1},
    {u"&atilde;", 0xE3, false, 1},
    {u"&auml;", 0xE4, false, 1},
    {u"&brvbar;", 0xA6, false, 1},
    {u"&cent;", 0xA2, false, 1},
    {u"&deg;", 0xB0, false, 1},
    {u"&eacute;", 0xE9, false, 1},
    {u"&ecirc;", 0xEA, false, 1},
    {u"&egrave;", 0xE8, false, 1},
    {u"&eth;", 0xF0, false, 1},
    {u"&euml;", 0xEB, false, 1},
    {u"&frac12;", 0xBD, false, 1},
    {u"&frac14;", 0xBC, false, 1},
    {u"&frac34;", 0xBE, false, 1},
    {u"&gt;", 0x3E, false, 1},
    {u"&iacute;", 0xED, false, 1},
    {u"&icirc;", 0xEE, false, 1},
    {u"&igrave;", 0xEC, false, 1},
    {u"&iquest;", 0xBF, false, 1},
    {u"&iuml;", 0xEF, false, 1},
    {u"&laquo;", 0xAB, false, 1},
    {u"&lt;", 0x3C, false, 1},
    {u"&micro;", 0xB5, false, 1},
    {u"&middot;", 0xB7, false, 1},
    {u"&ntilde;", 0xF1, false, 1},
    {u"&oacute;", 0xF3, false, 1},
    {u"&ocirc;", 0xF4, false, 1},
    {u"&ograve;", 0xF2, false, 1},
    {u"&oslash;", 0xF8, false, 1},
    {u"&otilde;", 0xF5, false, 1},
    {u"&ouml;", 0xF6, false, 1},
    {u"&para;", 0xB6, false, 1},
    {u"&plusmn;", 0xB1, false, 1},
    {u"&pound;", 0xA3, false, 1},
    {u"&quot;", 0x22, false, 1},
    {u"&raquo;", 0xBB, false, 1},
    {u"&reg;", 0xAE, false, 1},
    {u"&sect;", 0xA7, false, 1},
    {u"&sup1;", 0xB9, false, 1},
    {u"&sup2;", 0xB2, false, 1},
    {u"&sup3;", 0xB3, false, 1},
    {u"&szlig;", 0xDF, false, 1},
    {u"&thorn;", 0xFE, false, 1},
    {u"&uacute;", 0xFA, false, 1},
    {u"&ucirc;", 0xFB, false, 1},
    {u"&ugrave;", 0xF9, false, 1},
    {u"&uuml;", 0xFC, false, 1},
    {u"&yacute;", 0xFD, false, 1},
    {u"&yen;", 0xA5, false, 1},
    {u"&yuml;", 0xFF, false, 1},
    // Characters outside that rule ("&nbsp;" is a plain space) and control characters.
    {u"&nbsp;", 0x20, false, 1},
    {u"&ccdil;", 0xE7, false, 1},
    {u"&nul;", 0x00, false, 1},
    {u"&lf;", 0x0A, false, 1},
    {u"&cr;", 0x0D, false, 1},
    {u"&esc;", 0x1B, false, 1},
    // PCL XL data-type tags and the attribute prefix.
    {u"&ubyte;", 0xC0, false, 1},
    {u"&uint16;", 0xC1, false, 1},
    {u"&uint16_xy;", 0xD1, false, 1},
    {u"&sint16_xy;", 0xD3, false, 1},
    {u"&attr_ubyte;", 0xF8, false, 1},
    // PCL XL operators.
    {u"&BeginPage;", 0x43, false, 1},
    {u"&SetColorTreatment;", 0x58, false, 1},
    {u"&SetHalftonMethod;", 0x6D, false, 1},
    {u"&SetPageOrigin;", 0x75, false, 1},
    {u"&SetNeutralAxis;", 0x7E, false, 1},
    {u"&SetColorTrapping;", 0x92, false, 1},
    {u"&SetAdaptiveHalftoning;", 0x94, false, 1},
    // PCL XL attribute identifiers.
    {u"&eAllObjectTypes;", 0x1D, false, 1},
    {u"&eTextObjects;", 0x1E, false, 1},
    {u"&eVectorObjects;", 0x1F, false, 1},
    {u"&eRasterObjects;", 0x20, false, 1},
    {u"&MediaSize;", 0x25, false, 1},
    {u"&MediaSource;", 0x26, false, 1},
    {u"&MediaType;", 0x27, false, 1},
    {u"&PageOrigin;", 0x2A, false, 1},
    {u"&CustomMediaSize;", 0x2F, false, 1},
    {u"&CustomMediaSizeUnits;", 0x30, false, 1},
    {u"&SimplexPageMode;", 0x34, false, 1},
    {u"&DuplexPageMode;", 0x35, false, 1},
    {u"&eColorTreatment;", 0x78, false, 1},
    // PCL XL enumeration values.
    {u"&eDisable;", 0x00, false, 1},
    {u"&eEnable;", 0x01, false, 1},
    {u"&eFrontMediaSide;", 0x00, false, 1},
    {u"&eBackMediaSide;", 0x01, false, 1},
    {u"&eSimplexFrontSide;", 0x00, false, 1},
    {u"&eDuplexHorizontalBinding;", 0x00, false, 1},
    {u"&eDuplexVerticalBinding;", 0x01, false, 1},
    {u"&eTenthsOfAMillimeter;", 0x02, false, 1},
    {u"&eNoTreatment;", 0x00, false, 1},
    {u"&eScreenMatch;", 0x01, false, 1},
    {u"&eVivid;", 0x02, false, 1},
    {u"&eHighLPI;", 0x00, false, 1},
    {u"&eMediumLPI;", 0x01, false, 1},
    {u"&eLowLPI;", 0x02, false, 1},
    {u"&eTonerBlack;", 0x00, false, 1},
    {u"&eProcessBlack;", 0x01, false, 1},
    {u"&eNormal;", 0x02, false, 1},
    {u"&eLight;", 0x03, false, 1},
    // Media sizes and envelopes, general names.
    {u"&eLetterPaper;", 0x00, false, 1},
    {u"&eLegalPaper;", 0x01, false, 1},
    {u"&eA4Paper;", 0x02, false, 1},
    {u"&eExecPaper;", 0x03, false, 1},
    {u"&eLedgerPaper;", 0x04, false, 1},
    {u"&eA3Paper;", 0x05, false, 1},
    {u"&eCOM10Envelope;", 0x06, false, 1},
    {u"&eMonarchEnvelope;", 0x07, false, 1},
    {u"&eC5Envelope;", 0x08, false, 1},
    {u"&eDLEnvelope;", 0x09, false, 1},
    {u"&eJB4Paper;", 0x0A, false, 1},
    {u"&eJB5Paper;", 0x0B, false, 1},
    {u"&eB5Envelope;", 0x0C, false, 1},
    {u"&eJDoublePostcard;", 0x0D, false, 1},
    {u"&eJPostcard;", 0x0E, false, 1},
    {u"&eA5Paper;", 0x10, false, 1},
    {u"&eA6Paper;", 0x11, false, 1},
    {u"&eEuroLegal;", 0x11, false, 1},
    {u"&eJB6Paper;", 0x12, false, 1},
    {u"&eStatementPaper;", 0x13, false, 1},
    {u"&eIB5Paper;", 0x14, false, 1},
    {u"&eIndexCard;", 0x20, false, 1},
    {u"&eC6Envelope;", 0x25, false, 1},
    {u"&eC4Envelope;", 0x26, false, 1},
    {u"&eLargeUSPostcard;", 0x30, false, 1},
    {u"&eSmallUSPostcard;", 0x31, false, 1},
    {u"&eB6JisPaper;", 0x32, false, 1},
    // Media sizes and sources of the maker's devices.
    {u"&eTlm12x18;", 0xCB, false, 1},
    {u"&eTlm12x19;", 0xD6, false, 1},
    {u"&eTlm13x19;", 0xDA, false, 1},
    {u"&eTlm215x315;", 0xCE, false, 1},
    {u"&eTlm215x330;", 0xD4, false, 1},
    {u"&eTlm220x330;", 0xC7, false, 1},
    {u"&eTlm55x7;", 0xDC, false, 1},
    {u"&eTlm5x7;", 0xCC, false, 1},
    {u"&eTlm725x1050;", 0x03, false, 1},
    {u"&eTlm85x134;", 0x99, false, 1},
    {u"&eTlm8K267x388;", 0xCD, false, 1},
    {u"&eTlm8x10;", 0xD0, false, 1},
    {u"&eTlm9x11;", 0xC9, false, 1},
    {u"&eTlmA3;", 0x05, false, 1},
    {u"&eTlmA4Cover;", 0xC8, false, 1},
    {u"&eTlmA4LEF;", 0x02, false, 1},
    {u"&eTlmA4Tab;", 0x7B, false, 1},
    {u"&eTlmA5;", 0x0F, false, 1},
    {u"&eTlmA6;", 0x11, false, 1},
    {u"&eTlmA6Paper;", 0x12, false, 1},
    {u"&eTlmB6;", 0xDB, false, 1},
    {u"&eTlmEnvelope10;", 0x06, false, 1},
    {u"&eTlmEnvelope5_5;", 0xD0, false, 1},
    {u"&eTlmEnvelope6_75;", 0x53, false, 1},
    {u"&eTlmEnvelope9;", 0xDD, false, 1},
    {u"&eTlmEnvelopeC4;", 0xD9, false, 1},
    {u"&eTlmEnvelopeC5;", 0x08, false, 1},
    {u"&eTlmEnvelopeC6;", 0xCA, false, 1},
    {u"&eTlmEnvelopeChoukei3Gou;", 0x57, false, 1},
    {u"&eTlmEnvelopeChoukei4Gou;", 0x56, false, 1},
    {u"&eTlmEnvelopeDL;", 0x09, false, 1},
    {u"&eTlmEnvelopeMonarch;", 0x07, false, 1},
    {u"&eTlmISO_B4;", 0xD7, false, 1},
    {u"&eTlmISO_B5;", 0x64, false, 1},
    {u"&eTlmIndexCard3X5;", 0x9C, false, 1},
    {u"&eTlmJB6Paper;", 0x12, false, 1},
    {u"&eTlmJISB4;", 0x0A, false, 1},
    {u"&eTlmJISB5;", 0x0B, false, 1},
    {u"&eTlmJISB6;", 0x12, false, 1},
    {u"&eTlmPostcard100x148;", 0x47, false, 1},
    {u"&eTlmPostcard148x200;", 0x0E, false, 1},
    {u"&eTlmPostcard45x60;", 0x0D, false, 1},
    {u"&eTlmPostcard4x6;", 0xD8, false, 1},
    {u"&eTlmSRA3;", 0xC5, false, 1},
    {u"&eTlmStatement55x85;", 0x29, false, 1},
    {u"&eTlmTabloid11x17;", 0x04, false, 1},
    {u"&eTlmUSLegal;", 0x01, false, 1},
    {u"&eTlmUSLetter;", 0x00, false, 1},
    // Media sizes and sources of the affiliate's devices.
    {u"&eVS11x15;", 0xD0, false, 1},
    {u"&eVS12x18;", 0xCA, false, 1},
    {u"&eVS16K194x267;", 0x14, false, 1},
    {u"&eVS215x315;", 0xCF, false, 1},
    {u"&eVS5x7;", 0xD8, false, 1},
    {u"&eVS8K267x388;", 0x13, false, 1},
    {u"&eVS8x10;", 0xCE, false, 1},
    {u"&eVS9x11;", 0xD6, false, 1},
    {u"&eVSA4Over;", 0xD5, false, 1},
    {u"&eVSBypass;", 0x15, false, 1},
    {u"&eVSEnvelopeC4;", 0xDC, false, 1},
    {u"&eVSEnvelopeChoukei3Gou;", 0xD9, false, 1},
    {u"&eVSFolio215x330;", 0xCD, false, 1},
    {u"&eVSLowerCassette;", 0x12, false, 1},
    {u"&eVSPostcard100x148;", 0x0E, false, 1},
    {u"&eVSPostcard148x200;", 0x0F, false, 1},
    {u"&eVSPostcard4x6;", 0xD7, false, 1},
    {u"&eVSPostcard6x9;", 0xE1, false, 1},
    {u"&eVSSRA3;", 0xC9, false, 1},
    {u"&eVSStatement55x85;", 0xCC, false, 1},
    {u"&eVSThirdCassette;", 0x13, false, 1},
    {u"&eVSUpperCassette;", 0x11, false, 1},
    // Media sizes of the Sorvik family.
    {u"&eSorv12x18;", 0x94, false, 1},
    {u"&eSorv215x315;", 0x6F, false, 1},
    {u"&eSorv5x7;", 0x8E, false, 1},
    {u"&eSorv8x10;", 0x90, false, 1},
    {u"&eSorv8x10_5;", 0x9E, false, 1},
    {u"&eSorv9x11;", 0x92, false, 1},
    {u"&eSorvA4Over;", 0x71, false, 1},
    {u"&eSorvB4;", 0x74, false, 1},
    {u"&eSorvB5;", 0x0C, false, 1},
    {u"&eSorvB6;", 0x6E, false, 1},
    {u"&eSorvEnvelope6x9;", 0xB5, false, 1},
    {u"&eSorvEnvelope9x12;", 0xB4, false, 1},
    {u"&eSorvEnvelopeC4;", 0xAB, false, 1},
    {u"&eSorvEnvelopeC6;", 0xAA, false, 1},
    {u"&eSorvPostcard4x6;", 0x91, false, 1},
    {u"&eSorvSRA3;", 0x70, false, 1},
    {u"&eSorvStatement55x85;", 0x8F, false, 1},
    // The caller's numbers: origin and physical area, two 16-bit numbers each.
    {u"&OriginXY;", 0x00, false, 4},
    {u"&PhysicalAreaXY;", 0x00, false, 5},
};

constexpr std::size_t kCommandCount = std::size(kCommands);
static_assert(kCommandCount == 250, "the table holds 250 commands");

// Ordinal comparison of a token with a zero-terminated name.
constexpr int CompareToken(WCHAR const* token, int length, WCHAR const* name) {
  for (int i = 0; i < length; ++i) {
    if (name[i] == 0) return 1;
    if (token[i] != name[i]) return token[i] < name[i] ? -1 : 1;
  }
  return name[length] == 0 ? 0 : -1;
}

constexpr int NameLength(WCHAR const* name) {
  int length = 0;
  while (name[length] != 0) ++length;
  return length;
}

constexpr bool NameLess(WCHAR const* a, WCHAR const* b) { return CompareToken(a, NameLength(a), b) < 0; }

// The table's positions in the order of their names, for a binary search; made at compile time.
constexpr std::array<std::uint8_t, kCommandCount> kByName = [] {
  std::array<std::uint8_t, kCommandCount> order{};
  for (std::size_t i = 0; i < kCommandCount; ++i) order[i] = static_cast<std::uint8_t>(i);
  std::sort(order.begin(), order.end(),
            [](std::uint8_t a, std::uint8_t b) { return NameLess(kCommands[a].name, kCommands[b].name); });
  return order;
}();

constexpr bool NamesAreUnique() {
  for (std::size_t i = 1; i < kCommandCount; ++i)
    if (!NameLess(kCommands[kByName[i - 1]].name, kCommands[kByName[i]].name)) return false;
  return true;
}
static_assert(NamesAreUnique(), "every command has a name of its own");

void AppendLittleEndian(ByteBuffer& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A number as many bytes as it needs, at least one, least significant first.
void AppendNumber(ByteBuffer& out, std::uint32_t value) {
  do {
    out.push_back(static_cast<unsigned char>(value));
    value >>= 8;
  } while (value != 0);
}

bool IsDigit(WCHAR ch) { return ch >= u'0' && ch <= u'9'; }

}  // namespace

std::size_t AmpCommandExpander::GetCommandCount() { return kCommandCount; }

AMPCMD const* AmpCommandExpander::GetCommandAt(std::size_t index) {
  return index < kCommandCount ? &kCommands[index] : nullptr;
}

AMPCMD const* AmpCommandExpander::FindCommand(WCHAR const* token, int length) {
  constexpr int kLongestName = static_cast<int>(std::size(AMPCMD{}.name)) - 1;
  if (token == nullptr || length < 3 || length > kLongestName) return nullptr;
  std::size_t low = 0, high = kCommandCount;
  while (low < high) {
    std::size_t middle = low + (high - low) / 2;
    AMPCMD const& command = kCommands[kByName[middle]];
    int order = CompareToken(token, length, command.name);
    if (order == 0) return &command;
    if (order < 0)
      high = middle;
    else
      low = middle + 1;
  }
  return nullptr;
}

void AmpCommandExpander::Expand(CXString const& text, ByteBuffer& out, std::uint32_t const* numbers) {
  int const length = text.GetLength();
  if (length == 0) return;
  WCHAR const* units = text;
  int ampersand = text.Find(u'&');
  if (ampersand < 0) {
    AppendPlainText(out, text);
    return;
  }
  AppendPlainText(out, text.Left(ampersand));
  int semicolon = text.Find(u';', ampersand + 1);
  while (semicolon >= 0) {
    AMPCMD const* command = FindCommand(units + ampersand, semicolon - ampersand + 1);
    int next = semicolon + 1;
    if (command && command->numericArgument && next < length && units[next] == u'#') {
      // The digits after the number sign (possibly none); only the low 32 bits count.
      std::uint32_t number = 0;
      for (++next; next < length && IsDigit(units[next]); ++next) number = number * 10 + (units[next] - u'0');
      AppendNumber(out, number);
    } else {
      AppendCommandValue(out, command, numbers);
    }
    ampersand = text.Find(u'&', next);
    if (ampersand < 0) {
      AppendPlainText(out, text.Mid(next));
      return;
    }
    AppendPlainText(out, text.Mid(next, ampersand - next));
    semicolon = text.Find(u';', ampersand + 1);
  }
  // An ampersand that no semicolon follows starts no token: the rest is plain text.
  AppendPlainText(out, text.Mid(ampersand));
}

void AmpCommandExpander::AppendPlainText(ByteBuffer& out, CXString const& text) {
  int const length = text.GetLength();
  if (length == 0) return;
  WCHAR const* units = text;
  // Command texts are mostly ASCII, which every ANSI code page keeps as it is: those need no
  // conversion call (and no look-up of the code page) per piece of text.
  if (std::all_of(units, units + length, [](WCHAR unit) { return unit < 0x80; })) {
    std::size_t const start = out.size();
    out.resize(start + static_cast<std::size_t>(length));
    unsigned char* bytes = out.data() + start;
    for (int i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>(units[i]);
    return;
  }
  // No code page needs more than four bytes for one UTF-16 unit, so one call converts the text.
  constexpr int kMaxBytesPerUnit = 4;
  if (length > std::numeric_limits<int>::max() / kMaxBytesPerUnit) return;
  int const capacity = length * kMaxBytesPerUnit;
  std::vector<char> bytes(static_cast<std::size_t>(capacity));
  int const written = ::WideCharToMultiByte(CP_ACP, 0, units, length, bytes.data(), capacity, nullptr, nullptr);
  if (written > 0) out.insert(out.end(), bytes.begin(), bytes.begin() + written);
}

void AmpCommandExpander::AppendCommandValue(ByteBuffer& out, AMPCMD const* command, std::uint32_t const* numbers) {
  if (command == nullptr) return;
  switch (command->outputForm) {
    case kFormNumber:
      if (numbers) AppendNumber(out, numbers[0]);
      break;
    case kFormByte:
      AppendLittleEndian(out, command->value, 1);
      break;
    case kFormWord:
      AppendLittleEndian(out, command->value, 2);
      break;
    case kFormDoubleWord:
      AppendLittleEndian(out, command->value, 4);
      break;
    case kFormOrigin:
    case kFormPhysicalArea:
      // A caller that gives no numbers gets nothing for these tokens rather than a read through null.
      if (numbers) {
        std::uint32_t const* pair = command->outputForm == kFormOrigin ? numbers : numbers + 2;
        AppendLittleEndian(out, pair[0], 2);
        AppendLittleEndian(out, pair[1], 2);
      }
      break;
    default:
      break;
  }
}
