// Checksums and hashes: known values, CRC-32 against Python's zlib.crc32, continuation, folds.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "Checksum.h"
#include "Crc32.h"
#include "Hash32.h"
#include "OutsideTool.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<unsigned char>(random());
  return out;
}

std::uint32_t Crc(Bytes const& b) { return Crc32::GetCrc(b.data(), static_cast<std::uint32_t>(b.size())); }

}  // namespace

TEST(Crc32, KnownValuesAndContinuation) {
  const std::string digits = "123456789";
  EXPECT_EQ(Crc32::GetCrc(reinterpret_cast<const unsigned char*>(digits.data()), 9), 0xCBF43926u);
  EXPECT_EQ(Crc32::GetCrc(nullptr, 0), 0u);
  Bytes data = RandomBytes(1000, 7);
  for (std::uint32_t cut : {0u, 1u, 7u, 8u, 9u, 500u, 999u, 1000u}) {
    std::uint32_t first = Crc32::GetCrc(data.data(), cut);
    std::uint32_t whole = Crc32::GetCrc(data.data() + cut, 1000 - cut, ~first);
    EXPECT_EQ(whole, Crc(data)) << "cut at " << cut;
  }
}

TEST(Crc32, AgreesWithPythonZlib) {
  // Lengths around the eight-byte steps and a large block, each checked by python3's zlib.crc32.
  std::vector<Bytes> inputs;
  for (std::size_t n : {0u, 1u, 3u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 64u, 65u, 4096u, 100003u})
    inputs.push_back(RandomBytes(n, static_cast<unsigned>(n) + 1));
  inputs.push_back(Bytes(5000, 0xFF));
  inputs.push_back(Bytes(5000, 0x00));
  // One python3 run over all inputs, each sent as a 4-byte big-endian length and its bytes.
  std::string framed;
  for (auto const& input : inputs) {
    for (int shift = 24; shift >= 0; shift -= 8) framed.push_back(static_cast<char>((input.size() >> shift) & 0xFF));
    framed.append(input.begin(), input.end());
  }
  const char* script =
      "import sys, zlib\n"
      "data = sys.stdin.buffer.read()\n"
      "at = 0\n"
      "while at < len(data):\n"
      "    n = int.from_bytes(data[at:at + 4], 'big')\n"
      "    print(zlib.crc32(data[at + 4:at + 4 + n]))\n"
      "    at += 4 + n\n";
  auto out = tlm::testing::RunTool({"python3", "-c", script}, {}, framed);
  ASSERT_TRUE(out) << "python3 is needed for this test";
  std::string expected;
  for (auto const& input : inputs) expected += std::to_string(Crc(input)) + "\n";
  EXPECT_EQ(*out, expected);
}

TEST(Checksum, OnesComplementOfTheWordSumAndLength) {
  struct Case {
    Bytes bytes;
    std::uint16_t expected;
  } cases[] = {
      {{0x01, 0x02}, 0xFDFC},
      {{}, 0xFFFF},
      {{0x01}, static_cast<std::uint16_t>(~(0x01 + 1))},
      {{0x01, 0x02, 0x03}, static_cast<std::uint16_t>(~(0x0201 + 0x03 + 3))},
      // 0xFFFF + 0xFFFF + 4 = 0x20002: folded to 0x0004, complemented.
      {{0xFF, 0xFF, 0xFF, 0xFF}, static_cast<std::uint16_t>(~0x0004)},
  };
  for (auto const& c : cases)
    EXPECT_EQ(Checksum::GetChecksum(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size())), c.expected);
  // A long run of 0xFF words: the carries are folded without loss at any length.
  Bytes ff(200000, 0xFF);
  std::uint64_t sum = 100000ull * 0xFFFF + ff.size();
  while (sum > 0xFFFF) sum = (sum >> 16) + (sum & 0xFFFF);
  EXPECT_EQ(Checksum::GetChecksum(ff.data(), static_cast<std::uint32_t>(ff.size())),
            static_cast<std::uint16_t>(~sum & 0xFFFF));
}

TEST(Hash32, MixesCrcWithTheElfHash) {
  EXPECT_EQ(Hash32::GetHash32(nullptr, 0), 0u);
  unsigned char one = 'a';
  EXPECT_EQ(Hash32::GetHash32(&one, 0), 0u);
  // For one byte the ELF hash is the byte itself.
  EXPECT_EQ(Hash32::GetHash32(&one, 1), Crc32::GetCrc(&one, 1) ^ 'a');
  for (unsigned seed = 0; seed < 200; ++seed) {
    Bytes b = RandomBytes(1 + seed % 40, seed);
    EXPECT_NE(Hash32::GetHash32(b.data(), static_cast<std::uint32_t>(b.size())), 0u);
  }
  EXPECT_EQ(Hash32::Hash16FromHash32(0x12345678), 0x68AC);
  EXPECT_EQ(Hash32::Hash16FromHash32(0xFFFFFFFF), 0xFFFE);
  Bytes b = RandomBytes(33, 3);
  ByteBuffer buffer(b.data(), static_cast<DWORD>(b.size()));
  EXPECT_EQ(Hash32::GetHash32(buffer), Hash32::GetHash32(b.data(), 33));
  EXPECT_EQ(Hash32::GetHash16(b.data(), 33), Hash32::Hash16FromHash32(Hash32::GetHash32(b.data(), 33)));
  CXString text(u"AB");
  const unsigned char utf16[] = {0x41, 0x00, 0x42, 0x00};
  EXPECT_EQ(Hash32::GetHash32(text), Hash32::GetHash32(utf16, 4));
  EXPECT_EQ(Hash32::GetHash32(CXString()), 0u);
}

#include "tlmwin/spooler.h"

TEST(Hash32, DevmodeCoversThePublicAndThePrivatePart) {
  struct {
    DEVMODEW publicPart;
    unsigned char privatePart[16];
  } devmode{};
  devmode.publicPart.dmSize = sizeof(DEVMODEW);
  devmode.publicPart.dmDriverExtra = sizeof devmode.privatePart;
  devmode.privatePart[15] = 7;
  auto bytes = reinterpret_cast<unsigned char const*>(&devmode);
  EXPECT_EQ(Hash32::GetHash32(&devmode.publicPart), Hash32::GetHash32(bytes, sizeof devmode));
  devmode.publicPart.dmDriverExtra = 0;  // the private part no longer counts
  EXPECT_EQ(Hash32::GetHash32(&devmode.publicPart), Hash32::GetHash32(bytes, sizeof(DEVMODEW)));
  EXPECT_EQ(Hash32::GetHash32(static_cast<DEVMODEW const*>(nullptr)), 0u);
}
