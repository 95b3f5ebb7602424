// Tests of Printer's data values against the spooler layer in a fresh root: missing and empty
// values, strings, keyed values and their enumeration, deletes, the read that copes with a value
// growing under it (written by a second process of this program, and by a writer between calls),
// and the checksum-guarded values, whose CRC python3's zlib confirms.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Printer.h"
#include "RunSelfAs.h"
#include "SpoolerFixture.h"
#include "SpoolerShim.h"
#include "tlmwin/registry.h"

extern char** environ;

namespace {

using namespace spoolertest;

constexpr char kWriterVariable[] = "TLM_TEST_GROWING_VALUE_LENGTH";

class PrinterDataTest : public SpoolerFixture {
 protected:
  void SetUp() override {
    SpoolerFixture::SetUp();
    m_printer = std::make_unique<Printer>(CXString(kPrinter), true);
  }
  std::unique_ptr<Printer> m_printer;
};

// Writes "Growing" on the test printer as `length` bytes of 'g'.
bool WriteGrowingValue(HANDLE printer, DWORD length) {
  std::vector<BYTE> bytes(length, 'g');
  return ::SetPrinterDataExW(printer, u"PrinterDriverData", u"Growing", REG_BINARY, bytes.data(), length) == 0;
}

// Runs a program with an argument vector and answers its standard output.
std::string RunAndRead(std::vector<std::string> arguments) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  std::string out;
  char chunk[256];
  for (ssize_t n; spawned == 0 && (n = read(pipeEnds[0], chunk, sizeof(chunk))) > 0;) out.append(chunk, n);
  close(pipeEnds[0]);
  if (spawned == 0) waitpid(pid, nullptr, 0);
  return out;
}

std::string Hex(BYTE const* bytes, size_t count) {
  static char const digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

// The helper process of the retry test: writes the growing value when its length is given.
TEST(PrinterDataWriterChild, WritesTheGrowingValueWhenAsked) {
  char const* length = std::getenv(kWriterVariable);
  if (!length) GTEST_SKIP() << "runs only as the writer of PrinterDataTest.ReadCopesWithAValueGrowingInAnotherProcess";
  Handle printer(kPrinter, PRINTER_ALL_ACCESS);
  ASSERT_TRUE(WriteGrowingValue(printer.get(), static_cast<DWORD>(std::atoi(length))));
}

TEST_F(PrinterDataTest, MissingAndEmptyValuesReadAsNothing) {
  ByteBuffer caller(3, 7);
  EXPECT_EQ(nullptr, m_printer->GetPrinterDataW(u"Missing"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), ::GetLastError());
  EXPECT_FALSE(m_printer->GetPrinterDataW(u"Missing", caller));
  EXPECT_EQ(ByteBuffer(3, 7), caller) << "the caller's buffer stays untouched";
  EXPECT_TRUE(m_printer->GetPrinterDataString(u"PrinterDriverData", u"Missing").IsEmpty());
  EXPECT_EQ(0xFFFFFFFFu, m_printer->GetPrinterDataType());

  ASSERT_TRUE(m_printer->SetPrinterDataW(u"Empty", REG_BINARY, nullptr, 0));
  EXPECT_EQ(nullptr, m_printer->GetPrinterDataW(u"Empty"));
  EXPECT_EQ(0u, m_printer->GetPrinterDataSize());
  EXPECT_EQ(nullptr, m_printer->GetPrinterDataPtr());
}

TEST_F(PrinterDataTest, ValuesStringsKeysAndDeletes) {
  BYTE const bytes[] = {1, 2, 3, 4, 5};
  ASSERT_TRUE(m_printer->SetPrinterDataExW(u"TalmoKey", u"Bytes", REG_BINARY, bytes, sizeof(bytes)));
  EXPECT_EQ(ByteBuffer(bytes, sizeof(bytes)), ByteBuffer(m_printer->GetPrinterDataPtr(), m_printer->GetPrinterDataSize()));

  Printer reader;
  BYTE* read = reader.GetPrinterDataExW(CXString(kPrinter), u"TalmoKey", u"Bytes");
  ASSERT_NE(nullptr, read);
  EXPECT_EQ(ByteBuffer(bytes, sizeof(bytes)), ByteBuffer(read, reader.GetPrinterDataSize()));
  EXPECT_EQ(static_cast<DWORD>(REG_BINARY), reader.GetPrinterDataType());

  ASSERT_TRUE(m_printer->SetPrinterDataExW(u"TalmoKey\\Sub", u"Other", REG_DWORD, bytes, 4));
  ASSERT_TRUE(m_printer->SetPrinterDataExW(u"TalmoKey", u"Second", REG_DWORD, bytes, 4));
  std::vector<CXString> names, keys;
  m_printer->EnumPrinterDataExW(u"TalmoKey", names);
  ASSERT_EQ(2u, names.size());
  EXPECT_EQ(CXString(u"Bytes"), names[0]);
  EXPECT_EQ(CXString(u"Second"), names[1]);
  m_printer->EnumPrinterKeyW(m_printer->GetPrinterHandle(), u"TalmoKey", keys);
  ASSERT_EQ(1u, keys.size());
  EXPECT_EQ(CXString(u"Sub"), keys[0]);
  m_printer->EnumPrinterDataExW(u"NoSuchKey", names);
  EXPECT_TRUE(names.empty());

  // Strings: the terminating NUL is written; an empty text is one NUL character.
  ASSERT_TRUE(m_printer->SetPrinterDataString(u"Text", CXString(u"Sorvik")));
  EXPECT_EQ(CXString(u"Sorvik"), m_printer->GetPrinterDataString(u"PrinterDriverData", u"Text"));
  ASSERT_TRUE(m_printer->SetPrinterDataString(u"EmptyText", CXString()));
  ASSERT_NE(nullptr, m_printer->GetPrinterDataW(u"EmptyText"));
  EXPECT_EQ(2u, m_printer->GetPrinterDataSize());
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), m_printer->GetPrinterDataType());
  // Text stored without its NUL still reads whole.
  ASSERT_TRUE(m_printer->SetPrinterDataW(u"Bare", REG_SZ, reinterpret_cast<BYTE const*>(u"abc"), 6));
  EXPECT_EQ(CXString(u"abc"), m_printer->GetPrinterDataString(u"PrinterDriverData", u"Bare"));

  EXPECT_TRUE(m_printer->DeletePrinterDataW(u"Text"));
  EXPECT_FALSE(m_printer->DeletePrinterDataW(u"Text")) << "a missing value is not deleted";
  EXPECT_TRUE(m_printer->DeletePrinterDataExW(m_printer->GetPrinterHandle(), u"TalmoKey", u"Bytes"));
  EXPECT_EQ(nullptr, m_printer->GetPrinterDataExW(u"TalmoKey", u"Bytes"));
}

TEST_F(PrinterDataTest, WritesByNameNeedTheRightToAdministerThePrinter) {
  BYTE const bytes[] = {9};
  ActingUser user(kStandardUser);
  Printer printer;
  EXPECT_FALSE(printer.SetPrinterDataExW(CXString(kPrinter), u"PrinterDriverData", u"Denied", REG_BINARY, bytes, 1));
  EXPECT_FALSE(printer.SetCrc32PrinterData(CXString(kPrinter), u"Denied", REG_BINARY, bytes, 1));
  EXPECT_FALSE(printer.DeletePrinterDataW(CXString(kPrinter), u"Denied"));
  EXPECT_EQ(nullptr, printer.GetPrinterDataW(CXString(u"No Such Printer"), u"Denied"));
}

TEST_F(PrinterDataTest, ReadCopesWithAValueGrowingInAnotherProcess) {
  HANDLE handle = m_printer->GetPrinterHandle();
  ASSERT_TRUE(WriteGrowingValue(handle, 10));
  spoolershim::Scope shim;
  bool written = false;
  // Right after the size query, a second process of this program rewrites the value longer.
  shim->afterGetPrinterDataEx = [&](int call, DWORD) {
    if (call != 1) return;
    written = tlm::testing::RunSelfAs("tlm-writer", "PrinterDataWriterChild.WritesTheGrowingValueWhenAsked",
                                      {std::string(kWriterVariable) + "=4000"}) == 0;
  };
  BYTE* value = m_printer->GetPrinterDataW(u"Growing");
  ASSERT_TRUE(written);
  ASSERT_NE(nullptr, value);
  EXPECT_EQ(4000u, m_printer->GetPrinterDataSize());
  EXPECT_EQ(std::vector<BYTE>(4000, 'g'), std::vector<BYTE>(value, value + 4000));
  EXPECT_EQ(3, shim->getPrinterDataExCalls) << "size query, read, one retry";
}

TEST_F(PrinterDataTest, ReadGivesUpOnAValueThatNeverStopsGrowing) {
  HANDLE handle = m_printer->GetPrinterHandle();
  struct Case {
    int growths;   // writes between calls, the first right after the size query
    bool read;     // whether the read still succeeds
    int calls;     // spooler reads made
  } const cases[] = {{1, true, 3}, {5, true, 7}, {6, false, 7}, {50, false, 7}};
  for (auto const& c : cases) {
    ASSERT_TRUE(WriteGrowingValue(handle, 16));
    spoolershim::Scope shim;
    DWORD length = 16;
    shim->afterGetPrinterDataEx = [&](int call, DWORD) {
      if (call <= c.growths) WriteGrowingValue(handle, length += 100);
    };
    BYTE* value = m_printer->GetPrinterDataW(u"Growing");
    EXPECT_EQ(c.read, value != nullptr) << c.growths;
    EXPECT_EQ(c.calls, shim->getPrinterDataExCalls) << c.growths;
    if (c.read) {
      EXPECT_EQ(length, m_printer->GetPrinterDataSize()) << c.growths;
    } else {
      EXPECT_EQ(static_cast<DWORD>(ERROR_MORE_DATA), ::GetLastError()) << c.growths;
      EXPECT_EQ(0u, m_printer->GetPrinterDataSize()) << c.growths;
    }
  }
}

TEST_F(PrinterDataTest, ChecksumGuardedValuesRoundTripAndDamageReadsAsMissing) {
  std::vector<std::vector<BYTE>> const payloads = {{}, {0x42}, {'T', 'a', 'l', 'm', 'o'}, std::vector<BYTE>(1000, 0xA5)};
  for (auto const& payload : payloads) {
    ASSERT_TRUE(m_printer->SetCrc32PrinterData(u"TlmDeviceSettings", REG_BINARY, payload.data(),
                                               static_cast<DWORD>(payload.size())));
    Printer reader(CXString(kPrinter), false);
    BYTE* read = reader.GetCrc32PrinterData(u"TlmDeviceSettings");
    ASSERT_NE(nullptr, read) << payload.size();
    EXPECT_EQ(payload.size(), reader.GetCrc32PrinterDataSize());
    EXPECT_EQ(payload, std::vector<BYTE>(read, read + payload.size()));

    // The stored checksum is the standard CRC-32, as python3's zlib computes it.
    BYTE* stored = reader.GetPrinterDataW(u"TlmDeviceSettings");
    ASSERT_NE(nullptr, stored);
    DWORD crc = stored[0] | stored[1] << 8 | stored[2] << 16 | static_cast<DWORD>(stored[3]) << 24;
    std::string expected = RunAndRead({"python3", "-c", "import sys,zlib; print(zlib.crc32(bytes.fromhex(sys.argv[1])))",
                                       Hex(payload.data(), payload.size())});
    EXPECT_EQ(std::to_string(crc) + "\n", expected) << payload.size();
  }

  // One byte changed behind the driver's back: the value reads as missing and the buffer empties.
  BYTE const payload[] = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(m_printer->SetCrc32PrinterData(u"Guarded", REG_BINARY, payload, sizeof(payload)));
  ByteBuffer stored(m_printer->GetPrinterDataPtr(), m_printer->GetPrinterDataSize());
  stored[7] ^= 0x01;
  ASSERT_TRUE(m_printer->SetPrinterDataW(u"Guarded", REG_BINARY, stored.data(), stored.getDword()));
  EXPECT_EQ(nullptr, m_printer->GetCrc32PrinterData(u"Guarded"));
  EXPECT_EQ(0u, m_printer->GetPrinterDataSize());
  EXPECT_EQ(0u, m_printer->GetCrc32PrinterDataSize());

  for (DWORD length : {1u, 2u, 3u}) {
    ASSERT_TRUE(m_printer->SetPrinterDataW(u"Short", REG_BINARY, payload, length));
    EXPECT_EQ(nullptr, m_printer->GetCrc32PrinterData(CXString(kPrinter), u"Short")) << length;
  }
}

}  // namespace
