// Tests of SharedPtr (counts, ownership, reset, comparison policies, casts) and of the memory
// pools' geometry and texts.
#include "SharedPtr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "FixedBlockSizeMemoryPool.h"
#include "MemoryPoolAllocatorServices.h"

namespace {

struct Tracked {
  Tracked(int v, int* d) : value(v), deaths(d) {}
  ~Tracked() { ++*deaths; }
  bool operator==(Tracked const& other) const { return value == other.value; }
  bool operator<(Tracked const& other) const { return value < other.value; }
  int value;
  int* deaths;
};

TEST(SharedPtr, TheLastCopyDeletesAnOwnedObject) {
  int deaths = 0;
  auto* first = new SharedPtr<Tracked>(new Tracked(1, &deaths), true);
  EXPECT_TRUE(first->IsUnshared());
  SharedPtr<Tracked> second(*first);
  EXPECT_FALSE(first->IsUnshared());
  EXPECT_EQ(second.Get(), first->Get());
  delete first;
  EXPECT_EQ(deaths, 0);
  EXPECT_TRUE(second.IsUnshared());
  EXPECT_EQ(second->value, 1);
  {
    SharedPtr<Tracked> third;
    third = second;
    third = third;  // assigning to itself changes nothing
    EXPECT_FALSE(second.IsUnshared());
  }
  EXPECT_EQ(deaths, 0);
  second = SharedPtr<Tracked>(new Tracked(2, &deaths));
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(second->value, 2);
}

TEST(SharedPtr, UnownedAndReleasedObjectsSurvive) {
  int deaths = 0;
  Tracked stack(1, &deaths);
  { SharedPtr<Tracked> unowned(&stack, false); }
  EXPECT_EQ(deaths, 0);

  Tracked* released = nullptr;
  {
    SharedPtr<Tracked> a(new Tracked(2, &deaths));
    SharedPtr<Tracked> b(a);
    released = b.ReleaseOwnership();  // cleared on the shared block: no sharer deletes it
  }
  EXPECT_EQ(deaths, 0);
  delete released;
  EXPECT_EQ(deaths, 1);
}

TEST(SharedPtr, ResetWithTheHeldPointerChangesNothing) {
  int deaths = 0;
  auto* object = new Tracked(1, &deaths);
  {
    SharedPtr<Tracked> p(object, true);
    p.Reset(object, false);  // not even the owned flag
    EXPECT_EQ(p.Get(), object);
  }
  EXPECT_EQ(deaths, 1);

  SharedPtr<Tracked> p(new Tracked(2, &deaths));
  SharedPtr<Tracked> keep(p);
  p.Reset(new Tracked(3, &deaths));
  EXPECT_EQ(deaths, 1);  // the old object lives on in keep
  EXPECT_TRUE(p.IsUnshared());
  EXPECT_EQ(p->value, 3);
  EXPECT_EQ(keep->value, 2);

  SharedPtr<Tracked> empty;
  EXPECT_EQ(empty.Get(), nullptr);
  EXPECT_TRUE(empty.IsUnshared());
  empty.Reset(nullptr);
  EXPECT_EQ(empty.Get(), nullptr);
}

TEST(SharedPtr, ComparisonsComparePointedToObjects) {
  int deaths = 0;
  SharedPtr<Tracked> a(new Tracked(5, &deaths));
  SharedPtr<Tracked> b(new Tracked(5, &deaths));
  SharedPtr<Tracked> c(new Tracked(7, &deaths));
  EXPECT_TRUE(a == b);  // two blocks, equal objects
  EXPECT_FALSE(a == c);
  EXPECT_TRUE(a < c);
  EXPECT_FALSE(c < a);

  // A policy of its own decides instead of the objects' operators.
  struct Reversed {
    static bool IsEqual(Tracked const* l, Tracked const* r) { return l->value == r->value; }
    static bool IsLess(Tracked const* l, Tracked const* r) { return l->value > r->value; }
  };
  SharedPtr<Tracked, Reversed> x(new Tracked(1, &deaths));
  SharedPtr<Tracked, Reversed> y(new Tracked(2, &deaths));
  EXPECT_TRUE(y < x);
  SharedPtr<const Tracked> constant(new Tracked(3, &deaths));
  EXPECT_EQ(constant->value, 3);
}

struct Base {
  int kind = 1;
};
struct Derived : Base {
  explicit Derived(int* d) : deaths(d) {}
  ~Derived() { ++*deaths; }
  int* deaths;
};
struct Other {
  int other = 2;
};
struct Both : Other, Base {};

TEST(SharedPtr, StaticCastSharesTheBlockAndDeletesAsTheMadeType) {
  int deaths = 0;
  {
    SharedPtr<Base> base;
    {
      SharedPtr<Derived> derived(new Derived(&deaths));
      base = SharedPtr<Base>(derived, SharedPtrStaticCast);
      EXPECT_FALSE(derived.IsUnshared());
      SharedPtr<Derived> back(base, SharedPtrStaticCast);
      EXPECT_EQ(back.Get(), derived.Get());
    }
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(base.IsUnshared());
  }
  EXPECT_EQ(deaths, 1);  // the Derived destructor ran, though the last sharer saw a Base

  SharedPtr<Both> both(new Both);
  EXPECT_THROW((SharedPtr<Base>(both, SharedPtrStaticCast)), std::bad_cast);  // the cast moves the pointer
  EXPECT_TRUE(both.IsUnshared());
  SharedPtr<Base> none(SharedPtr<Derived>(), SharedPtrStaticCast);
  EXPECT_EQ(none.Get(), nullptr);
}

struct Throwing : Base {
  Throwing() { throw std::runtime_error("refused"); }
};

// An object made with its block: shared, cast and destroyed like any other, once, as the made
// type; it cannot be released, and a constructor that throws leaves nothing behind (ASan).
TEST(SharedPtr, AnObjectMadeWithItsBlockIsOneAllocationThatBehavesAlike) {
  int deaths = 0;
  {
    SharedPtr<Tracked> made = SharedPtr<Tracked>::Make(7, &deaths);
    EXPECT_EQ(made->value, 7);
    EXPECT_TRUE(made.IsUnshared());
    SharedPtr<Tracked> copy(made);
    EXPECT_FALSE(made.IsUnshared());
    EXPECT_THROW(copy.ReleaseOwnership(), std::logic_error);
    made = SharedPtr<Tracked>();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(copy->value, 7);
  }
  EXPECT_EQ(deaths, 1);

  {
    SharedPtr<Base> base = SharedPtr<Base>::Make<Derived>(&deaths);
    SharedPtr<Derived const, SharedPtrCompare<Derived>> derived(base, SharedPtrStaticCast);
    SharedPtr<Derived> writable(derived, SharedPtrConstCast);
    EXPECT_EQ(writable.Get(), base.Get());
    base = SharedPtr<Base>();
    derived = SharedPtr<Derived const, SharedPtrCompare<Derived>>();
    EXPECT_EQ(deaths, 1);
  }
  EXPECT_EQ(deaths, 2);  // destroyed as the made type by its last sharer

  EXPECT_THROW(SharedPtr<Base>::Make<Throwing>(), std::runtime_error);
  EXPECT_THROW(SharedPtr<Base>::Make<Both>(), std::bad_cast);  // the cast would move the pointer
}

TEST(SharedPtr, NullPointersAndTheirCopiesBehaveAsOneWithoutABlock) {
  int deaths = 0;
  SharedPtr<Tracked> empty;
  SharedPtr<Tracked> made(nullptr, false);
  EXPECT_EQ(empty.Get(), nullptr);
  EXPECT_EQ(made.Get(), nullptr);
  EXPECT_EQ(empty.ReleaseOwnership(), nullptr);
  SharedPtr<Tracked> copy(empty);
  copy = made;
  copy = copy;
  EXPECT_TRUE(copy.IsUnshared());  // nothing held, nothing shared
  EXPECT_EQ(copy.Get(), nullptr);
  copy.Reset(nullptr);  // the held pointer: nothing changes
  EXPECT_EQ(copy.Get(), nullptr);

  // A null pointer takes an object and hands one on like any other.
  copy.Reset(new Tracked(4, &deaths));
  SharedPtr<Tracked> second(copy);
  EXPECT_FALSE(copy.IsUnshared());
  copy = empty;
  EXPECT_EQ(copy.Get(), nullptr);
  EXPECT_TRUE(second.IsUnshared());
  EXPECT_EQ(deaths, 0);
  second = SharedPtr<Tracked>();
  EXPECT_EQ(deaths, 1);
}

std::u16string Text(WCHAR const* p) { return std::u16string(p); }

TEST(MemoryPool, BlockListGeometryAndDumpText) {
  FixedBlockSizeMemoryPool pool(u"Ids", 4, 1, false);
  const std::uint64_t needed = pool.GetDumpDisplayString(nullptr, 0, false);
  std::u16string buffer(needed, u'#');
  EXPECT_EQ(pool.GetDumpDisplayString(buffer.data(), static_cast<std::uint32_t>(needed), true), needed);
  EXPECT_EQ(Text(buffer.c_str()),
            u"MemoryPool-Ids: Needs memory! New 16-byte chunks of 2 blocks of 8 bytes for 4-byte objects. "
            u"No statistics collected for Ids");

  const struct {
    std::uint64_t objectSize, blocksPerChunk, blockSize, perChunk;
  } cases[] = {{0, 0, 8, 2}, {7, 1, 8, 2}, {8, 2, 8, 2}, {100, 5, 100, 5}};
  for (const auto& c : cases) {
    MemoryPoolDescriptor d;
    FixedBlockSizeMemoryPool::InitializeBlock(&d, u"x", c.objectSize, c.blocksPerChunk);
    EXPECT_EQ(d.m_ui64ObjectSize, c.objectSize);
    EXPECT_EQ(d.m_ui64BlockSize, c.blockSize);
    EXPECT_EQ(d.m_ui64BlocksPerChunk, c.perChunk);
    EXPECT_EQ(d.m_pFreeBlockList, nullptr);
  }
}

TEST(MemoryPool, TextsAreCopiedOnlyIntoBuffersThatHoldThem) {
  FixedBlockSizeMemoryPool pool(u"Paths", 16, 4, false);
  const std::u16string statistics = u"No statistics collected for Paths";
  EXPECT_EQ(pool.GetStatisticsDisplayString(nullptr, 0), statistics.size() + 1);
  WCHAR small[8] = {u'#', 0};
  EXPECT_EQ(pool.GetStatisticsDisplayString(small, 8), statistics.size() + 1);
  EXPECT_EQ(small[0], u'#');
  WCHAR exact[34];
  EXPECT_EQ(pool.GetStatisticsDisplayString(exact, 34), 34u);
  EXPECT_EQ(Text(exact), statistics);
  WCHAR untouched[64] = {u'#', 0};
  EXPECT_EQ(pool.GetStatisticsDisplayString(untouched, 0x80000000u), 34u);  // beyond the signed range
  EXPECT_EQ(untouched[0], u'#');
}

TEST(MemoryPool, NamesKeepAtMost63Characters) {
  const struct {
    std::size_t length;
    std::size_t kept;
  } cases[] = {{63, 63}, {64, 63}, {100, 63}, {0, 0}};
  for (const auto& c : cases) {
    const std::u16string name(c.length, u'n');
    MemoryPoolDescriptor d;
    FixedBlockSizeMemoryPool::InitializeBlock(&d, name.c_str(), 8, 2);
    EXPECT_EQ(Text(d.m_szName).size(), c.kept);
    for (std::size_t i = c.kept; i < 64; ++i) EXPECT_EQ(d.m_szName[i], 0);
  }
  FixedBlockSizeMemoryPool pool(std::u16string(80, u'p').c_str(), 8, 2, false);
  EXPECT_EQ(pool.GetStatisticsDisplayString(nullptr, 0), std::u16string(u"No statistics collected for ").size() + 64);
}

TEST(MemoryPool, TheDumpLineTellsWhetherBlocksAreFree) {
  MemoryPoolDescriptor d;
  FixedBlockSizeMemoryPool::InitializeBlock(&d, u"Values", 4, 1);
  void* block[1] = {nullptr};  // a free block: its first word links the next, none here
  d.m_pFreeBlockList = block;
  const std::uint64_t needed = FixedBlockSizeMemoryPool::FormatDumpLine(d, nullptr, 0);
  std::u16string line(needed, u'#');
  FixedBlockSizeMemoryPool::FormatDumpLine(d, line.data(), static_cast<std::uint32_t>(needed));
  EXPECT_EQ(Text(line.c_str()),
            u"MemoryPool-Values: Has free blocks. New 16-byte chunks of 2 blocks of 8 bytes for 4-byte objects.");
}

TEST(MemoryPool, AllocationsArePlainHeapBlocks) {
  FixedBlockSizeMemoryPool pool(u"Bytes", 24, 8, false);
  auto* p = static_cast<unsigned char*>(pool.AllocateFromPool(24));
  p[23] = 1;
  ::operator delete(p);
  auto* q = static_cast<std::uint64_t*>(MemoryPoolAllocatorServices::AllocateObjectsFromPool(8, 3));
  q[2] = 7;
  ::operator delete(q);
  EXPECT_THROW(MemoryPoolAllocatorServices::AllocateObjectsFromPool(SIZE_MAX / 2, 3), std::bad_alloc);
}

}  // namespace
