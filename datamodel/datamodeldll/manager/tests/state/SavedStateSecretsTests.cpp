// Sealing of the secret features' values in saved state: sealed values keep type and shape,
// never show the secret, unseal to what was sealed; other values pass unchanged; a value that
// does not unseal is left out, one stored in the clear is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "CXString.h"
#include "ExceptionClasses.h"
#include "SavedStateSecrets.h"
#include "TalmoException.h"
#include "TempRoot.h"

namespace {

ByteBuffer Bytes(std::string const& text) {
  return ByteBuffer(reinterpret_cast<unsigned char const*>(text.data()), static_cast<DWORD>(text.size()));
}

bool Contains(ByteBuffer const& haystack, ByteBuffer const& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// The UTF-16 bytes of an ASCII text, as string values store it.
ByteBuffer Utf16Bytes(std::string const& text) {
  ByteBuffer out;
  for (char c : text) {
    out.push_back(static_cast<unsigned char>(c));
    out.push_back(0);
  }
  return out;
}

AttributeBytes Text(LONG feature, char16_t const* value) {
  return AttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesStringValue(CXString(value)));
}

AttributeBytes Blob(LONG feature, std::string const& value) {
  return AttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesDataBlobValue(Bytes(value)));
}

// A job level with a secret at the top, a collection holding secrets and a plain value, and
// plain values of secret-looking types beside them.
AttributeBytesRawList SampleList() {
  AttributeBytesRawList inner;
  inner.AddAttributeBytes(Blob(847, "blob-passcode-847"));
  inner.AddAttributeBytes(Text(259, u"read-community-259"));
  inner.AddAttributeBytes(Text(10, u"plain-text"));
  AttributeBytesRawList list;
  list.AddAttributeBytes(Text(604, u"text-passcode-604"));
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(300), AttributeBytesListValue(1, inner)));
  list.AddAttributeBytes(Blob(11, "plain-blob"));
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(640), AttributeBytesIntegerValue(7)));
  return list;
}

class SavedStateSecretsTest : public ::testing::Test {
  tlm::testing::TempRoot m_root;
};

TEST_F(SavedStateSecretsTest, SecretFeaturesAreTheListedOnes) {
  for (LONG feature : {604, 605, 640, 847, 853, 259, 260, 638, 905, 55, 2156})
    EXPECT_TRUE(SavedStateSecrets::IsSecretFeature(feature));
  for (LONG feature : {0, 1, 258, 261, 603, 606, 846, 637, 639, 904, 906, 54, 56, 2155, 2157})
    EXPECT_FALSE(SavedStateSecrets::IsSecretFeature(feature));
}

// The colour-access PIN and the print-with password never reach saved state in the clear.
TEST_F(SavedStateSecretsTest, ColourPinAndPrintWithPasswordAreSealed) {
  AttributeBytesRawList list;
  list.AddAttributeBytes(Text(55, u"pin-4711"));
  list.AddAttributeBytes(Blob(2156, "password-2156"));
  ByteBuffer const state = SavedStateSecrets::Seal(list).GetAttributeBytesRawListState();
  EXPECT_FALSE(Contains(state, Utf16Bytes("pin-4711")));
  EXPECT_FALSE(Contains(state, Bytes("password-2156")));
  ByteBuffer const back = SavedStateSecrets::Unseal(SavedStateSecrets::Seal(list)).GetAttributeBytesRawListState();
  EXPECT_EQ(back, list.GetAttributeBytesRawListState());
}

TEST_F(SavedStateSecretsTest, SealedListHidesSecretsAndUnsealsToTheOriginal) {
  AttributeBytesRawList const original = SampleList();
  AttributeBytesRawList const sealed = SavedStateSecrets::Seal(original);
  ByteBuffer const state = sealed.GetAttributeBytesRawListState();

  EXPECT_FALSE(Contains(state, Bytes("blob-passcode-847")));
  EXPECT_FALSE(Contains(state, Utf16Bytes("read-community-259")));
  EXPECT_FALSE(Contains(state, Utf16Bytes("text-passcode-604")));
  // Values that are not secrets stay readable.
  EXPECT_TRUE(Contains(state, Utf16Bytes("plain-text")));
  EXPECT_TRUE(Contains(state, Bytes("plain-blob")));

  EXPECT_TRUE(SavedStateSecrets::Unseal(AttributeBytesRawList(state)) == original);
  // An older writer's plain secret comes through unchanged.
  EXPECT_TRUE(SavedStateSecrets::Unseal(original) == original);
}

TEST_F(SavedStateSecretsTest, ValueThatDoesNotUnsealIsLeftOut) {
  // The markers of a sealed value followed by bytes that are no sealed blob.
  AttributeBytesRawList damaged;
  damaged.AddAttributeBytes(Blob(853, std::string("\x01TLMSEAL", 8) + "not sealed"));
  damaged.AddAttributeBytes(Text(605, u"\x0001TLMSEAL:00ff"));
  damaged.AddAttributeBytes(Text(260, u"\x0001TLMSEAL:zz"));
  damaged.AddAttributeBytes(Text(12, u"kept"));

  AttributeBytesRawList expected;
  expected.AddAttributeBytes(Text(12, u"kept"));
  EXPECT_TRUE(SavedStateSecrets::Unseal(damaged) == expected);
}

// Saved state is outside input: a list nested far deeper than any settings tree is refused
// before it is walked further, in either direction; one within the bound passes.
TEST_F(SavedStateSecretsTest, DeeplyNestedListIsRefused) {
  auto nested = [](int levels) {
    AttributeBytesRawList list;
    list.AddAttributeBytes(Text(604, u"deep"));
    for (int i = 0; i < levels; ++i) {
      AttributeBytesRawList outer;
      outer.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(300), AttributeBytesListValue(1, list)));
      list = outer;
    }
    return list;
  };
  // The bound the translator's import applies too.
  const int bound = static_cast<int>(AttributeBytesListValue::kMaxNesting);
  AttributeBytesRawList const deepest = nested(bound);
  EXPECT_TRUE(SavedStateSecrets::Unseal(SavedStateSecrets::Seal(deepest)) == deepest);
  EXPECT_THROW(SavedStateSecrets::Seal(nested(bound + 1)), ExceptionMissingOrBadAttributeBytesFormat);
  EXPECT_THROW(SavedStateSecrets::Unseal(nested(bound + 1)), ExceptionMissingOrBadAttributeBytesFormat);
}

// The walk reads nested lists and plain values where they lie: a nested list whose header or
// length does not fit its bytes, or a value cut short, is refused as malformed state, in either
// direction, and nothing is read past it.
TEST_F(SavedStateSecretsTest, TruncatedOrCraftedNestedListsAreRefused) {
  auto state = [](std::vector<unsigned char> const& valueBytes) {
    ByteBuffer records;
    AttributeBytesFeatureId(300).AppendTypeAndIdentifierState(records);
    records.insert(records.end(), valueBytes.begin(), valueBytes.end());
    ByteBuffer bytes(reinterpret_cast<unsigned char const*>("ABRL"), 4);
    bytes.insert(bytes.end(), records.begin(), records.end());
    return AttributeBytesRawList(bytes);
  };
  // Type 11 (a list), specified, kind 1, then a little-endian length and the nested state.
  std::vector<std::vector<unsigned char>> const crafted = {
      {11},
      {11, 0, 1, 8, 0},
      {11, 0, 1, 8, 0, 0, 0, 'A', 'B', 'R', 'L'},
      {11, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 'B', 'R', 'L'},
      {11, 0, 1, 2, 0, 0, 0, 'A', 'B'},
      {11, 0, 1, 4, 0, 0, 0, 'X', 'B', 'R', 'L'},
      {11, 0, 1, 6, 0, 0, 0, 'A', 'B', 'R', 'L', 1, 0},
      // Values of the kinds read in place, cut short: an integer, a range, an option.
      {3, 0, 1, 2},
      {6, 0, 1, 2, 3, 4, 5, 6, 7},
      {2, 0, 2, 1, 0},
  };
  for (auto const& bytes : crafted) {
    AttributeBytesRawList const list = state(bytes);
    EXPECT_THROW(SavedStateSecrets::Unseal(list), TalmoException) << bytes.size();
    EXPECT_THROW(SavedStateSecrets::Seal(list), TalmoException) << bytes.size();
  }
  // The well-formed empty nested list passes.
  AttributeBytesRawList const empty = state({11, 0, 1, 4, 0, 0, 0, 'A', 'B', 'R', 'L'});
  EXPECT_TRUE(SavedStateSecrets::Unseal(empty) == empty);
}

}  // namespace
