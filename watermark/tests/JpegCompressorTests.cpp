// Tests of the JPEG rows: images decoded by djpeg to their own size, write failures retried,
// a write that keeps failing leaving the rows uncompressed, and the private temporary file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../environment/tests/OutsideTools.h"
#include "JpegCompressor.h"
#include "TempRoot.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Rows of a soft gradient, which JPEG makes far smaller than the raw bytes.
Bytes Gradient(int width, int height, int components) {
  Bytes rows;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c) rows.push_back(static_cast<unsigned char>((x + y + c * 40) & 0xFF));
  return rows;
}

// The width, height and form ("P5" gray, "P6" colour) djpeg reads from a JPEG file.
std::string DjpegHeader(ByteBuffer const& jpeg, std::filesystem::path const& folder) {
  tlm::testing::WriteFile(folder / "image.jpg", std::string(jpeg.begin(), jpeg.end()));
  auto run = tlm::testing::RunTool({tlm::testing::FindTool("djpeg"), "-pnm", "image.jpg"}, folder);
  if (run.exitCode != 0) return "djpeg failed: " + run.out;
  std::size_t third = run.out.find('\n', run.out.find('\n') + 1);
  return run.out.substr(0, third);
}

// A write that fails the first `failures` times it is called, then writes.
struct FailingWrites {
  int failures = 0;
  int calls = 0;
  static ssize_t Write(int fd, void const* bytes, size_t count, void* context) {
    auto* self = static_cast<FailingWrites*>(context);
    if (self->calls++ < self->failures) return -1;
    return ::write(fd, bytes, count);
  }
};

class JpegRows : public ::testing::Test {
 protected:
  tlm::testing::TempRoot root;
};

TEST_F(JpegRows, AnImageInSeveralCallsDecodesToItsOwnSize) {
  if (tlm::testing::FindTool("djpeg").empty()) GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is not installed";
  struct Case {
    int width, height;
    bool colour;
    char const* header;
  } const cases[] = {{64, 48, true, "P6\n64 48"}, {300, 200, false, "P5\n300 200"}, {1, 1, false, nullptr}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.width);
    JpegCompressor jpeg;
    int components = c.colour ? 3 : 1;
    Bytes rows = Gradient(c.width, c.height, components);
    ByteBuffer out;
    std::size_t stride = static_cast<std::size_t>(c.width * components);
    int half = c.height / 2;
    if (half > 0) {
      EXPECT_EQ(jpeg.CompressRows(rows.data(), half, c.width, c.height, c.colour, out), 0);
    }
    int size = jpeg.CompressRows(rows.data() + stride * static_cast<std::size_t>(half), c.height - half, c.width,
                                 c.height, c.colour, out);
    if (!c.header) {
      EXPECT_EQ(size, -1);  // one pixel: the JPEG is never smaller than the raw byte
      continue;
    }
    ASSERT_GT(size, 0);
    EXPECT_LT(static_cast<std::size_t>(size), rows.size());
    EXPECT_EQ(out.size(), static_cast<std::size_t>(size));
    EXPECT_EQ(DjpegHeader(out, root.Path()), c.header);
  }
}

TEST_F(JpegRows, AWriteThatFailsOnceIsRetriedAndOneThatKeepsFailingLeavesTheRowsUncompressed) {
  if (tlm::testing::FindTool("djpeg").empty()) GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is not installed";
  struct Case {
    char const* what;
    int width, height;
    int failures;
    bool compressed;
  } const cases[] = {
      // Small images reach the file in the last write, large ones also through the full area.
      {"small, fails once", 32, 32, 1, true},
      {"large, fails once", 400, 300, 1, true},
      {"small, fails three times", 32, 32, 3, false},
      {"large, fails three times", 400, 300, 3, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    JpegCompressor jpeg;
    FailingWrites writes{c.failures};
    jpeg.SetWriteFunction(FailingWrites::Write, &writes);
    Bytes rows = Gradient(c.width, c.height, 3);
    ByteBuffer out;
    int size = jpeg.CompressRows(rows.data(), c.height, c.width, c.height, true, out);
    if (!c.compressed) {
      EXPECT_EQ(size, -1);
      continue;
    }
    ASSERT_GT(size, 0);
    EXPECT_EQ(DjpegHeader(out, root.Path()), "P6\n" + std::to_string(c.width) + " " + std::to_string(c.height));
  }
}

TEST_F(JpegRows, TheTemporaryFileCountsOnlyWhatReachedIt) {
  JpegCompressor jpeg;
  unsigned char bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(jpeg.WriteTempFile(bytes, 10), -1);  // not open
  EXPECT_EQ(jpeg.SeekTempFile(0), -1);
  EXPECT_EQ(jpeg.FlushTempFile(), -1);
  ASSERT_TRUE(jpeg.OpenTempFile());
  FailingWrites writes{1};
  jpeg.SetWriteFunction(FailingWrites::Write, &writes);
  EXPECT_EQ(jpeg.WriteTempFile(bytes, 10), 10);
  EXPECT_EQ(jpeg.Position(), 10);
  EXPECT_EQ(jpeg.Size(), 10);
  writes = FailingWrites{3};
  EXPECT_EQ(jpeg.WriteTempFile(bytes, 4), -1);
  EXPECT_EQ(jpeg.Position(), 10);
  jpeg.PendingCount() = 3;
  writes = FailingWrites{3};
  EXPECT_EQ(jpeg.FlushTempFile(), -1);
  EXPECT_EQ(jpeg.PendingCount(), 3);  // the bytes stay pending
  writes = FailingWrites{3};
  EXPECT_EQ(jpeg.SeekTempFile(4), -1);  // its flush fails
  writes = FailingWrites{0};
  EXPECT_EQ(jpeg.SeekTempFile(4), 4);
  EXPECT_EQ(jpeg.PendingCount(), 0);
  EXPECT_EQ(jpeg.Size(), 13);
}

TEST_F(JpegRows, TheTemporaryFileIsPrivateAndGoesWithItsMaker) {
  std::string name;
  {
    JpegCompressor jpeg;
    ASSERT_TRUE(jpeg.OpenTempFile());
    name = jpeg.TempFileName();
    struct stat st {};
    ASSERT_EQ(::lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(std::filesystem::path(name).filename().string().rfind("JPG", 0), 0u);
    ASSERT_TRUE(jpeg.OpenTempFile());  // a new file; the earlier one is deleted
    EXPECT_NE(jpeg.TempFileName(), name);
    EXPECT_FALSE(std::filesystem::exists(name));
    name = jpeg.TempFileName();
  }
  EXPECT_FALSE(std::filesystem::exists(name));
}

}  // namespace
