// Tests of InlineVector: elements in place up to N and on the heap past it, the vector
// operations the paths use (ranges of the vector's own elements included), copies and moves
// between the two kinds of storage, and every element destroyed once.
#include "InlineVector.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "SharedPtr.h"

namespace {

using Vector = InlineVector<SharedPtr<int>, 3>;

Vector Of(std::vector<int> const& values) {
  Vector made;
  for (int value : values) made.emplace_back(new int(value));
  return made;
}

std::vector<int> Contents(Vector const& vector) {
  std::vector<int> values;
  for (SharedPtr<int> const& element : vector) values.push_back(*element.Get());
  return values;
}

TEST(InlineVector, ElementsStayInPlaceUpToNAndMoveToTheHeapPastIt) {
  Vector vector;
  EXPECT_TRUE(vector.empty());
  for (int i = 1; i <= 3; ++i) vector.emplace_back(new int(i));
  EXPECT_TRUE(vector.IsInline());
  vector.push_back(SharedPtr<int>(new int(4)));
  EXPECT_FALSE(vector.IsInline());
  EXPECT_EQ(Contents(vector), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(*vector.front().Get(), 1);
  EXPECT_EQ(*vector.back().Get(), 4);
  vector.pop_back();
  vector.clear();
  EXPECT_TRUE(vector.empty());
}

TEST(InlineVector, EditsGiveWhatAVectorGives) {
  struct Case {
    char const* what;
    std::vector<int> start;
    void (*edit)(Vector&);
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"insert one in the middle", {1, 3}, [](Vector& v) { v.insert(v.begin() + 1, SharedPtr<int>(new int(2))); }, {1, 2, 3}},
      {"insert past the inline room", {1, 2, 3}, [](Vector& v) { v.insert(v.begin(), SharedPtr<int>(new int(0))); }, {0, 1, 2, 3}},
      {"append its own elements", {1, 2}, [](Vector& v) { v.insert(v.end(), v.begin(), v.end()); }, {1, 2, 1, 2}},
      {"erase a tail", {1, 2, 3, 4, 5}, [](Vector& v) { v.erase(v.begin() + 2, v.end()); }, {1, 2}},
      {"erase one", {1, 2, 3}, [](Vector& v) { v.erase(v.begin()); }, {2, 3}},
      {"erase nothing", {1, 2}, [](Vector& v) { v.erase(v.begin() + 1, v.begin() + 1); }, {1, 2}},
      {"assign a part of itself", {1, 2, 3, 4}, [](Vector& v) { v.assign(v.begin() + 1, v.begin() + 3); }, {2, 3}},
      {"shrink", {1, 2, 3, 4}, [](Vector& v) { v.resize(1); }, {1}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Vector vector = Of(c.start);
    c.edit(vector);
    EXPECT_EQ(Contents(vector), c.expected);
  }
  Vector grown = Of({1});
  grown.resize(5);
  EXPECT_EQ(grown.size(), 5u);
  EXPECT_EQ(grown[4].Get(), nullptr);
}

TEST(InlineVector, CopiesMovesAndSwapsAcrossBothStorages) {
  for (std::vector<int> const& values : {std::vector<int>{1, 2}, std::vector<int>{1, 2, 3, 4, 5}}) {
    SCOPED_TRACE(values.size());
    Vector source = Of(values);
    Vector copy(source);
    EXPECT_EQ(Contents(copy), values);
    EXPECT_EQ(copy[0].Get(), source[0].Get());  // the elements are shared, as a vector's copies are
    Vector moved(std::move(copy));
    EXPECT_EQ(Contents(moved), values);
    EXPECT_TRUE(copy.empty());
    Vector assigned = Of({9});
    assigned = moved;
    EXPECT_EQ(Contents(assigned), values);
    Vector other = Of({7, 8, 9, 10});
    other.swap(assigned);
    EXPECT_EQ(Contents(other), values);
    EXPECT_EQ(Contents(assigned), (std::vector<int>{7, 8, 9, 10}));
    assigned = std::move(other);
    EXPECT_EQ(Contents(assigned), values);
    EXPECT_TRUE(assigned == source);
  }
}

// An element whose copy throws: the vector keeps what it held and leaks nothing.
struct Fragile {
  static inline int s_live = 0;
  static inline int s_copiesLeft = 1000;
  Fragile() { ++s_live; }
  Fragile(Fragile const&) {
    if (s_copiesLeft-- <= 0) throw std::runtime_error("copy refused");
    ++s_live;
  }
  Fragile& operator=(Fragile const&) = default;
  ~Fragile() { --s_live; }
};

TEST(InlineVector, AThrowingCopyDuringGrowthLeavesTheElements) {
  {
    InlineVector<Fragile, 2> vector;
    vector.resize(2);
    Fragile::s_copiesLeft = 1;  // the new element is made, the first moved, the second refused
    EXPECT_THROW(vector.emplace_back(), std::runtime_error);
    EXPECT_EQ(vector.size(), 2u);
    EXPECT_TRUE(vector.IsInline());
    Fragile::s_copiesLeft = 1000;
  }
  EXPECT_EQ(Fragile::s_live, 0);
}

}  // namespace
