// Tests of the pass-through escape buffer over a printer DC of a test job: the blocks it sends,
// read back from the job's spool file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../../environment/tests/OutsideTools.h"
#include "CExtEscape.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "tlmwin/ui.h"

namespace {

// A printer of its own root, a DC over it and one running job.
class EscapeJob : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = CreateDCW(nullptr, u"Escape Test", nullptr, nullptr);
    ASSERT_NE(dc_, nullptr);
    DOCINFOW info{sizeof(DOCINFOW), u"escapes", nullptr, nullptr, 0};
    job_ = StartDocW(dc_, &info);
    ASSERT_GT(job_, 0);
  }
  void TearDown() override {
    if (dc_) DeleteDC(dc_);
  }
  // The job's data so far.
  std::string Spooled() const {
    char name[32];
    std::snprintf(name, sizeof name, "%05d.SPL", job_);
    return tlm::testing::ReadFile(root_.Path() / "spool" / "PRINTERS" / name);
  }

  tlm::testing::TempRoot root_;
  tlm::testing::TestPrinter printer_{u"Escape Test", u"Escape Test Driver"};
  HDC dc_ = nullptr;
  int job_ = 0;
};

TEST_F(EscapeJob, FullBlocksGoAtOnceAndTheRestAtDestruction) {
  struct Case {
    char const* what;
    std::size_t count;
    std::size_t atOnce;  // bytes in the job while the buffer lives
  } const cases[] = {
      {"65533 bytes: one block at once", 65533, 65533},
      {"65534 bytes: one block, one byte at destruction", 65534, 65533},
      {"two blocks and a bit", 2 * 65533 + 10, 2 * 65533},
      {"nothing waiting: nothing sent", 0, 0},
  };
  std::string expected;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes(c.count, '\0');
    for (std::size_t i = 0; i < c.count; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    {
      CExtEscape escape(dc_);
      EXPECT_TRUE(escape.SendBlockToBuffer(reinterpret_cast<unsigned char const*>(bytes.data()), static_cast<DWORD>(c.count)));
      EXPECT_EQ(Spooled().size(), expected.size() + c.atOnce);
    }
    expected += bytes;
    EXPECT_TRUE(Spooled() == expected) << Spooled().size() << " bytes, expected " << expected.size();
  }
}

TEST_F(EscapeJob, FormattedTextsOfAnyLengthAreSentWhole) {
  std::string longText(5000, 'x');
  {
    CExtEscape escape(dc_);
    escape.SendFormattedString("%s|%d", longText.c_str(), 42);  // far longer than twice the format
    escape.SendFormattedString("%s", "");
    escape.SendFormattedString(nullptr);
    EXPECT_TRUE(escape.SendString("\x1b%-12345X"));
    escape.FlushBuffer();
    EXPECT_EQ(Spooled(), longText + "|42" + "\x1b%-12345X");
  }
  EXPECT_EQ(Spooled(), longText + "|42" + "\x1b%-12345X");
}

TEST_F(EscapeJob, WithoutADeviceContextNothingIsSentAndTheDataWaits) {
  CExtEscape escape(nullptr);
  unsigned char bytes[3] = {1, 2, 3};
  EXPECT_FALSE(escape.SendBlockToBuffer(bytes, 3));
  EXPECT_FALSE(escape.SendBlockToBuffer(nullptr, 3));
  escape.SetHDC(dc_);
  EXPECT_TRUE(escape.SendBlockToBuffer(bytes, 3));
  EXPECT_TRUE(escape.SendBlockToBuffer(bytes, 0));
  escape.SetHDC(nullptr);
  escape.FlushBuffer();
  EXPECT_EQ(Spooled(), "");
  escape.SetHDC(dc_);
  escape.FlushBuffer();
  EXPECT_EQ(Spooled(), std::string("\x01\x02\x03", 3));
}

}  // namespace
