// DriverVersion: word, two-long and byte forms, ordering, texts and the short-buffer failure.
#include "DriverVersion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExceptionClasses.h"
#include "tlmwin/unicode.h"

namespace {

std::string Utf8(CXString const& s) { return tlm::platform::Utf16ToUtf8(std::u16string_view(s, s.GetLength())); }

}  // namespace

TEST(DriverVersion, Forms) {
  struct Case {
    DriverVersion version;
    std::vector<unsigned char> bytes;
    DWORD high, low;
    const char* display;
  } cases[] = {
      {DriverVersion(5, 1730, 1100, 0), {0x05, 0x00, 0xC2, 0x06, 0x4C, 0x04, 0x00, 0x00}, 0x000506C2, 0x044C0000,
       "0.5.17.30.11.0.0"},
      {DriverVersion(1, 2, 3, 4), {1, 0, 2, 0, 3, 0, 4, 0}, 65538, 196612, "0.1.0.2.0.3.0"},
      {DriverVersion(), {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, "0.0.0.0.0.0.0"},
      {DriverVersion(65535, 65535, 65535, 65535), std::vector<unsigned char>(8, 0xFF), 0xFFFFFFFF, 0xFFFFFFFF,
       "65.535.655.35.655.35.655"},
  };
  for (auto& c : cases) {
    ByteBuffer bytes = c.version.GetVersionAsByteBuffer();
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()), c.bytes) << c.display;
    DWORD high = 1, low = 1;
    c.version.GetLongComponents(high, low);
    EXPECT_EQ(high, c.high) << c.display;
    EXPECT_EQ(low, c.low) << c.display;
    EXPECT_TRUE(DriverVersion(high, low) == c.version) << c.display;
    EXPECT_EQ(Utf8(c.version.GetVersionDisplayString()), c.display);
    unsigned char* cursor = bytes.data();
    unsigned int remaining = static_cast<unsigned int>(bytes.size());
    EXPECT_TRUE(DriverVersion::WalkBufferToGetDriverVersion(cursor, remaining) == c.version);
    EXPECT_EQ(remaining, 0u);
    EXPECT_EQ(cursor, bytes.data() + 8);
  }
  WORD w0, w1, w2, w3;
  DriverVersion(9, 8, 7, 6).GetWordComponents(w0, w1, w2, w3);
  EXPECT_EQ((std::vector<WORD>{w0, w1, w2, w3}), (std::vector<WORD>{9, 8, 7, 6}));
  EXPECT_EQ(Utf8(DriverVersion(1, 2, 3, 4).GetDumpDisplayString()),
            "0.1.0.2.0.3.0 [1, 2, 3, 4 (0x1, 0x2, 0x3, 0x4)]");
}

TEST(DriverVersion, OrdersWordByWord) {
  DriverVersion v(1, 2, 3, 4);
  struct Case {
    DriverVersion other;
    bool less, greater, equal;
  } cases[] = {
      {DriverVersion(1, 2, 4, 0), true, false, false},  {DriverVersion(1, 2, 3, 3), false, true, false},
      {DriverVersion(1, 2, 3, 4), false, false, true},  {DriverVersion(2, 0, 0, 0), true, false, false},
      {DriverVersion(0, 65535, 65535, 65535), false, true, false},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(v < c.other, c.less) << Utf8(c.other.GetDumpDisplayString());
    EXPECT_EQ(c.other < v, c.greater) << Utf8(c.other.GetDumpDisplayString());
    EXPECT_EQ(v == c.other, c.equal) << Utf8(c.other.GetDumpDisplayString());
  }
}

TEST(DriverVersion, ShortBufferRaisesAndLeavesTheCursor) {
  unsigned char bytes[7] = {1, 0, 2, 0, 3, 0, 4};
  for (unsigned int size = 0; size < 8; ++size) {
    unsigned char* cursor = bytes;
    unsigned int remaining = size;
    try {
      DriverVersion::WalkBufferToGetDriverVersion(cursor, remaining);
      ADD_FAILURE() << "no exception for " << size << " bytes";
    } catch (ExceptionNotEnoughBytesForDesiredDataType const& e) {
      EXPECT_EQ(Utf8(e.GetExceptionLocationFunctionName()), "DriverVersion::WalkBufferToGetDriverVersion");
      EXPECT_EQ(Utf8(e.GetExceptionLocationFileName()), "utilities\\utilitiesdll\\driverversion");
      EXPECT_TRUE(e.GetExceptionMesage().IsEmpty());
    }
    EXPECT_EQ(cursor, bytes);
    EXPECT_EQ(remaining, size);
  }
}
