// The private DEVMODE part: where it is found, its byte image (checked against python3's zlib), the
// property bag read back, damage, the locale paper and the four private-DEVMODE requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Crc32.h"
#include "OutsideTool.h"
#include "TempRoot.h"
#include "XDevmode.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"

namespace {

using tlm::platform::HostProfile;
using Bytes = std::vector<unsigned char>;

constexpr DWORD kPart = XDevmode::kOemDevmodeSize;
/// The base driver's own part in front of ours; the offset of ours is kept at its byte 114.
constexpr WORD kBaseDriverPart = 120;

/// A whole DEVMODE: public part, a base-driver part that points at ours, then ours (empty).
struct TestDevmode {
  std::vector<unsigned char> bytes;
  explicit TestDevmode(WORD offsetField = 114, WORD baseSize = kBaseDriverPart)
      : bytes(sizeof(DEVMODEW) + baseSize + kPart, 0) {
    DEVMODEW* dm = Get();
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = static_cast<WORD>(baseSize + kPart);
    std::memcpy(bytes.data() + sizeof(DEVMODEW) + offsetField, &baseSize, 2);
    XDevmode::ClearOemDevmode(Part());
  }
  DEVMODEW* Get() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
  unsigned char* Part() { return bytes.data() + sizeof(DEVMODEW) + kBaseDriverPart; }
};

void Put32(Bytes& b, std::size_t at, DWORD v) { std::memcpy(b.data() + at, &v, 4); }
void Put16(Bytes& b, std::size_t at, WORD v) { std::memcpy(b.data() + at, &v, 2); }

/// The expected image: the header of the format, then the properties as given (id, bytes).
Bytes Golden(std::vector<std::pair<WORD, Bytes>> const& properties, DWORD crc) {
  Bytes b(kPart, 0);
  Put32(b, 0, 5956);
  Put32(b, 4, 0x544C4E31);
  Put32(b, 8, 1);
  Put32(b, 12, 5900);
  Put32(b, 56, crc);
  Put16(b, 60, static_cast<WORD>(properties.size()));
  std::size_t at = 62;
  for (auto const& [id, value] : properties) {
    Put16(b, at, id);
    Put16(b, at + 2, static_cast<WORD>(value.size()));
    if (!value.empty()) std::memcpy(b.data() + at + 4, value.data(), value.size());
    at += 4 + value.size();
  }
  return b;
}

/// python3's zlib.crc32 over bytes 60 to 5955 of a part.
DWORD PythonCrc(unsigned char const* part) {
  std::string input(reinterpret_cast<char const*>(part), kPart);
  auto out = tlm::testing::RunTool(
      {"python3", "-c", "import sys, zlib\nd = sys.stdin.buffer.read()\nprint(zlib.crc32(d[60:5956]))\n"}, {}, input);
  EXPECT_TRUE(out) << "python3 is needed for this test";
  return out ? static_cast<DWORD>(std::stoul(*out)) : 0;
}

DWORD StoredCrc(unsigned char const* part) {
  DWORD crc;
  std::memcpy(&crc, part + 56, 4);
  return crc;
}

ByteBuffer BytesOf(Bytes const& b) { return ByteBuffer(b.begin(), b.end()); }

TEST(XDevmodeImage, EmptyPartHasCountAndCrcZeroAndNoProperties) {
  TestDevmode dm;
  EXPECT_EQ(Bytes(dm.Part(), dm.Part() + kPart), Golden({}, 0));
  XDevmode x;
  EXPECT_FALSE(x.AttachDevmode(dm.Get()));  // attached, nothing to parse
  EXPECT_TRUE(x.IsAttached());
  EXPECT_TRUE(x.LoadPropertyBag());
  EXPECT_FALSE(x.HasProperty(1));
  EXPECT_EQ(x.GetUsedOemDevmodeSize(), 62u);
}

TEST(XDevmodeImage, PropertiesAreWrittenInIdOrderUnderTheZlibCrc) {
  struct Case {
    char const* name;
    std::vector<std::pair<WORD, Bytes>> set;       // in the order they are set
    std::vector<std::pair<WORD, Bytes>> expected;  // in the order the image holds them
  } cases[] = {
      {"one", {{19, {4, 0, 0, 0}}}, {{19, {4, 0, 0, 0}}}},
      {"several",
       {{13, Bytes(20, 7)}, {1, {0xAA, 0xBB}}, {4, {'a', 0, 0, 0}}},
       {{1, {0xAA, 0xBB}}, {4, {'a', 0, 0, 0}}, {13, Bytes(20, 7)}}},
      {"empty value", {{6, {}}}, {{6, {}}}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    TestDevmode dm;
    XDevmode x(dm.Get());
    for (auto const& [id, value] : c.set) x.SetPropertyBagValue(id, BytesOf(value));
    ASSERT_TRUE(x.WritePropertyBag());
    DWORD crc = PythonCrc(dm.Part());
    EXPECT_EQ(StoredCrc(dm.Part()), crc);
    EXPECT_EQ(Bytes(dm.Part(), dm.Part() + kPart), Golden(c.expected, crc));
    // Read back by a fresh object.
    XDevmode back;
    EXPECT_TRUE(back.AttachDevmode(dm.Get()));
    DWORD used = 62;
    for (auto const& [id, value] : c.expected) {
      SharedPtr<ByteBuffer> read = back.GetPropertyBagValue(id);
      ASSERT_TRUE(read.Get());
      EXPECT_EQ(Bytes(read->begin(), read->end()), value);
      used += 4 + static_cast<DWORD>(value.size());
    }
    EXPECT_EQ(back.GetUsedOemDevmodeSize(), used);
  }
}

TEST(XDevmodeImage, AWrongCrcGivesNoProperties) {
  TestDevmode dm;
  {
    XDevmode x(dm.Get());
    x.SetPropertyBagValue(4, BytesOf({'u', 0}));
    ASSERT_TRUE(x.WritePropertyBag());
  }
  for (std::size_t at : {std::size_t{56}, std::size_t{66}, std::size_t{kPart - 1}}) {
    SCOPED_TRACE(at);
    TestDevmode copy = dm;
    copy.Part()[at] ^= 0x01;
    XDevmode x;
    EXPECT_TRUE(x.AttachDevmode(copy.Get()));
    EXPECT_FALSE(x.LoadPropertyBag());
    EXPECT_FALSE(x.HasProperty(4));
    // The damaged part is rewritten whole on the next write.
    x.SetPropertyBagValue(2, BytesOf({'e', 0, 0, 0}));
    ASSERT_TRUE(x.WritePropertyBag());
    EXPECT_EQ(StoredCrc(copy.Part()), PythonCrc(copy.Part()));
  }
}

// A part read once is known again by its bytes without its checksum being computed; a copy that
// differs in one byte (its checksum or its unused tail) is not that part and is checked.
TEST(XDevmodeImage, ACachedPartIsKnownOnlyByAllItsBytes) {
  TestDevmode dm;
  {
    XDevmode x(dm.Get());
    x.SetPropertyBagValue(4, BytesOf({'c', 0}));
    ASSERT_TRUE(x.WritePropertyBag());
  }
  for (int read = 0; read < 2; ++read) {
    XDevmode x;
    x.AttachDevmode(dm.Get());
    EXPECT_TRUE(x.LoadPropertyBag()) << read;
    EXPECT_TRUE(x.HasProperty(4)) << read;
  }
  for (std::size_t at : {std::size_t{56}, std::size_t{64}, std::size_t{kPart - 1}}) {
    SCOPED_TRACE(at);
    TestDevmode copy = dm;
    copy.Part()[at] ^= 0x01;
    XDevmode x;
    x.AttachDevmode(copy.Get());
    EXPECT_FALSE(x.LoadPropertyBag());
    EXPECT_FALSE(x.HasProperty(4));
  }
}

TEST(XDevmodeImage, StringAndLongPropertiesReadBack) {
  TestDevmode dm;
  XDevmode x(dm.Get());
  x.SetStringPropertyValue(XDevmode::kPropertyUserName, u"anna");
  x.SetPropertyBagValue(XDevmode::kPropertyIcmMethod, ByteBuffer::createFromLongValue(3));
  ASSERT_TRUE(x.WritePropertyBag());
  XDevmode back(dm.Get());
  CXString name;
  LONG method = 0;
  EXPECT_TRUE(back.GetStringPropertyValue(XDevmode::kPropertyUserName, name));
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(name)), u"anna");
  EXPECT_TRUE(back.GetLongPropertyValue(XDevmode::kPropertyIcmMethod, method));
  EXPECT_EQ(method, 3);
  back.MoveIcmMethodToPublicDevmode();
  EXPECT_EQ(dm.Get()->dmICMMethod, 3u);
  EXPECT_FALSE(XDevmode(dm.Get()).HasProperty(XDevmode::kPropertyIcmMethod));
}

TEST(XDevmodeLocation, WhereThePartIsFound) {
  struct Case {
    char const* name;
    WORD offsetField;
    WORD dmSize;
    int extraDelta;  // added to dmDriverExtra
    bool found;
  } cases[] = {
      {"offset at byte 114", 114, 220, 0, true},
      {"offset at byte 8", 8, 220, 0, true},
      {"public part of 219 bytes", 114, 219, 0, false},
      {"driver extra one byte short", 114, 220, -1, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    TestDevmode dm(c.offsetField);
    dm.Get()->dmSize = c.dmSize;
    dm.Get()->dmDriverExtra = static_cast<WORD>(dm.Get()->dmDriverExtra + c.extraDelta);
    if (c.dmSize != 220) {
      EXPECT_EQ(XDevmode::GetOemDevmodeFromDevmode(dm.Get()), nullptr);
      continue;
    }
    EXPECT_EQ(XDevmode::GetOemDevmodeFromDevmode(dm.Get()) != nullptr, c.found);
  }
  TestDevmode tiny;
  tiny.Get()->dmDriverExtra = 10;
  EXPECT_EQ(XDevmode::GetOemDevmodeFromDevmode(tiny.Get()), nullptr);
  TestDevmode wrongSignature;
  wrongSignature.Part()[4] ^= 1;
  EXPECT_FALSE(XDevmode().AttachDevmode(wrongSignature.Get()));
}

TEST(XDevmodeLocale, PaperOfTheCountryCode) {
  struct Case {
    DWORD country;
    short paper;
    short width;
    short length;
  } cases[] = {
      {0, 1, 2159, 2794},   {2, 1, 2159, 2794},   {50, 1, 2159, 2794}, {59, 1, 2159, 2794}, {500, 1, 2159, 2794},
      {599, 1, 2159, 2794}, {1, 1, 2159, 2794},   {49, 9, 2100, 2970}, {600, 9, 2100, 2970},
      {3, 9, 2100, 2970},   {60, 9, 2100, 2970},  {499, 9, 2100, 2970},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.country);
    LocalePaper paper = XDevmode::LocalePaperForCountry(c.country);
    EXPECT_EQ(paper.paperSize, c.paper);
    EXPECT_EQ(paper.paperWidth, c.width);
    EXPECT_EQ(paper.paperLength, c.length);
    EXPECT_EQ(std::u16string(paper.formName), c.paper == 1 ? u"Letter" : u"A4");
  }
}

TEST(XDevmodeRequests, SizeAndDefaultByTheUsersCountry) {
  tlm::testing::TempRoot root;
  OEMDMPARAM param{};
  EXPECT_EQ(XDevmode::SizeOrDefaultOemDevmode(OEMDM_SIZE, &param), S_OK);
  EXPECT_EQ(param.cbBufSize, 5956u);
  struct Case {
    char const* lcid;
    short paper;
    std::u16string form;
  } cases[] = {{"1033", 1, u"Letter"}, {"1031", 9, u"A4"}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.lcid);
    HostProfile::Set("locale", "user_lcid", c.lcid);
    DEVMODEW out{};
    out.dmSize = sizeof out;
    out.dmFields = DM_FORMNAME | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_COPIES;
    Bytes part(kPart, 0xCC);
    param.pPublicDMOut = &out;
    param.pOEMDMOut = part.data();
    param.cbBufSize = kPart;
    EXPECT_EQ(XDevmode::SizeOrDefaultOemDevmode(OEMDM_DEFAULT, &param), S_OK);
    EXPECT_EQ(part, Golden({}, 0));
    EXPECT_EQ(out.dmPaperSize, c.paper);
    EXPECT_EQ(std::u16string(out.dmFormName), c.form);
    EXPECT_EQ(out.dmFields, DM_PAPERSIZE | DM_COPIES);
    EXPECT_EQ(out.dmICMMethod, 4u);
  }
}

TEST(XDevmodeRequests, ConvertAndMergeCopyTheInputPart) {
  TestDevmode in;
  {
    XDevmode x(in.Get());
    x.SetPropertyBagValue(4, BytesOf({'u', 0}));
    ASSERT_TRUE(x.WritePropertyBag());
  }
  for (DWORD request : {DWORD{OEMDM_CONVERT}, DWORD{OEMDM_MERGE}}) {
    SCOPED_TRACE(request);
    Bytes out(kPart, 0);
    OEMDMPARAM param{};
    param.pOEMDMIn = in.Part();
    param.pOEMDMOut = out.data();
    param.cbBufSize = kPart;
    EXPECT_EQ(XDevmode::ConvertOrMergeOemDevmode(request, &param), S_OK);
    EXPECT_EQ(out, Bytes(in.Part(), in.Part() + kPart));
  }
  // A foreign part (another signature) converts to an empty one of ours.
  Bytes foreign(kPart, 0x5A), out(kPart, 0);
  OEMDMPARAM param{};
  param.pOEMDMIn = foreign.data();
  param.pOEMDMOut = out.data();
  param.cbBufSize = kPart;
  EXPECT_EQ(XDevmode::ConvertOrMergeOemDevmode(OEMDM_CONVERT, &param), S_OK);
  EXPECT_EQ(out, Golden({}, 0));
}

TEST(XDevmodeRequests, OtherRequestsAndNullParametersFail) {
  OEMDMPARAM param{};
  struct Case {
    HRESULT (*call)(DWORD, OEMDMPARAM*);
    DWORD request;
    OEMDMPARAM* param;
  } cases[] = {
      {&XDevmode::SizeOrDefaultOemDevmode, OEMDM_SIZE, nullptr},
      {&XDevmode::SizeOrDefaultOemDevmode, OEMDM_CONVERT, &param},
      {&XDevmode::SizeOrDefaultOemDevmode, 0, &param},
      {&XDevmode::ConvertOrMergeOemDevmode, OEMDM_MERGE, nullptr},
      {&XDevmode::ConvertOrMergeOemDevmode, OEMDM_DEFAULT, &param},
      {&XDevmode::ConvertOrMergeOemDevmode, 99, &param},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.request);
    SetLastError(0);
    EXPECT_EQ(c.call(c.request, c.param), E_FAIL);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

}  // namespace

namespace {

// A part whose CRC is right for what it holds, so that only the bounds can refuse it.
void Seal(unsigned char* part) {
  DWORD crc = Crc32::GetCrc(part + 60, kPart - 60);
  std::memcpy(part + 56, &crc, 4);
}

TEST(XDevmodeBounds, EntriesOrCountsRunningPastThePartGiveNoProperties) {
  struct Case {
    char const* name;
    WORD count;
    std::vector<std::pair<WORD, WORD>> entries;  // id, stated length
  } cases[] = {
      {"length past the end", 1, {{4, 5900}}},
      {"second entry past the end", 2, {{4, 2}, {2, 5890}}},
      {"count larger than the bytes hold", 0xFFFF, {}},
      {"count one more than the entries", 2, {{4, 5887}}},  // 3 bytes left: no room for a header
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    TestDevmode dm;  // the part ends the buffer: a read past it is a read past the DEVMODE
    unsigned char* part = dm.Part();
    std::memcpy(part + 60, &c.count, 2);
    std::size_t at = 62;
    for (auto const& [id, length] : c.entries) {
      std::memcpy(part + at, &id, 2);
      std::memcpy(part + at + 2, &length, 2);
      at += 4 + std::min<std::size_t>(length, kPart - at - 4);
    }
    Seal(part);
    XDevmode x;
    EXPECT_TRUE(x.AttachDevmode(dm.Get()));
    EXPECT_EQ(x.GetUsedOemDevmodeSize(), 62u);
    EXPECT_FALSE(x.LoadPropertyBag());
    EXPECT_FALSE(x.HasProperty(4));
    EXPECT_TRUE(x.GetAttributeBytesIndexedListRef().IsEmpty());
  }
  // An entry that ends exactly at the last byte is whole.
  TestDevmode dm;
  WORD count = 1, id = 4, length = 5956 - 66;
  std::memcpy(dm.Part() + 60, &count, 2);
  std::memcpy(dm.Part() + 62, &id, 2);
  std::memcpy(dm.Part() + 64, &length, 2);
  Seal(dm.Part());
  XDevmode x(dm.Get());
  EXPECT_EQ(x.GetUsedOemDevmodeSize(), 5956u);
  ASSERT_TRUE(x.GetPropertyBagValue(4).Get());
  EXPECT_EQ(x.GetPropertyBagValue(4)->size(), 5890u);
}

TEST(XDevmodeBounds, CopyNeverRunsPastEitherPart) {
  TestDevmode in;
  // An output part too small for ours: refused, nothing written beyond it.
  std::vector<unsigned char> small(100, 0xEE);
  OEMDMPARAM param{};
  param.pOEMDMIn = in.Part();
  param.pOEMDMOut = small.data();
  param.cbBufSize = static_cast<DWORD>(small.size());
  SetLastError(0);
  EXPECT_EQ(XDevmode::ConvertOrMergeOemDevmode(OEMDM_MERGE, &param), E_FAIL);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(small, std::vector<unsigned char>(100, 0xEE));
  // A source held in fewer bytes than its size field claims: only those bytes are copied.
  std::vector<unsigned char> shortSource(in.Part(), in.Part() + 80);
  Bytes out(kPart, 0x11);
  EXPECT_TRUE(XDevmode::CopyOemDevmode(shortSource.data(), 80, out.data(), kPart));
  EXPECT_EQ(out, Golden({}, 0));
}

}  // namespace
