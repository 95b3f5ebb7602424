// Cabinet file objects and the engine: memory-file reads, writes and seeks, the shared table,
// and one-file cabinets made and expanded in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CabBufferAsFile.h"
#include "CabCompressionContext.h"
#include "CabDecompressionContext.h"
#include "CabFile.h"
#include "CabFileObjectManager.h"
#include "ExceptionClasses.h"
#include "MicrosoftCabinetLibrary.h"
#include "TempRoot.h"

namespace {

ByteBuffer Bytes(std::vector<unsigned char> const& v) { return ByteBuffer(v.begin(), v.end()); }

TEST(CabBufferAsFileTest, ReadsStopAtTheData) {
  ByteBuffer data = Bytes({1, 2, 3, 4, 5});
  CabBufferAsFile file("m", data, nullptr, true);
  int error = 0;
  std::int64_t handle = file.OpenCabFile(0, 0, error);
  unsigned char out[4];
  EXPECT_EQ(file.ReadCabFile(handle, out, 4, error), 4u);
  EXPECT_EQ(file.ReadCabFile(handle, out, 4, error), 1u);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(file.ReadCabFile(handle, out, 4, error), 0u);
  std::int64_t second = file.OpenCabFile(0, 0, error);
  EXPECT_NE(second, handle);
  EXPECT_EQ(file.ReadCabFile(second, out, 2, error), 2u);
  EXPECT_EQ(out[0], 1);
  EXPECT_THROW(file.ReadCabFile(handle + 1000, out, 1, error), ExceptionFileOperationCompression);
}

TEST(CabBufferAsFileTest, WritesGrowBuffersButNotArrays) {
  ByteBuffer grown;
  CabBufferAsFile buffer("b", grown, nullptr, true);
  unsigned char array[8] = {7, 7, 7, 7, 7, 7, 7, 7};
  CabBufferAsFile fixed("a", array, 8, 0, nullptr, true);
  unsigned char ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  int error = 0;
  std::int64_t b = buffer.OpenCabFile(0, 0, error);
  std::int64_t a = fixed.OpenCabFile(0, 0, error);
  EXPECT_EQ(buffer.SeekCabFile(b, 3, 0, error), 3);
  EXPECT_EQ(buffer.WriteCabFile(b, ten, 10, error), 10u);
  EXPECT_EQ(grown, Bytes({0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(fixed.SeekCabFile(a, 3, 0, error), 3);
  EXPECT_EQ(fixed.WriteCabFile(a, ten, 10, error), static_cast<unsigned int>(-1));
  EXPECT_EQ(std::vector<unsigned char>(array, array + 8), std::vector<unsigned char>(8, 7));
}

TEST(CabBufferAsFileTest, SeeksAreChecked) {
  ByteBuffer data = Bytes({1, 2, 3});
  CabBufferAsFile file("s", data, nullptr, true);
  int error = 0;
  std::int64_t handle = file.OpenCabFile(0, 0, error);
  struct Case {
    LONG offset;
    int origin;
    LONG expected;
  };
  for (Case c : {Case{-1, 0, -1}, Case{0, 2, 3}, Case{1, 0, 1}, Case{1, 1, 2}, Case{0, 5, -1}}) {
    error = 0;
    EXPECT_EQ(file.SeekCabFile(handle, c.offset, c.origin, error), c.expected);
    EXPECT_EQ(error, c.expected == -1 ? 9 : 0);
  }
  EXPECT_NE(file.GetErrorDetails().Find(u"illegal seek position results!"), -1);
}

TEST(CabBufferAsFileTest, TemporaryFilesNeedRoomForTheirName) {
  ByteBuffer data;
  CabBufferAsFile file("t", data, nullptr, true);
  char small[4];
  EXPECT_EQ(file.GetTempCabFile(small, sizeof small), nullptr);
  EXPECT_NE(file.GetErrorDetails().Find(u"Failed to copy the temporary file name"), -1);
  char name[256];
  auto temp = file.GetTempCabFile(name, sizeof name);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(std::strncmp(name, "cbaf0x", 6), 0);
}

TEST(CabFileObjectManagerTest, FindsRegisteredFilesAndMakesDiskFilesOtherwise) {
  ByteBuffer data;
  CabBufferAsFile file("known", data, nullptr, true);
  {
    CabFileObjectManager manager;
    manager.AddCabAbstractFile(file);
    CabFileAgent known = manager.GetCabAbstractFile("known", nullptr);
    EXPECT_EQ(known.Get(), &file);
    EXPECT_FALSE(known.IsOwned());
    CabFileAgent other = manager.GetCabAbstractFile("C:\\other", nullptr);
    EXPECT_TRUE(other.IsOwned());
    EXPECT_NE(dynamic_cast<CabFile*>(other.Get()), nullptr);
  }
  EXPECT_EQ(CabFileObjectManager::GetNumberOfEntries(), 0u);
}

TEST(CabEngineTest, CompressesAndExpandsInMemory) {
  for (std::size_t size : {1u, 32769u}) {
    SCOPED_TRACE(size);
    ByteBuffer source(size, 0);
    for (std::size_t i = 0; i < size; ++i) source[i] = static_cast<unsigned char>(i * 31 / 7);
    ByteBuffer cabinet;
    {
      CabBufferAsFile input("//Uncompressed-Data//", source.data(), static_cast<LONG>(size), static_cast<LONG>(size),
                            nullptr, true);
      CabBufferAsFile output("//Compressed-Data//", cabinet, nullptr, true);
      CabCompressionContext context(input, output);
      context.CompressSourceFile();
    }
    // One folder (byte 26), one file (28), set 12345 (32), MSZIP (folder at 36 + 6), the full name.
    ASSERT_GT(cabinet.size(), 60u);
    EXPECT_EQ(cabinet[26], 1);
    EXPECT_EQ(cabinet[28], 1);
    EXPECT_EQ(cabinet[32] | (cabinet[33] << 8), 12345);
    EXPECT_EQ(cabinet[42], 1);
    EXPECT_EQ(std::memcmp(cabinet.data() + 60, "//Uncompressed-Data//", 22), 0);
    EXPECT_EQ(CabFileObjectManager::GetNumberOfEntries(), 0u);

    ByteBuffer back;
    {
      CabBufferAsFile input("//Compressed-Data//", cabinet, nullptr, true);
      CabBufferAsFile output("//Uncompressed-Data//", back, nullptr, true);
      CabDecompressionContext context(input, output);
      context.DecompressSourceFile();
    }
    EXPECT_EQ(back, source);
  }
}

TEST(CabEngineTest, RefusesInputThatIsNoCabinetAndSkipsUnknownEntries) {
  ByteBuffer text = Bytes({'n', 'o', 't', ' ', 'a', ' ', 'c', 'a', 'b'});
  ByteBuffer out = Bytes({5});
  {
    CabBufferAsFile input("//Compressed-Data//", text, nullptr, true);
    CabBufferAsFile output("//Uncompressed-Data//", out, nullptr, true);
    CabDecompressionContext context(input, output);
    EXPECT_THROW(context.DecompressSourceFile(), ExceptionCompression);
  }
  EXPECT_EQ(out, Bytes({5}));

  ByteBuffer source = Bytes({1, 2, 3});
  ByteBuffer cabinet;
  {
    CabBufferAsFile input("other-name", source.data(), 3, 3, nullptr, true);
    CabBufferAsFile output("//Compressed-Data//", cabinet, nullptr, true);
    CabCompressionContext context(input, output);
    context.CompressSourceFile();
  }
  {
    CabBufferAsFile input("//Compressed-Data//", cabinet, nullptr, true);
    CabBufferAsFile output("//Uncompressed-Data//", out, nullptr, true);
    CabDecompressionContext context(input, output);
    context.DecompressSourceFile();
  }
  EXPECT_EQ(out, Bytes({5}));
  EXPECT_EQ(CabFileObjectManager::GetNumberOfEntries(), 0u);
}

TEST(MicrosoftCabinetLibraryTest, BindsTheCabinetLibraryByName) {
  tlm::testing::TempRoot root;
  MicrosoftCabinetLibrary library;
  EXPECT_EQ(MicrosoftCabinetLibrary::GetFciCreatePfn(), &FCICreate);
  EXPECT_EQ(MicrosoftCabinetLibrary::GetFdiCopyPfn(), &FDICopy);
  EXPECT_EQ(MicrosoftCabinetLibrary::GetFdiDestroyPfn(), &FDIDestroy);
}

}  // namespace
