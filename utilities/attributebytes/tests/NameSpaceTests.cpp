// Tests of the name-space set and the reader: exact state bytes, order by number, lookups and
// their failures, truncated states, and the reader's defaults.
#include <gtest/gtest.h>

#include <string>

#include "AbTestBytes.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesReader.h"
#include "AttributeBytesValue.h"
#include "CurrentBuildDriverVersion.h"
#include "ExceptionClasses.h"
#include "TempRoot.h"

using abtest::Bytes;
using abtest::Hex;

namespace {

constexpr char kHeader1234[] = "41 42 4E 53 01 00 02 00 03 00 04 00 41 42 49 4C 41 42 52 4C";
constexpr char kFeature25True[] = "02 19 00 00 00 05 00 01";

// The 20 header bytes that this build writes.
std::string CurrentHeader() {
  return "41 42 4E 53 " + Hex(gkoCurrentBuildDriverVersion.GetVersionAsByteBuffer()) + " 41 42 49 4C 41 42 52 4C";
}

std::string StateOf(AttributeBytesNameSpaces const& set) {
  ByteBuffer state;
  set.GetAttributeBytesNameSpacesState(state);
  return Hex(state);
}

AttributeBytesRawList Feature25List() {
  AttributeBytesRawList list;
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(25), AttributeBytesBooleanValue(true)));
  return list;
}

class ListReader : public AttributeBytesReader {
 public:
  AttributeBytesIndexedList const& GetAttributeBytesIndexedListRef() const override { return m_list; }
  AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override { return m_list; }
  void Dump(bool) const override {}

 private:
  AttributeBytesIndexedList m_list;
};

}  // namespace

TEST(NameSpaces, EmptySetOfVersion1234ImportsAndAnEmptySetWritesTheHeader) {
  DriverVersion version;
  AttributeBytesNameSpaces set(Bytes(kHeader1234), &version);
  EXPECT_TRUE(set.IsEmpty());
  EXPECT_EQ(version, DriverVersion(1, 2, 3, 4));
  EXPECT_EQ(StateOf(AttributeBytesNameSpaces()), CurrentHeader());
}

TEST(NameSpaces, ExactBytesOfNameSpaceRecords) {
  struct Case {
    LONG id;
    bool withFeature25;
    char const* after;
  } const cases[] = {
      {2, false, "09 02 00 00 00 0B 00 00 04 00 00 00 41 42 52 4C"},
      {1, true, "09 01 00 00 00 0B 00 00 0C 00 00 00 41 42 52 4C 02 19 00 00 00 05 00 01"},
  };
  for (auto const& c : cases) {
    AttributeBytesNameSpaces set;
    set.SetNameSpaceAttributes(AttributeBytesNameSpacesId(c.id), c.withFeature25 ? Feature25List() : AttributeBytesRawList());
    EXPECT_EQ(StateOf(set), CurrentHeader() + " " + c.after) << c.id;

    // Written by 1.2.3.4, the same records import to the same lists.
    AttributeBytesNameSpaces back(Bytes(std::string(kHeader1234) + " " + c.after), nullptr);
    AttributeBytesRawList list;
    back.GetNameSpaceAttributes(AttributeBytesNameSpacesId(c.id), list);
    EXPECT_EQ(Hex(list.GetAttributeBytesRawListState()),
              c.withFeature25 ? std::string("41 42 52 4C ") + kFeature25True : std::string("41 42 52 4C"));
  }
}

TEST(NameSpaces, KeptInAscendingNumberAndReachedByIndex) {
  AttributeBytesNameSpaces set;
  for (LONG id : {3, 1, 2}) {
    AttributeBytesRawList list;
    list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(id), AttributeBytesIntegerValue(id)));
    set.SetNameSpaceAttributes(AttributeBytesNameSpacesId(id), list);
  }
  EXPECT_EQ(set.GetNumberOfNameSpaces(), 3u);
  for (unsigned int index = 0; index < 3; ++index) {
    AttributeBytesRawList list;
    set.GetNameSpaceByIndex(index, list);
    AttributeBytesIndexedList indexed;
    indexed.ImportFromRawList(list);
    EXPECT_EQ(indexed.GetIntegerValue(AttributeBytesFeatureId(static_cast<LONG>(index + 1)), nullptr),
              static_cast<LONG>(index + 1));
  }
  AttributeBytesRawList list;
  EXPECT_THROW(set.GetNameSpaceByIndex(3, list), ExceptionIndexOutOfBounds);
  const std::string state = StateOf(set);
  EXPECT_LT(state.find("09 01 00 00 00"), state.find("09 02 00 00 00"));
  EXPECT_LT(state.find("09 02 00 00 00"), state.find("09 03 00 00 00"));

  set.SetNameSpaceAttributes(AttributeBytesNameSpacesId(2), AttributeBytesRawList());
  set.GetNameSpaceAttributes(AttributeBytesNameSpacesId(2), list);
  EXPECT_TRUE(list.IsEmpty()) << "setting an existing name space replaces its list";
  set.DeleteNameSpaceAttributes(AttributeBytesNameSpacesId(9));
  set.DeleteNameSpaceAttributes(AttributeBytesNameSpacesId(2));
  EXPECT_FALSE(set.Exists(AttributeBytesNameSpacesId(2)));
  EXPECT_THROW(set.GetNameSpaceAttributes(AttributeBytesNameSpacesId(2), list), ExceptionFeatureNotFound);
}

TEST(NameSpaces, AnEntryThatIsNotAListIsATypeMismatch) {
  // Name space 1 holding a boolean in place of a list.
  AttributeBytesNameSpaces set(Bytes(std::string(kHeader1234) + " 09 01 00 00 00 05 00 01"), nullptr);
  AttributeBytesRawList list;
  EXPECT_THROW(set.GetNameSpaceAttributes(AttributeBytesNameSpacesId(1), list), ExceptionAttributeValueTypeMismatch);
  EXPECT_THROW(set.GetNameSpaceByIndex(0, list), ExceptionAttributeValueTypeMismatch);
}

TEST(NameSpaces, MalformedStatesRaiseAndBadSignaturesLeaveTheSetUnchanged) {
  AttributeBytesNameSpaces set;
  set.SetNameSpaceAttributes(AttributeBytesNameSpacesId(1), Feature25List());
  const std::string before = StateOf(set);
  struct Case {
    std::string bytes;
    bool notEnough;  // else a bad format
  } const cases[] = {
      {"41 42 4E", true},
      {"41 42 52 4C 01 00 02 00 03 00 04 00 41 42 49 4C 41 42 52 4C", false},
      {"41 42 4E 53 01 00 02 00 03 00 04", true},
      {"41 42 4E 53 01 00 02 00 03 00 04 00", true},
      {"41 42 4E 53 01 00 02 00 03 00 04 00 41 42 52 4C 41 42 52 4C", false},
      {"41 42 4E 53 01 00 02 00 03 00 04 00 41 42 49 4C 41 42 49 4C", false},
  };
  for (auto const& c : cases) {
    if (c.notEnough)
      EXPECT_THROW(set.ImportAttributeBytesNameSpacesState(Bytes(c.bytes)), ExceptionNotEnoughBytesForDesiredDataType)
          << c.bytes;
    else
      EXPECT_THROW(set.ImportAttributeBytesNameSpacesState(Bytes(c.bytes)), ExceptionMissingOrBadAttributeBytesFormat)
          << c.bytes;
    EXPECT_EQ(StateOf(set), before) << c.bytes;
  }

  // Every cut inside the name-space record raises; a nested length past the end is refused.
  ByteBuffer full = Bytes(std::string(kHeader1234) + " 09 01 00 00 00 0B 00 00 0C 00 00 00 41 42 52 4C " +
                          kFeature25True);
  for (std::size_t cut = 21; cut < full.size(); ++cut) {
    ByteBuffer part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
    AttributeBytesNameSpaces target;
    EXPECT_THROW(target.ImportAttributeBytesNameSpacesState(part), ExceptionNotEnoughBytesForDesiredDataType) << cut;
  }
  ByteBuffer huge = Bytes(std::string(kHeader1234) + " 09 01 00 00 00 0B 00 00 FF FF FF 7F 41 42 52 4C");
  EXPECT_THROW(AttributeBytesNameSpaces(huge, nullptr), ExceptionNotEnoughBytesForDesiredDataType);
  ByteBuffer twice = Bytes(std::string(kHeader1234) + " 09 01 00 00 00 0B 00 00 04 00 00 00 41 42 52 4C" +
                           " 09 01 00 00 00 0B 00 00 04 00 00 00 41 42 52 4C");
  EXPECT_THROW(AttributeBytesNameSpaces(twice, nullptr), ExceptionDuplicateAttributeId);
}

TEST(NameSpaces, PythonReaderReadsTheState) {
  tlm::testing::TempRoot root;
  AttributeBytesNameSpaces set;
  set.SetNameSpaceAttributes(AttributeBytesNameSpacesId(1), Feature25List());
  ByteBuffer state;
  set.GetAttributeBytesNameSpacesState(state);
  auto json = abtest::PythonDecode(root.Path(), "abns", state);
  ASSERT_TRUE(json);
  WORD w0, w1, w2, w3;
  gkoCurrentBuildDriverVersion.GetWordComponents(w0, w1, w2, w3);
  const std::string version =
      "[" + std::to_string(w0) + "," + std::to_string(w1) + "," + std::to_string(w2) + "," + std::to_string(w3) + "]";
  EXPECT_EQ(*json, R"({"item":{"namespaces":{"1":[{"id":{"kind":"feature","number":25},)"
                   R"("value":{"specified":true,"type":"boolean","value":true}}]},"version":)" +
                       version + R"(},"used":44})");
}

TEST(Reader, DefaultsForAMissingFeature) {
  ListReader reader;
  EXPECT_TRUE(reader.IsAttributeBytesListEmpty());
  AttributeBytesFeatureId feature(25);
  EXPECT_EQ(reader.GetValueTypeFromAttributeBytes(feature), AttributeBytesValue::ABVTE_UNSPECIFIED);
  EXPECT_FALSE(reader.IsSpecifiedInAttributeBytes(feature));
  bool specified = true;
  EXPECT_EQ(reader.GetOptionValueFromAttributeBytes(feature, static_cast<DataModelIds::tagValueEnum>(7), &specified), 7);
  EXPECT_FALSE(specified);
  EXPECT_TRUE(reader.GetDataBlobValueFromAttributeBytes(feature, nullptr).empty());

  reader.GetAttributeBytesIndexedListRef().AddAttributeBytes(
      AttributeBytes(feature, AttributeBytesOptionValue(AttributeBytesValueId(12), false)));
  EXPECT_EQ(reader.GetValueTypeFromAttributeBytes(feature), AttributeBytesValue::ABVTE_OPTION);
  EXPECT_FALSE(reader.IsSpecifiedInAttributeBytes(feature));
  EXPECT_EQ(reader.GetOptionValueFromAttributeBytes(feature, static_cast<DataModelIds::tagValueEnum>(7), nullptr), 7);
  reader.GetAttributeBytesIndexedListRef().SetAttributeBytes(feature, AttributeBytesOptionValue(AttributeBytesValueId(12)));
  EXPECT_TRUE(reader.IsSpecifiedInAttributeBytes(feature));
  EXPECT_EQ(reader.GetOptionValueFromAttributeBytes(feature, static_cast<DataModelIds::tagValueEnum>(7), nullptr), 12);
}
