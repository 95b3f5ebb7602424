// Tests of the persistent state data: header bytes, header and length checks, deferred and
// immediate decoding, the full round trip of the encodings, and the Python reader.
#include <gtest/gtest.h>

#include <string>

#include "AbTestBytes.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "CabCompressedBuffer.h"
#include "CurrentBuildDriverVersion.h"
#include "ExceptionClasses.h"
#include "PersistentAttributes.h"
#include "TempRoot.h"

using abtest::Bytes;
using abtest::Hex;

namespace {

std::string CurrentVersionHex() { return Hex(gkoCurrentBuildDriverVersion.GetVersionAsByteBuffer()); }

ByteBuffer Header(std::string const& lengthAndFormat) {
  return Bytes(lengthAndFormat + " 01 00 02 00 03 00 04 00");
}

AttributeBytesNameSpaces TwoNameSpaces() {
  AttributeBytesNameSpaces set;
  for (LONG id : {1, 2}) {
    AttributeBytesRawList list;
    list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(25), AttributeBytesIntegerValue(id)));
    set.SetNameSpaceAttributes(AttributeBytesNameSpacesId(id), list);
  }
  return set;
}

}  // namespace

TEST(PersistentAttributes, DefaultStateStartsWithTheHeaderAndDecodesToNoNameSpaces) {
  PersistentAttributes state;
  ByteBuffer bytes = state.GetPersistentAttributesState();
  ASSERT_GT(bytes.size(), 16u + 13u);
  EXPECT_EQ(Hex(ByteBuffer(bytes.begin(), bytes.begin() + 16)), "10 00 00 00 01 00 07 20 " + CurrentVersionHex());
  EXPECT_EQ(Hex(ByteBuffer(bytes.end() - 4, bytes.end())), "43 4F 4D 35");
  EXPECT_EQ(state.GetPersistentAttributesStateSize(), bytes.size());
  EXPECT_TRUE(PersistentAttributes(bytes, false, nullptr).GetAttributeBytesNameSpaces().IsEmpty());
}

TEST(PersistentAttributes, HeaderChecks) {
  struct Case {
    ByteBuffer bytes;
    bool accepted;  // with decoding deferred
  } const cases[] = {
      {Header("10 00 00 00 01 00 07 20"), true},
      {Header("10 00 00 00 02 00 07 20"), false},
      {Header("14 00 00 00 01 00 07 20"), false},
      {Bytes("10 00 00 00 01 00 07 20 01 00 02 00 03 00 04"), false},
      {ByteBuffer(), false},
  };
  for (auto const& c : cases) {
    PersistentAttributes target;
    const ByteBuffer before = target.GetPersistentAttributesState();
    DriverVersion version;
    EXPECT_EQ(target.ImportPersistentAttributesState(c.bytes, version, true, false), c.accepted) << Hex(c.bytes);
    if (c.accepted) {
      EXPECT_EQ(version, DriverVersion(1, 2, 3, 4));
      EXPECT_EQ(target.GetPersistentAttributesState(), c.bytes);
    } else {
      EXPECT_EQ(target.GetPersistentAttributesState(), before) << "a refused import changes nothing";
      EXPECT_THROW(PersistentAttributes(c.bytes, true, nullptr), ExceptionMissingOrBadPersistentAttributesFormat);
    }
  }
}

TEST(PersistentAttributes, BadCompressedBodiesAreRefusedOrRaised) {
  ByteBuffer good = PersistentAttributes(TwoNameSpaces()).GetPersistentAttributesState();
  ByteBuffer noFooter(good.begin(), good.end() - 1);
  ByteBuffer headerOnly(good.begin(), good.begin() + 16);
  for (ByteBuffer const& bad : {noFooter, headerOnly}) {
    PersistentAttributes target;
    DriverVersion version;
    EXPECT_FALSE(target.ImportPersistentAttributesState(bad, version, false, false));
    EXPECT_ANY_THROW(PersistentAttributes(bad, false, nullptr));
  }
  // Deferred, the header-only data imports; its body is read only on first use.
  PersistentAttributes deferred(headerOnly, true, nullptr);
  AttributeBytesRawList list;
  EXPECT_ANY_THROW(deferred.GetAttributeBytesListForNameSpace(AttributeBytesNameSpacesId(1), list));
}

TEST(PersistentAttributes, RoundTripRawIndexedNameSpacesStateAndBack) {
  // raw -> indexed -> name spaces -> persistent state -> bytes -> and back, byte for byte.
  AttributeBytesRawList raw;
  raw.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(30), AttributeBytesStringValue(u"Tray 2")));
  raw.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(10), AttributeBytesBooleanValue(false, false)));
  raw.AddAttributeBytes(AttributeBytes(AttributeBytesValueId(4), AttributeBytesDataBlobValue(Bytes("00 FF 10"))));
  AttributeBytesIndexedList indexed;
  indexed.ImportFromRawList(raw);
  AttributeBytesRawList sorted;
  sorted.ImportFromIndexedList(indexed);
  AttributeBytesNameSpaces set;
  set.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), sorted);
  set.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDevicePropNameSpaceId(), raw);
  ByteBuffer nameSpacesState;
  set.GetAttributeBytesNameSpacesState(nameSpacesState);
  const ByteBuffer stored = PersistentAttributes(set).GetPersistentAttributesState();

  DriverVersion version;
  PersistentAttributes back(stored, false, &version);
  EXPECT_EQ(version, gkoCurrentBuildDriverVersion);
  ByteBuffer backState;
  back.GetAttributeBytesNameSpaces().GetAttributeBytesNameSpacesState(backState);
  EXPECT_EQ(Hex(backState), Hex(nameSpacesState));
  AttributeBytesRawList doc, device, caps;
  back.GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), doc);
  back.GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDevicePropNameSpaceId(), device);
  back.GetAttributeBytesListForNameSpace(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(), caps);
  EXPECT_TRUE(doc == sorted);
  EXPECT_TRUE(device == raw);
  EXPECT_TRUE(caps.IsEmpty());
  AttributeBytesIndexedList again;
  again.ImportFromRawList(doc);
  ByteBuffer a, b;
  again.GetAttributeBytesIndexedListState(a);
  indexed.GetAttributeBytesIndexedListState(b);
  EXPECT_EQ(Hex(a), Hex(b));

  // Copies, deferred or decoded, give the same state and lists.
  PersistentAttributes deferred(stored, true, nullptr);
  PersistentAttributes copy(deferred);
  PersistentAttributes assigned;
  assigned = back;
  EXPECT_EQ(copy.GetPersistentAttributesState(), stored);
  EXPECT_EQ(assigned.GetPersistentAttributesState(), stored);
  AttributeBytesRawList fromCopy;
  copy.GetAttributeBytesListForNameSpace(AttributeBytesNameSpacesId(1), fromCopy);
  EXPECT_TRUE(fromCopy == sorted);
  PersistentAttributes::DumpStateData(stored, true);
}

TEST(PersistentAttributes, PythonReaderReadsTheStateData) {
  tlm::testing::TempRoot root;
  const ByteBuffer stored = PersistentAttributes(TwoNameSpaces()).GetPersistentAttributesState();
  auto json = abtest::PythonDecode(root.Path(), "persistent", stored);
  ASSERT_TRUE(json) << "abdecode.py could not read the state data";
  EXPECT_NE(json->find(R"("namespaces":{"1":[{"id":{"kind":"feature","number":25},"value":{"specified":true,)"
                       R"("type":"integer","value":1}}],"2":[{"id":{"kind":"feature","number":25},)"
                       R"("value":{"specified":true,"type":"integer","value":2}}]})"),
            std::string::npos)
      << *json;
  EXPECT_NE(json->find(R"("used":)" + std::to_string(stored.size()) + "}"), std::string::npos) << *json;
}
