// Tests of the memory-pool descriptor (geometry and its one-line dump text) and of the
// defaults-file extensions.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CXString.h"
#include "DefaultsFileExtensions.h"
#include "FixedBlockSizeMemoryPool.h"
#include "tlmwin/unicode.h"

namespace {

// Formatting takes two calls: a null buffer with count 0 only asks for the size, which includes
// the terminator, and the second call fills a buffer of exactly that size. The '#' filling makes a
// missing terminator visible, and the terminator is dropped before the conversion so that callers
// compare the text alone.
std::string DumpLine(MemoryPoolDescriptor const& descriptor) {
  std::uint64_t needed = FixedBlockSizeMemoryPool::FormatDumpLine(descriptor, nullptr, 0);
  std::u16string line(needed, u'#');
  EXPECT_EQ(FixedBlockSizeMemoryPool::FormatDumpLine(descriptor, line.data(), static_cast<std::uint32_t>(needed)), needed);
  EXPECT_EQ(line.back(), u'\0');
  line.pop_back();
  return tlm::platform::Utf16ToUtf8(line);
}

// Blocks are raised to at least 8 bytes and chunks to at least 2 blocks, while the object size is
// stored as it was asked for. An object size of 7 with 2 blocks thus gives 8-byte blocks but still
// reports 7.
TEST(MemoryPoolDescriptor, GeometryIsRaisedToItsMinimums) {
  struct Case {
    std::uint64_t objectSize, blocksPerChunk, blockSize, chunkBlocks;
  };
  Case const cases[] = {{0, 0, 8, 2}, {4, 1, 8, 2}, {7, 2, 8, 2}, {8, 3, 8, 3}, {100, 64, 100, 64}};
  for (Case const& c : cases) {
    MemoryPoolDescriptor descriptor;
    EXPECT_EQ(FixedBlockSizeMemoryPool::InitializeBlock(&descriptor, u"P", c.objectSize, c.blocksPerChunk), &descriptor);
    EXPECT_EQ(descriptor.m_pFreeBlockList, nullptr);
    EXPECT_EQ(descriptor.m_ui64ObjectSize, c.objectSize);
    EXPECT_EQ(descriptor.m_ui64BlockSize, c.blockSize) << c.objectSize;
    EXPECT_EQ(descriptor.m_ui64BlocksPerChunk, c.chunkBlocks) << c.blocksPerChunk;
  }
}

TEST(MemoryPoolDescriptor, NameKeepsAtMost63Characters) {
  for (std::size_t length : {0u, 1u, 63u, 64u, 200u}) {
    std::u16string name(length, u'n');
    MemoryPoolDescriptor descriptor;
    // Without this filling, zeros that happened to be in the array could pass for the padding
    // checked below.
    std::fill(std::begin(descriptor.m_szName), std::end(descriptor.m_szName), u'#');
    FixedBlockSizeMemoryPool::InitializeBlock(&descriptor, name.c_str(), 8, 2);
    // The name field has 64 characters, the last kept for the terminator: a name of 64 or 200
    // characters is cut to 63, and a shorter one is followed by zeros up to the end of the field.
    std::size_t kept = std::min<std::size_t>(length, 63);
    EXPECT_EQ(std::u16string(descriptor.m_szName), name.substr(0, kept)) << length;
    for (std::size_t i = kept; i < 64; ++i) EXPECT_EQ(descriptor.m_szName[i], 0) << length << " " << i;
  }
}

TEST(MemoryPoolDescriptor, DumpLineTellsWhetherBlocksAreFree) {
  MemoryPoolDescriptor descriptor;
  // The request is below both minimums on purpose: 4-byte objects get 8-byte blocks, one block
  // becomes two, and so the chunk size in the text is 2 * 8 = 16.
  FixedBlockSizeMemoryPool::InitializeBlock(&descriptor, u"Ids", 4, 1);
  EXPECT_EQ(DumpLine(descriptor),
            "MemoryPool-Ids: Needs memory! New 16-byte chunks of 2 blocks of 8 bytes for 4-byte objects.");
  // The text depends on whether the free list is null, so one dummy entry is enough to switch it.
  void* block[1] = {nullptr};
  descriptor.m_pFreeBlockList = block;
  EXPECT_EQ(DumpLine(descriptor),
            "MemoryPool-Ids: Has free blocks. New 16-byte chunks of 2 blocks of 8 bytes for 4-byte objects.");
}

TEST(MemoryPoolDescriptor, DumpLineIsCopiedOnlyIntoABufferThatHoldsIt) {
  MemoryPoolDescriptor descriptor;
  FixedBlockSizeMemoryPool::InitializeBlock(&descriptor, u"Strings", 24, 32);
  std::uint64_t const needed = FixedBlockSizeMemoryPool::FormatDumpLine(descriptor, nullptr, 0);
  std::string const line = "MemoryPool-Strings: Needs memory! New 768-byte chunks of 32 blocks of 24 bytes for 24-byte objects.";
  // The returned size is the text plus one terminator. The counts below are built around it, so
  // the test stops here if it is wrong.
  ASSERT_EQ(needed, line.size() + 1);
  struct Case {
    std::uint32_t count;
    bool written;
  };
  // The counts are one too small, exact, larger than needed, and one with the top bit set. The
  // last is refused although it exceeds the size needed; the real buffer has only needed + 5
  // characters.
  for (Case c : {Case{static_cast<std::uint32_t>(needed - 1), false}, Case{static_cast<std::uint32_t>(needed), true},
                 Case{static_cast<std::uint32_t>(needed + 5), true}, Case{0x80000000u, false}}) {
    std::vector<char16_t> buffer(needed + 5, u'#');
    EXPECT_EQ(FixedBlockSizeMemoryPool::FormatDumpLine(descriptor, buffer.data(), c.count), needed);
    if (c.written) {
      EXPECT_EQ(tlm::platform::Utf16ToUtf8(buffer.data()), line) << c.count;
    } else {
      // A refused call writes nothing at the start of the buffer, not even a shortened text, yet
      // it still returns the size needed.
      EXPECT_EQ(buffer[0], u'#') << c.count;
    }
  }
}

TEST(DefaultsFileExtensions, NameTheQueueModelAndFamilyFiles) {
  EXPECT_EQ(g_strQueueDefaultsFileExtension.Compare(u".que"), 0);
  EXPECT_EQ(g_strModelDefaultsFileExtension.Compare(u".mdl"), 0);
  EXPECT_EQ(g_strFamilyDefaultsFileExtension.Compare(u".fam"), 0);
}

}  // namespace
