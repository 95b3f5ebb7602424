// Tests of the attribute-bytes identifiers: exact wire bytes of every kind, walks over short and
// crafted input, equality, ordering, and agreement with the independent Python reader.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "AbTestBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesIdFactory.h"
#include "ExceptionClasses.h"
#include "TempRoot.h"

using abtest::Bytes;
using abtest::Hex;

namespace {

struct IdCase {
  std::function<std::unique_ptr<AttributeBytesId>()> make;
  char const* bytes;
  char const* json;  // what abdecode.py reads from the bytes
};

std::vector<IdCase> const& IdCases() {
  static std::vector<IdCase> const cases = {
      {[] { return std::make_unique<AttributeBytesFeatureId>(25); }, "02 19 00 00 00",
       R"({"kind":"feature","number":25})"},
      {[] { return std::make_unique<AttributeBytesFeatureId>(-1); }, "02 FF FF FF FF",
       R"({"kind":"feature","number":-1})"},
      {[] { return std::make_unique<AttributeBytesCapabilityId>(25, 24002); }, "07 C2 5D 19 00 00 00",
       R"({"feature":25,"kind":"capability","type":24002})"},
      {[] { return std::make_unique<AttributeBytesNewValueId>(u"A4"); }, "05 02 00 41 00 34 00",
       R"({"kind":"newvalue","name":"A4"})"},
      {[] { return std::make_unique<AttributeBytesNewValueId>(u""); }, "05 00 00", R"({"kind":"newvalue","name":""})"},
      {[] { return std::make_unique<AttributeBytesNewFeatureId>(u"Zz"); }, "03 02 00 5A 00 7A 00",
       R"({"kind":"newfeature","name":"Zz"})"},
      {[] { return std::make_unique<AttributeBytesValueId>(7); }, "04 07 00 00 00", R"({"kind":"value","number":7})"},
      {[] { return std::make_unique<AttributeBytesListOfValuesItemId>(3); }, "06 03 00 00 00",
       R"({"kind":"listofvaluesitem","number":3})"},
      {[] { return std::make_unique<AttributeBytesNewCapabilityId>(u"ab", -2); }, "08 FE FF 02 00 61 00 62 00",
       R"({"kind":"newcapability","name":"ab","type":-2})"},
      {[] { return std::make_unique<AttributeBytesNameSpacesId>(0x01020304); }, "09 04 03 02 01",
       R"({"kind":"namespace","number":16909060})"},
  };
  return cases;
}

std::unique_ptr<AttributeBytesId> Read(ByteBuffer bytes, std::size_t* used = nullptr) {
  abtest::Walk walk(bytes);
  auto id = AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(walk.position, walk.remaining);
  if (used) *used = walk.Offset();
  EXPECT_EQ(walk.Offset() + walk.remaining, bytes.size());
  return id;
}

TEST(AttributeBytesIdTest, EveryKindWritesAndReadsItsExactBytes) {
  for (auto const& c : IdCases()) {
    auto id = c.make();
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Hex(id->GetTypeAndIdentifierState()), c.bytes);
    ByteBuffer replaced = Bytes("AA BB CC DD EE FF 00 11 22 33 44 55");
    id->GetTypeAndIdentifierState(replaced);
    EXPECT_EQ(Hex(replaced), c.bytes);

    std::size_t used = 0;
    auto back = Read(Bytes(std::string(c.bytes) + " EE"), &used);
    EXPECT_EQ(used, Bytes(c.bytes).size());
    EXPECT_EQ(back->GetAttributeBytesIdType(), id->GetAttributeBytesIdType());
    EXPECT_TRUE(back->IsEqual(*id));
    EXPECT_TRUE(id->Clone()->IsEqual(*id));
  }
}

TEST(AttributeBytesIdTest, CopyIntoCallerMemoryChecksTheCapacity) {
  AttributeBytesCapabilityId id(25, 24002);
  unsigned char target[7] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
  EXPECT_THROW(id.GetTypeAndIdentifierState(target, 6), ExceptionNotEnoughBytesForDesiredDataType);
  EXPECT_EQ(Hex(ByteBuffer(target, 7)), "55 55 55 55 55 55 55");
  EXPECT_EQ(id.GetTypeAndIdentifierState(target, 7), 7u);
  EXPECT_EQ(Hex(ByteBuffer(target, 7)), "07 C2 5D 19 00 00 00");
}

TEST(AttributeBytesIdTest, NamesUpToTheCountLimitRoundTripAndLongerOnesAreRefused) {
  const CXString longest(u'n', 32767);
  AttributeBytesNewFeatureId fits(longest);
  ByteBuffer state = fits.GetTypeAndIdentifierState();
  ASSERT_EQ(state.size(), 3u + 2u * 32767u);
  EXPECT_EQ(Hex(ByteBuffer(state.begin(), state.begin() + 3)), "03 FF 7F");
  std::size_t used = 0;
  EXPECT_TRUE(Read(state, &used)->IsEqual(fits));
  EXPECT_EQ(used, state.size());
  // One more unit would write a count that reads back as negative: refused, nothing written.
  EXPECT_THROW(AttributeBytesNewValueId(CXString(u'n', 32768)).GetTypeAndIdentifierState(), ExceptionInvalidArgument);
  EXPECT_THROW(AttributeBytesNewCapabilityId(CXString(u'n', 40000), 1).GetTypeAndIdentifierState(),
               ExceptionInvalidArgument);
}

TEST(AttributeBytesIdTest, UnknownKindsRaiseUnhandledSyntaxAfterTheKindByte) {
  for (char const* bytes : {"00 19 00 00 00", "01 19 00 00 00", "0A 19 00 00 00", "FF 19 00 00 00"}) {
    SCOPED_TRACE(bytes);
    ByteBuffer buffer = Bytes(bytes);
    abtest::Walk walk(buffer);
    EXPECT_THROW(AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(walk.position, walk.remaining),
                 ExceptionUnhandledSyntax);
    EXPECT_EQ(walk.Offset(), 1u);
    EXPECT_EQ(walk.remaining, 4u);
  }
  for (int kind : {0, 1, 10, 200}) {
    EXPECT_THROW(AttributeBytesIdFactory().CreateAttributeBytesId(static_cast<AttributeBytesId::AttributeBytesIdEnum>(kind)),
                 ExceptionUnhandledSyntax);
  }
  for (int kind = 2; kind <= 9; ++kind) {
    auto id = AttributeBytesIdFactory().CreateAttributeBytesId(static_cast<AttributeBytesId::AttributeBytesIdEnum>(kind));
    EXPECT_EQ(id->GetAttributeBytesIdType(), kind);
  }
}

TEST(AttributeBytesIdTest, ShortAndCraftedInputRaiseAtTheFailingRead) {
  struct Short {
    char const* bytes;
    std::size_t offset;  // where the failing read found the walk
  };
  const Short cases[] = {
      {"", 0},                       // no kind byte
      {"02 19 00 00", 1},            // three of the four number bytes
      {"07 C2", 1},                  // half a capability type
      {"07 C2 5D 19 00", 3},         // capability type, then a short feature number
      {"05 01", 1},                  // half a count
      {"05 02 00 41 00 34", 3},      // three of the four text bytes
      {"03 00 80", 3},               // count with bit 15 set
      {"03 FF FF 41 00", 3},         // count -1
      {"08 01 00 05 00 41 00", 5},   // text shorter than its count
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.bytes);
    ByteBuffer buffer = Bytes(c.bytes);
    abtest::Walk walk(buffer);
    EXPECT_THROW(AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(walk.position, walk.remaining),
                 ExceptionNotEnoughBytesForDesiredDataType);
    EXPECT_EQ(walk.Offset(), c.offset);
    EXPECT_EQ(walk.Offset() + walk.remaining, buffer.size());
  }
  // Every proper prefix of every valid encoding fails cleanly.
  for (auto const& c : IdCases()) {
    ByteBuffer full = Bytes(c.bytes);
    for (std::size_t n = 0; n < full.size(); ++n) {
      ByteBuffer prefix(full.begin(), full.begin() + static_cast<long>(n));
      abtest::Walk walk(prefix);
      EXPECT_THROW(AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(walk.position, walk.remaining),
                   ExceptionNotEnoughBytesForDesiredDataType);
    }
  }
}

TEST(AttributeBytesIdTest, EqualityAndOrdering) {
  struct Order {
    std::unique_ptr<AttributeBytesId> left, right;
    bool equal, leftFirst, rightFirst;
  };
  auto feature = [](LONG n) { return std::make_unique<AttributeBytesFeatureId>(n); };
  auto newFeature = [](WCHAR const* s) { return std::make_unique<AttributeBytesNewFeatureId>(s); };
  auto capability = [](LONG f, short t) { return std::make_unique<AttributeBytesCapabilityId>(f, t); };
  auto newCapability = [](WCHAR const* s, short t) { return std::make_unique<AttributeBytesNewCapabilityId>(s, t); };
  Order cases[] = {
      {std::make_unique<AttributeBytesValueId>(7), feature(7), false, false, true},
      {feature(-1), feature(0), false, true, false},
      {feature(25), feature(25), true, false, false},
      {feature(0x7FFFFFFF), newFeature(u""), false, true, false},
      {newFeature(u"B"), newFeature(u"a"), false, true, false},
      {newFeature(u"a"), newFeature(u"ab"), false, true, false},
      {newFeature(u"ab"), newFeature(u"b"), false, true, false},
      {newFeature(u"a"), newFeature(u"A"), false, false, true},
      {newFeature(u"\xFFFF"), newFeature(u"\x0100"), false, false, true},  // unsigned code units
      {std::make_unique<AttributeBytesNewValueId>(u"x"), newFeature(u"x"), false, false, true},
      {capability(1, 5), capability(2, 3), false, true, false},
      {capability(1, 3), capability(1, 5), false, true, false},
      {capability(1, -3), capability(1, 3), false, true, false},
      {capability(4, 4), capability(4, 4), true, false, false},
      {newCapability(u"a", 9), newCapability(u"b", 1), false, true, false},
      {newCapability(u"a", 1), newCapability(u"a", 2), false, true, false},
      {std::make_unique<AttributeBytesListOfValuesItemId>(0), std::make_unique<AttributeBytesNameSpacesId>(0), false,
       true, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(abtest::Utf8(c.left->GetDumpDisplayString()) + " vs " + abtest::Utf8(c.right->GetDumpDisplayString()));
    EXPECT_EQ(c.left->IsEqual(*c.right), c.equal);
    EXPECT_EQ(c.right->IsEqual(*c.left), c.equal);
    EXPECT_EQ(c.left->LessThan(*c.right), c.leftFirst);
    EXPECT_EQ(c.right->LessThan(*c.left), c.rightFirst);
  }
  // The base operators look at the kind only.
  EXPECT_TRUE(static_cast<AttributeBytesId const&>(AttributeBytesFeatureId(1)) ==
              static_cast<AttributeBytesId const&>(AttributeBytesFeatureId(2)));
  EXPECT_TRUE(static_cast<AttributeBytesId const&>(AttributeBytesFeatureId(9)) <
              static_cast<AttributeBytesId const&>(AttributeBytesValueId(1)));
}

TEST(AttributeBytesIdTest, DebuggingTexts) {
  struct Text {
    std::unique_ptr<AttributeBytesId> id;
    char const* text;
  };
  Text cases[] = {
      {std::make_unique<AttributeBytesFeatureId>(25), "ABIDE_FEATURE AttributeBytes Id: 25 (0x19)"},
      {std::make_unique<AttributeBytesListOfValuesItemId>(2), "ABIDE_LISTOFVALUESITEM AttributeBytes Id: index 2"},
      {std::make_unique<AttributeBytesNameSpacesId>(3), "ABIDE_NAMESPACE AttributeBytes Id: 3"},
      {std::make_unique<AttributeBytesCapabilityId>(25, 16),
       "ABIDE_CAPABILITY AttributeBytes Id: feature 25 (0x19), type 16 (0x10)"},
      {std::make_unique<AttributeBytesNewValueId>(u"A4"), "ABIDE_NEWVALUE AttributeBytes Id: A4"},
      {std::make_unique<AttributeBytesNewCapabilityId>(u"Tray", 10),
       "ABIDE_NEWCAPABILITY AttributeBytes Id: feature Tray, type 10 (0xa)"},
  };
  for (auto const& c : cases) EXPECT_EQ(abtest::Utf8(c.id->GetDumpDisplayString(true)), c.text);
  EXPECT_EQ(abtest::Utf8(AttributeBytesId::GetDebugDisplayString(AttributeBytesId::ABIDE_UNSPECIFIED)),
            "ABIDE_UNSPECIFIED");
  EXPECT_EQ(abtest::Utf8(AttributeBytesId::GetDebugDisplayString(static_cast<AttributeBytesId::AttributeBytesIdEnum>(10))),
            "UNKNOWN!");
}

TEST(AttributeBytesIdTest, ThePythonReaderAgreesBothWays) {
  tlm::testing::TempRoot root;
  abtest::ExpectPythonAgreesBothWays(
      root.Path(), "id", IdCases(), [](AttributeBytesId const& item) { return item.GetTypeAndIdentifierState(); },
      [](abtest::Walk& walk) {
        return AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(walk.position, walk.remaining);
      });
}

}  // namespace
