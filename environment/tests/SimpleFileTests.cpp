// Tests of SimpleFile: byte-order marks in both encoding modes, byte ranges, replacing and
// extending files, read-only files and the failures of each operation, in a fresh system root.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ExceptionClasses.h"
#include "SimpleFile.h"
#include "TempRoot.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

class SimpleFileTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(Folder()); }

  // The Linux folder behind C:\data.
  fs::path Folder() const { return root.Path() / "c" / "data"; }
  static CXString WindowsPath(char16_t const* name) { return CXString(u"C:\\data\\") + name; }

  void Store(std::string const& name, Bytes const& bytes) const {
    std::ofstream out(Folder() / name, std::ios::binary);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  Bytes Stored(std::string const& name) const {
    std::ifstream in(Folder() / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(Folder())) names.push_back(entry.path().filename().string());
    return names;
  }
  static bool IsReadOnly(CXString const& path) { return GetFileAttributesW(path) & FILE_ATTRIBUTE_READONLY; }

  tlm::testing::TempRoot root;
};

TEST_F(SimpleFileTest, WholeFileReadsKeepOrRemoveTheByteOrderMark) {
  struct Case {
    Bytes stored;  // ENCODING_AS_STORED reads exactly these
    Bytes withoutBom;
  } cases[] = {
      {{}, {}},
      {{0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x41}, {0x00, 0x00, 0x00, 0x41}},
      {{0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00}, {0x41, 0x00, 0x00, 0x00}},
      {{0xFF, 0xFE, 0x00, 0x00}, {}},
      {{0xFE, 0xFF, 0x00, 0x41}, {0x00, 0x41}},
      {{0xFF, 0xFE, 0x41, 0x00}, {0x41, 0x00}},
      {{0xFF, 0xFE, 0x00}, {0x00}},
      {{0xEF, 0xBB, 0xBF, 'a', 'b'}, {'a', 'b'}},
      {{0xEF, 0xBB}, {0xEF, 0xBB}},
      {{0xFF}, {0xFF}},
      {{'p', 'l', 'a', 'i', 'n'}, {'p', 'l', 'a', 'i', 'n'}},
  };
  for (Case const& c : cases) {
    Store("bom.txt", c.stored);
    ByteBuffer asStored, withoutBom;
    SimpleFile(WindowsPath(u"bom.txt"), SimpleFile::ENCODING_AS_STORED).ReadTheFile(asStored);
    SimpleFile(WindowsPath(u"bom.txt"), SimpleFile::ENCODING_WITHOUT_BOM).ReadTheFile(withoutBom);
    EXPECT_EQ(Bytes(asStored.begin(), asStored.end()), c.stored);
    EXPECT_EQ(Bytes(withoutBom.begin(), withoutBom.end()), c.withoutBom) << c.stored.size() << " bytes stored";
  }
}

TEST_F(SimpleFileTest, ReadFailuresRaiseAndLeaveTheBufferAlone) {
  Store("short.bin", {1, 2, 3, 4, 5});
  ByteBuffer buffer(3, 0x7E);
  SimpleFile missing(WindowsPath(u"missing.bin"), SimpleFile::ENCODING_AS_STORED);
  EXPECT_THROW(missing.ReadTheFile(buffer), ExceptionCreateFileForReading);
  EXPECT_THROW(missing.ReadFromTheFile(FILE_SHARE_READ, 0, 1, buffer), ExceptionCreateFileForReading);
  EXPECT_THROW(SimpleFile(CXString(u"C:\\data"), SimpleFile::ENCODING_AS_STORED).ReadTheFile(buffer),
               ExceptionCreateFileForReading);

  SimpleFile file(WindowsPath(u"short.bin"), SimpleFile::ENCODING_AS_STORED);
  EXPECT_THROW(file.ReadFromTheFile(FILE_SHARE_READ, 3, 3, buffer), ExceptionReadFile);
  EXPECT_THROW(file.ReadFromTheFile(FILE_SHARE_READ, 9, 1, buffer), ExceptionReadFile);
  EXPECT_EQ(buffer, ByteBuffer(3, 0x7E));

  // A file held open without read sharing cannot be opened for reading.
  HANDLE exclusive = CreateFileW(WindowsPath(u"short.bin"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  EXPECT_THROW(file.ReadTheFile(buffer), ExceptionCreateFileForReading);
  CloseHandle(exclusive);
}

TEST_F(SimpleFileTest, ByteRangesAreReadExactly) {
  Store("range.bin", {0, 1, 2, 3, 4, 5, 6, 7});
  SimpleFile file(WindowsPath(u"range.bin"), SimpleFile::ENCODING_WITHOUT_BOM);
  struct Case {
    DWORD offset, count;
    Bytes expected;
  } cases[] = {{0, 8, {0, 1, 2, 3, 4, 5, 6, 7}}, {2, 3, {2, 3, 4}}, {7, 1, {7}}, {8, 0, {}}, {0, 0, {}}};
  for (Case const& c : cases) {
    ByteBuffer buffer(2, 9);
    file.ReadFromTheFile(FILE_SHARE_READ | FILE_SHARE_WRITE, c.offset, c.count, buffer);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.end()), c.expected) << c.offset << "+" << c.count;
  }
}

TEST_F(SimpleFileTest, WholeFileWritesReplaceTheFileAndLeaveNothingBeside) {
  Store("out.bin", {9, 9, 9, 9, 9, 9});
  SimpleFile file(WindowsPath(u"out.bin"), SimpleFile::ENCODING_AS_STORED);
  ByteBuffer content(Bytes{1, 2, 3}.data(), 3);
  file.WriteTheFile(content, SimpleFile::KEEP_ATTRIBUTES);
  EXPECT_EQ(Stored("out.bin"), (Bytes{1, 2, 3}));
  file.WriteTheFile(ByteBuffer(), SimpleFile::KEEP_ATTRIBUTES);
  EXPECT_EQ(Stored("out.bin"), Bytes{});

  SimpleFile fresh(WindowsPath(u"fresh.bin"), SimpleFile::ENCODING_AS_STORED);
  fresh.WriteTheFile(content, SimpleFile::MAKE_WRITABLE);
  EXPECT_EQ(Stored("fresh.bin"), (Bytes{1, 2, 3}));
  EXPECT_EQ(FolderNames().size(), 2u) << "no temporary file stays behind";
}

TEST_F(SimpleFileTest, ReadOnlyFilesNeedTheWritableAction) {
  Store("ro.bin", {4, 5, 6});
  CXString path = WindowsPath(u"ro.bin");
  ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_READONLY));
  SimpleFile file(path, SimpleFile::ENCODING_AS_STORED);
  ByteBuffer content(Bytes{7}.data(), 1);

  EXPECT_THROW(file.WriteTheFile(content, SimpleFile::KEEP_ATTRIBUTES), ExceptionCreateFileForWriting);
  EXPECT_THROW(file.WriteTheFile(content, static_cast<SimpleFile::FileAttributeActionEnum>(7)),
               ExceptionCreateFileForWriting);
  EXPECT_THROW(file.WriteToTheFile(FILE_SHARE_READ, 0, 1, content.data(), SimpleFile::KEEP_ATTRIBUTES),
               ExceptionCreateFileForWriting);
  EXPECT_EQ(Stored("ro.bin"), (Bytes{4, 5, 6})) << "a refused write keeps the old content";
  EXPECT_FALSE(SimpleFile::DeleteTheFile(path, SimpleFile::KEEP_ATTRIBUTES));
  EXPECT_EQ(FolderNames().size(), 1u);

  file.WriteTheFile(content, SimpleFile::MAKE_WRITABLE);
  EXPECT_EQ(Stored("ro.bin"), Bytes{7});
  EXPECT_FALSE(IsReadOnly(path));

  ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(file.EnsureFileIsWritable());
  EXPECT_EQ(GetFileAttributesW(path) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), FILE_ATTRIBUTE_HIDDEN);
  EXPECT_TRUE(SimpleFile::EnsureFileIsWritable(path)) << "already writable";
  EXPECT_FALSE(SimpleFile::EnsureFileIsWritable(WindowsPath(u"missing.bin")));

  ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(SimpleFile::DeleteTheFile(path, SimpleFile::MAKE_WRITABLE));
  EXPECT_FALSE(file.FileExists());
  EXPECT_FALSE(file.DeleteTheFile(SimpleFile::KEEP_ATTRIBUTES)) << "nothing left to delete";
}

TEST_F(SimpleFileTest, PartialWritesKeepTheRestAndExtendTheFile) {
  SimpleFile file(WindowsPath(u"part.bin"), SimpleFile::ENCODING_AS_STORED);
  unsigned char const first[] = {1, 2, 3, 4};
  file.WriteToTheFile(FILE_SHARE_READ, 0, 4, first, SimpleFile::KEEP_ATTRIBUTES);
  EXPECT_EQ(Stored("part.bin"), (Bytes{1, 2, 3, 4})) << "a missing file is created";
  unsigned char const middle[] = {8, 9};
  file.WriteToTheFile(FILE_SHARE_READ, 1, 2, middle, SimpleFile::KEEP_ATTRIBUTES);
  EXPECT_EQ(Stored("part.bin"), (Bytes{1, 8, 9, 4}));
  file.WriteToTheFile(0, 6, 2, middle, SimpleFile::MAKE_WRITABLE);
  Bytes extended = Stored("part.bin");
  ASSERT_EQ(extended.size(), 8u);
  EXPECT_EQ(Bytes(extended.begin(), extended.begin() + 4), (Bytes{1, 8, 9, 4}));
  EXPECT_EQ(Bytes(extended.begin() + 6, extended.end()), (Bytes{8, 9}));
}

TEST_F(SimpleFileTest, WritesIntoAMissingFolderOrAFolderRaise) {
  ByteBuffer content(Bytes{1}.data(), 1);
  EXPECT_THROW(SimpleFile(CXString(u"C:\\nowhere\\x.bin"), SimpleFile::ENCODING_AS_STORED)
                   .WriteTheFile(content, SimpleFile::KEEP_ATTRIBUTES),
               ExceptionCreateFileForWriting);
  EXPECT_THROW(SimpleFile(CXString(u"C:\\data"), SimpleFile::ENCODING_AS_STORED)
                   .WriteTheFile(content, SimpleFile::KEEP_ATTRIBUTES),
               ExceptionCreateFileForWriting);
  EXPECT_THROW(SimpleFile(CXString(u"C:\\nowhere\\x.bin"), SimpleFile::ENCODING_AS_STORED)
                   .WriteToTheFile(0, 0, 1, content.data(), SimpleFile::KEEP_ATTRIBUTES),
               ExceptionCreateFileForWriting);
}

TEST_F(SimpleFileTest, ExistenceCountsFilesHeldExclusivelyButNotFolders) {
  Store("held.bin", {1});
  CXString held = WindowsPath(u"held.bin");
  EXPECT_TRUE(SimpleFile::DoesFileExist(held));
  EXPECT_FALSE(SimpleFile::DoesFileExist(WindowsPath(u"missing.bin")));
  EXPECT_FALSE(SimpleFile::DoesFileExist(CXString(u"C:\\data")));

  HANDLE exclusive = CreateFileW(held, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SimpleFile::DoesFileExist(held));
  EXPECT_TRUE(SimpleFile(held, SimpleFile::ENCODING_AS_STORED).FileExists());
  CloseHandle(exclusive);
  EXPECT_EQ(SimpleFile(held, SimpleFile::ENCODING_WITHOUT_BOM).GetFullFileName(), held);
}

}  // namespace
