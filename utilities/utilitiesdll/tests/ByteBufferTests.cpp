// Tests of ByteBuffer: encodings, walkers with their cursors and exceptions, hexadecimal text,
// the persisted form, and the encodings checked against python3.
#include "ByteBuffer.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ExceptionClasses.h"
#include "TempRoot.h"

extern char** environ;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes B(ByteBuffer const& b) { return Bytes(b.begin(), b.end()); }
std::u16string U(CXString const& s) { return std::u16string(static_cast<LPCWSTR>(s), s.GetLength()); }
// The ASCII characters of a string, without any code page.
std::string Ascii(CXString const& s) {
  std::string out;
  for (int i = 0; i < s.GetLength(); ++i) out += static_cast<char>(s[i]);
  return out;
}

// Runs a program with an argument vector (no shell), feeds `input` and answers its output.
std::string RunTool(std::vector<std::string> argv, std::string const& input) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return "pipe failed";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    return "spawn failed";
  }
  // The inputs are small: write them all, then read the answer.
  for (std::size_t done = 0; done < input.size();) {
    const ssize_t n = write(in[1], input.data() + done, input.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(in[1]);
  std::string output;
  char chunk[4096];
  for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) output.append(chunk, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return output;
}

TEST(ByteBufferEncoding, ValuesAreLittleEndian) {
  const struct {
    ByteBuffer buffer;
    Bytes bytes;
  } cases[] = {
      {ByteBuffer::createFromLongValue(305419896), {0x78, 0x56, 0x34, 0x12}},
      {ByteBuffer::createFromIntValue(-2), {0xFE, 0xFF, 0xFF, 0xFF}},
      {ByteBuffer::createFromShortValue(-2), {0xFE, 0xFF}},
      {ByteBuffer::createFromWordValue(0xABCD), {0xCD, 0xAB}},
      {ByteBuffer::createFromByteValue(0x7F), {0x7F}},
      {ByteBuffer::createFromBoolValue(true), {0x01}},
      {ByteBuffer::createFromTime64Value(0x0102030405060708LL), {8, 7, 6, 5, 4, 3, 2, 1}},
      {ByteBuffer::createCountedStringFormatFromString(CXString(u"AB")), {0x02, 0x00, 0x41, 0x00, 0x42, 0x00}},
      {ByteBuffer::createCountedStringFormatFromString(CXString()), {0x00, 0x00}},
      {ByteBuffer::createCountedBytesFormat(ByteBuffer(2, 0xEE)), {0x02, 0x00, 0x00, 0x00, 0xEE, 0xEE}},
      {ByteBuffer(CXString(u"A\x20AC")), {0x41, 0x00, 0xAC, 0x20}},
      {ByteBuffer().appendNullChar(), {0x00, 0x00}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(B(cases[i].buffer), cases[i].bytes) << i;
}

TEST(ByteBufferEncoding, CountsThatDoNotFitAreRefused) {
  const CXString longest(u'x', SHRT_MAX);
  EXPECT_EQ(ByteBuffer::createCountedStringFormatFromString(longest).size(), 2u + 2u * SHRT_MAX);
  EXPECT_THROW(ByteBuffer::createCountedStringFormatFromString(CXString(u'x', SHRT_MAX + 1)), ExceptionInvalidArgument);

  const ByteBuffer fits(0xFFFF, 1);
  ByteBuffer target;
  EXPECT_TRUE(fits.persistToByteStream(target));
  EXPECT_EQ(target.size(), 2u + 0xFFFF);
  const ByteBuffer tooLong(0x10000, 1);
  ByteBuffer untouched(1, 9);
  EXPECT_THROW(tooLong.persistToByteStream(untouched), ExceptionInvalidArgument);
  EXPECT_EQ(B(untouched), Bytes{9});
  unsigned char stream[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  unsigned char* p = stream;
  EXPECT_THROW(tooLong.persistToByteStream(p), ExceptionInvalidArgument);
  EXPECT_EQ(p, stream);
  EXPECT_EQ(stream[0], 0xAA);
}

// One walker run over `bytes`: the value read as text, or the exception's function name.
struct WalkCase {
  const char* name;
  Bytes bytes;
  std::function<std::string(unsigned char*&, unsigned int&)> walk;
  std::string value;         // expected value, or empty when the walk must raise
  unsigned int taken;        // bytes the cursor moves on, also when it raises
  const char16_t* function;  // the exception's function name when it raises
};

TEST(ByteBufferWalk, CursorsMoveByTheBytesTakenOrRaiseWhereStated) {
  using W = ByteBuffer;
  auto num = [](auto reader) {
    return [reader](unsigned char*& p, unsigned int& n) { return std::to_string(reader(p, n)); };
  };
  auto text = [](unsigned char*& p, unsigned int& n) {
    return "'" + Ascii(W::WalkBufferToGetCountedString(p, n)) + "'";
  };
  auto bytes = [](unsigned char*& p, unsigned int& n) {
    ByteBuffer target(3, 0x55);
    W::WalkBufferToGetCountedBytes(p, n, target);
    return std::to_string(target.size()) + ":" + Ascii(W::ConvertByteBufferToHexBinaryString(target));
  };
  const WalkCase cases[] = {
      {"long", {0x78, 0x56, 0x34, 0x12, 0x99}, num(W::WalkBufferToGetLong), "305419896", 4, nullptr},
      {"long short", {0x78, 0x56, 0x34}, num(W::WalkBufferToGetLong), "", 0, u"ByteBuffer::WalkBufferToGetLong"},
      {"int", {0xFF, 0xFF, 0xFF, 0xFF}, num(W::WalkBufferToGetInt), "-1", 4, nullptr},
      {"int short", {}, num(W::WalkBufferToGetInt), "", 0, u"ByteBuffer::WalkBufferToGetInt"},
      {"short", {0xFE, 0xFF}, num(W::WalkBufferToGetShort), "-2", 2, nullptr},
      {"short short", {0xFE}, num(W::WalkBufferToGetShort), "", 0, u"ByteBuffer::WalkBufferToGetShort"},
      {"word", {0xFE, 0xFF}, num(W::WalkBufferToGetWord), "65534", 2, nullptr},
      {"word short", {0x01}, num(W::WalkBufferToGetWord), "", 0, u"ByteBuffer::WalkBufferToGetWord"},
      {"byte", {0xC8}, num(W::WalkBufferToGetByte), "200", 1, nullptr},
      {"byte none", {}, num(W::WalkBufferToGetByte), "", 0, u"ByteBuffer::WalkBufferToGetByte"},
      {"bool", {0x07}, num(W::WalkBufferToGetBool), "1", 1, nullptr},
      {"bool none", {}, num(W::WalkBufferToGetBool), "", 0, u"ByteBuffer::WalkBufferToGetByte"},
      {"time64", {1, 0, 0, 0, 0, 0, 0, 0x80}, num(W::WalkBufferToGetTime64), "-9223372036854775807", 8, nullptr},
      {"time64 seven", {1, 2, 3, 4, 5, 6, 7}, num(W::WalkBufferToGetTime64), "", 0, u"ByteBuffer::WalkBufferToGetTime64"},
      {"string AB", {0x02, 0x00, 0x41, 0x00, 0x42, 0x00}, text, "'AB'", 6, nullptr},
      {"string AB cut", {0x02, 0x00, 0x41, 0x00, 0x42}, text, "", 2, u"ByteBuffer::WalkBufferToGetCountedString"},
      {"string empty", {0x00, 0x00, 0x41}, text, "''", 2, nullptr},
      {"string negative", {0xFF, 0xFF, 0x41, 0x00}, text, "", 2, u"ByteBuffer::WalkBufferToGetCountedString"},
      {"string no count", {0x02}, text, "", 0, u"ByteBuffer::WalkBufferToGetShort"},
      {"bytes", {0x02, 0, 0, 0, 0xAB, 0xCD, 0xEF}, bytes, "2:ABCD", 6, nullptr},
      {"bytes empty", {0, 0, 0, 0}, bytes, "0:", 4, nullptr},
      {"bytes cut", {0x03, 0, 0, 0, 0xAB}, bytes, "", 4, u"ByteBuffer::WalkBufferToGetCountedBytes"},
      {"bytes negative", {0xFF, 0xFF, 0xFF, 0xFF, 0xAB}, bytes, "", 4, u"ByteBuffer::WalkBufferToGetCountedBytes"},
      {"bytes no count", {0x01, 0, 0}, bytes, "", 0, u"ByteBuffer::WalkBufferToGetLong"},
  };
  for (const WalkCase& c : cases) {
    Bytes data = c.bytes;
    unsigned char* const start = data.empty() ? nullptr : data.data();
    unsigned char* p = start;
    unsigned int n = static_cast<unsigned int>(data.size());
    if (c.function == nullptr) {
      EXPECT_EQ(c.walk(p, n), c.value) << c.name;
    } else {
      try {
        c.walk(p, n);
        ADD_FAILURE() << c.name << ": no exception";
      } catch (ExceptionNotEnoughBytesForDesiredDataType const& e) {
        EXPECT_EQ(U(e.GetExceptionLocationFunctionName()), c.function) << c.name;
        EXPECT_EQ(U(e.GetExceptionLocationFileName()), u"utilities\\utilitiesdll\\bytebuffer") << c.name;
        EXPECT_TRUE(e.GetExceptionMesage().IsEmpty()) << c.name;
        EXPECT_EQ(U(e.GetExceptionTypeByNumericCode()), u"003:000");
      }
    }
    EXPECT_EQ(p, start + c.taken) << c.name;
    EXPECT_EQ(n, data.size() - c.taken) << c.name;
  }
}

TEST(ByteBufferWalk, SuccessiveReadsWalkOneBuffer) {
  ByteBuffer record = ByteBuffer::createFromWordValue(7);
  record.append(ByteBuffer::createCountedStringFormatFromString(CXString(u"id")));
  record.append(ByteBuffer::createFromBoolValue(false));
  unsigned char* p = record.getLpbyte();
  unsigned int n = record.getDword();
  EXPECT_EQ(ByteBuffer::WalkBufferToGetWord(p, n), 7);
  EXPECT_EQ(U(ByteBuffer::WalkBufferToGetCountedString(p, n)), u"id");
  EXPECT_FALSE(ByteBuffer::WalkBufferToGetBool(p, n));
  EXPECT_EQ(n, 0u);
  EXPECT_THROW(ByteBuffer::WalkBufferToGetByte(p, n), ExceptionNotEnoughBytesForDesiredDataType);
}

TEST(ByteBufferRead, WholeBufferReadersAndStrings) {
  EXPECT_EQ(ByteBuffer::createFromLongValue(-5).getAsLongValue(), -5);
  EXPECT_EQ(ByteBuffer::createFromShortValue(-5).getAsShortValue(), -5);
  EXPECT_EQ(ByteBuffer::createFromTime64Value(1700000000).getAsTime64Value(), 1700000000);
  EXPECT_TRUE(ByteBuffer(1, 2).getAsBoolValue());
  EXPECT_THROW(ByteBuffer(3, 0).getAsLongValue(), ExceptionNotEnoughBytesForDesiredDataType);
  EXPECT_THROW(ByteBuffer().getAsByteValue(), ExceptionNotEnoughBytesForDesiredDataType);
  EXPECT_EQ(U(ByteBuffer::createCountedStringFormatFromString(CXString(u"xyz")).getAsStringValueFromCountedStringFormat()),
            u"xyz");

  const struct {
    Bytes bytes;
    std::u16string text;
  } strings[] = {{{0x41, 0, 0x42, 0, 0, 0}, u"AB"},
                 {{0x41, 0, 0x42}, u"A"},
                 {{0x41}, u""},
                 {{}, u""},
                 {{0, 0, 0x41, 0}, std::u16string(u"\0A", 2)},
                 {{0x41, 0, 0, 0, 0, 0}, std::u16string(u"A\0", 2)}};  // only one last 0 goes
  for (const auto& c : strings) {
    ByteBuffer b(c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
    EXPECT_EQ(U(b.getAsStringValue()), c.text);
  }
  EXPECT_TRUE(ByteBuffer().getLpbyte() == nullptr);
  EXPECT_EQ(ByteBuffer().getDword(), 0u);
}

TEST(ByteBufferRead, CopyAsLpbyteGivesAtLeastOneByte) {
  DWORD size = 99;
  std::unique_ptr<unsigned char[]> empty(ByteBuffer().copyAsLpbyte(size));
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(empty[0], 0);
  std::unique_ptr<unsigned char[]> full(ByteBuffer(3, 7).copyAsLpbyte(size));
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(full[2], 7);
}

TEST(ByteBufferHex, ConversionsBothWays) {
  const struct {
    const char16_t* text;
    bool ok;
    Bytes bytes;
  } cases[] = {{u"ABC", true, {0x0A, 0xBC}}, {u"1G", false, {}},          {u"", true, {}},
               {u"0aFf", true, {0x0A, 0xFF}}, {u"G12", false, {}},        {u"12 4", false, {}},
               {u"7", true, {0x07}}};
  for (const auto& c : cases) {
    ByteBuffer target(2, 0x33);
    EXPECT_EQ(ByteBuffer::ConvertHexBinaryStringToByteBuffer(CXString(c.text), target, true), c.ok) << U(c.text).size();
    EXPECT_EQ(B(target), c.bytes);
    EXPECT_EQ(B(ByteBuffer::createFromHexBinaryString(CXString(c.text))), c.bytes);
  }
  const Bytes raw = {0x0A, 0xFF};
  ByteBuffer b(raw.data(), 2);
  EXPECT_EQ(U(ByteBuffer::ConvertByteBufferToHexBinaryString(b)), u"0AFF");
  EXPECT_EQ(U(b.getAsHexBinaryString()), u"0AFF");
  EXPECT_EQ(U(b.GetDumpDisplayString()), u"0AFF");
  EXPECT_TRUE(ByteBuffer::ConvertByteBufferToHexBinaryString(ByteBuffer()).IsEmpty());

  WCHAR digit = u'?';
  EXPECT_TRUE(ByteBuffer::ConvertValueToSingleHexChar(11, digit, true, false));
  EXPECT_EQ(digit, u'b');
  EXPECT_TRUE(ByteBuffer::ConvertValueToSingleHexChar(11, digit, false, true));
  EXPECT_EQ(digit, u'B');
  EXPECT_FALSE(ByteBuffer::ConvertValueToSingleHexChar(16, digit, false, false));
  EXPECT_EQ(digit, u'0');
  unsigned char value = 9;
  EXPECT_FALSE(ByteBuffer::ConvertSingleHexCharToValue(u'g', value, false));
  EXPECT_EQ(value, 0);
}

TEST(ByteBufferChange, AppendSetAndPersist) {
  ByteBuffer b;
  b.appendLpbyte(reinterpret_cast<const unsigned char*>("ab"), 2).append(CXString(u"c")).appendNullChar();
  EXPECT_EQ(B(b), (Bytes{'a', 'b', 'c', 0, 0, 0}));
  b.append(b);  // appending itself doubles it
  EXPECT_EQ(b.size(), 12u);
  b.appendLpbyte(b.data(), 3);  // bytes of its own storage survive the growth
  EXPECT_EQ(B(b).back(), 'c');
  b.setWithLpbyte(b.data() + 1, 2);
  EXPECT_EQ(B(b), (Bytes{'b', 'c'}));
  b.appendLpbyte(nullptr, 0);
  EXPECT_EQ(b.size(), 2u);

  // The persisted form round-trips through a raw stream and through a target buffer.
  const ByteBuffer payload(CXString(u"payload"));
  unsigned char stream[64] = {};
  unsigned char* w = stream;
  EXPECT_TRUE(payload.persistToByteStream(w));
  EXPECT_EQ(w, stream + 2 + payload.size());
  EXPECT_EQ(stream[0], payload.size());
  unsigned char* r = stream;
  ByteBuffer back(5, 1);
  back.initializeFromByteStream(r);
  EXPECT_EQ(r, w);
  EXPECT_EQ(back, payload);
  ByteBuffer twice = payload;
  EXPECT_TRUE(twice.persistToByteStream(twice));
  EXPECT_EQ(twice.size(), 2 * payload.size() + 2);
}

class ByteBufferAnsi : public ::testing::Test {
 protected:
  tlm::testing::TempRoot root_;  // the ANSI code page comes from the root's host profile
};

TEST_F(ByteBufferAnsi, AnsiConversionsKeepEveryByte) {
  const unsigned char raw[] = {'a', 0, 0xE9, 0};
  EXPECT_EQ(U(ByteBuffer(raw, 4).getAsStringValueFromAnsiBuffer()), std::u16string(u"a\0\xE9\0", 4));
  ByteBuffer b;
  b.appendAscii(CXString(u"caf\xE9"));
  EXPECT_EQ(B(b), (Bytes{'c', 'a', 'f', 0xE9}));
  b.appendAscii(CXString());
  EXPECT_EQ(b.size(), 4u);
}

TEST(ByteBufferOutsideTool, HexAndUtf16AgreeWithPython) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
  const ByteBuffer buffer(all.data(), 256);
  const std::string python =
      RunTool({"python3", "-c", "import sys; sys.stdout.write(sys.stdin.buffer.read().hex().upper())"},
              std::string(all.begin(), all.end()));
  EXPECT_EQ(Ascii(buffer.getAsHexBinaryString()), python);

  // UTF-16LE of a text beyond Latin-1 and beyond the basic plane, as python encodes it.
  const CXString text(u"A\xE9\x20AC\xD83D\xDE00z");
  const std::string encoded =
      RunTool({"python3", "-c", "import sys; sys.stdout.write('A\\u00e9\\u20ac\\U0001F600z'.encode('utf-16-le').hex())"}, "");
  ByteBuffer expected;
  const std::u16string hex(encoded.begin(), encoded.end());
  EXPECT_TRUE(ByteBuffer::ConvertHexBinaryStringToByteBuffer(CXString(hex.c_str()), expected, false));
  EXPECT_EQ(ByteBuffer(text), expected);
  ByteBuffer counted = ByteBuffer::createFromShortValue(static_cast<SHORT>(text.GetLength()));
  counted.append(expected);
  EXPECT_EQ(ByteBuffer::createCountedStringFormatFromString(text), counted);
}

}  // namespace
