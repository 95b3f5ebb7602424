// The attribute bytes of a print ticket's DEVMODE: where the private part is found, which
// attribute states are taken, the object's and the thread's caches, and commits that shrink,
// grow or do not fit property 1 (CRCs checked against python3's zlib).
#include <cstring>
#include <string>

#include "DevmodeImage.h"
#include "GlobalCaches.h"
#include "OutsideTool.h"
#include "PrintTicketAttributeBytesReaderWriter.h"
#include "PrintTicketXmlDocument.h"
#include "TicketDocFixture.h"

using namespace ticketdoc_test;

namespace {

/// The reader with its protected writer open to the tests.
class TestReader : public PrintTicketAttributeBytesReaderWriter {
 public:
  using PrintTicketAttributeBytesReaderWriter::PrintTicketAttributeBytesReaderWriter;
  using PrintTicketAttributeBytesReaderWriter::WritePersistedAttributesToDevmodePropertyBag;
};

// The two name spaces that the tests ask a reader for. A list is built for one name space at a
// time, so a test that changes the copies looks at the capabilities to see that they were left
// alone.
AttributeBytesNameSpacesId const& DocumentNs() { return PersistentAttributes::GetDataModelDocPropNameSpaceId(); }
AttributeBytesNameSpacesId const& CapabilitiesNs() { return PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(); }

// Reads feature 25, the number the sample states carry, and gives -1 when it is not specified. The
// states here use positive values, so the two cannot be confused.
LONG Copies(PrintTicketAttributeBytesReaderWriter const& reader) {
  bool specified = false;
  // The read also makes the reader look for its state. Some tests depend on that, because a commit
  // with no earlier read returns S_FALSE.
  LONG value = reader.GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId(25), &specified);
  return specified ? value : -1;
}

/// python3's zlib.crc32 over bytes 60 to 5955 of a part.
DWORD PythonCrc(unsigned char const* part) {
  // The whole part goes in through standard input and the script cuts out its range. The slice
  // excludes its end, so 5956 - 60 = 5896 bytes are summed. The stored CRC at byte 56 lies in
  // front of them and does not affect its own value.
  std::string input(reinterpret_cast<char const*>(part), kPartSize);
  auto out = tlm::testing::RunTool(
      {"python3", "-c", "import sys, zlib\nd = sys.stdin.buffer.read()\nprint(zlib.crc32(d[60:5956]))\n"}, {}, input);
  EXPECT_TRUE(out) << "python3 is needed for this test";
  return out ? static_cast<DWORD>(std::stoul(*out)) : 0;
}

// Points into the DEVMODE that the reader reports, so writing through it changes what the reader
// sees. The tests fetch it again after a commit and do not keep an older pointer.
unsigned char* HeldPart(PrintTicketAttributeBytesReaderWriter& reader) {
  return static_cast<unsigned char*>(
      PrintTicketAttributeBytesReaderWriter::GetOemDevmodeFromDevmode(reader.GetPublicDevmodePtr()));
}

TEST(TicketAttributeBytes, PrivatePartIsFoundAtEitherPlaceOnlyWhenItsHeaderIsOurs) {
  const Bytes state = ToBytes(AttributeState(4));
  struct Case {
    const char* name;
    WORD offsetField;
    WORD baseSize;
    // Goes to byte 0 of the part, and the signature to byte 4. The failing rows are off by just
    // one in one of the two, so a near match is refused as well.
    DWORD sizeField;
    DWORD signature;
    bool found;
  } cases[] = {
      {"first place", 114, 120, 5956, 0x544C4E31, true},
      {"second place", 8, 120, 5956, 0x544C4E31, true},
      {"second place, small base part", 8, 12, 5956, 0x544C4E31, true},
      {"size field 5955", 114, 120, 5955, 0x544C4E31, false},
      {"size field 5955, second place", 8, 120, 5955, 0x544C4E31, false},
      {"foreign signature", 114, 120, 5956, 0x544C4E32, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    DevmodeImage image({{1, state}}, c.offsetField, c.baseSize);
    Put32(image.Part(), c.sizeField);
    Put32(image.Part() + 4, c.signature);
    image.Seal();
    void* part = PrintTicketAttributeBytesReaderWriter::GetOemDevmodeFromDevmode(image.Get());
    // The addresses are compared: the result points into the DEVMODE that was passed in and is not
    // a copy, so it must not outlive it.
    EXPECT_EQ(part, c.found ? image.Part() : nullptr);
    PrintTicketAttributeBytesReaderWriter reader;
    reader.SetDevmode(image.Buffer());
    // A part that is not recognised is no error for the reader. The feature is simply unspecified,
    // which Copies turns into -1.
    EXPECT_EQ(Copies(reader), c.found ? 4 : -1);
  }
  // A missing part gives a null pointer, but a missing DEVMODE raises.
  EXPECT_THROW(PrintTicketAttributeBytesReaderWriter::GetOemDevmodeFromDevmode(nullptr), TalmoException);
}

TEST(TicketAttributeBytes, StatesThatAreDamagedOrTooLargeAreNotTaken) {
  struct Case {
    const char* name;
    std::vector<std::pair<WORD, Bytes>> properties;
    bool breakCrc;
    // The number to be read, or -1 when the state must be ignored. The same field decides what
    // HasAttributeState and the commit have to answer.
    LONG copies;
  } cases[] = {
      {"state after other properties", {{6, {1}}, {1, ToBytes(AttributeState(9))}}, false, 9},
      {"state of 5401 bytes", {{1, Bytes(5401, 0)}}, false, -1},
      {"wrong CRC", {{1, ToBytes(AttributeState(9))}}, true, -1},
      {"no property 1", {{2, {'a', 0}}}, false, -1},
      {"malformed state", {{1, Bytes(40, 0xEE)}}, false, -1},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    DevmodeImage image(c.properties);
    // Flips one bit inside the summed bytes 60 to 5955 after the image has been built, so the
    // stored CRC no longer fits although the state looks whole.
    if (c.breakCrc) image.Part()[100] ^= 1;
    PrintTicketAttributeBytesReaderWriter reader;
    reader.SetDevmode(image.Buffer());
    EXPECT_EQ(Copies(reader), c.copies);
    // Asked after Copies, since that read is what makes the reader look for a state.
    EXPECT_EQ(reader.HasAttributeState(), c.copies != -1);
    // Nothing was changed, yet a commit gives S_OK once a state has been taken. S_FALSE means
    // there was no state to write.
    EXPECT_EQ(reader.CommitChangesToPrintTicket(), c.copies != -1 ? S_OK : S_FALSE);
  }
}

TEST(TicketAttributeBytes, ListIsKeptForItsNameSpaceAndTheThreadsCacheAnswersByCrc) {
  DevmodeImage image({{1, ToBytes(AttributeState(5))}});
  PrintTicketAttributeBytesReaderWriter reader;
  reader.SetDevmode(image.Buffer());
  AttributeBytesIndexedList& first = reader.GetAttributeBytesIndexedListRef(DocumentNs());
  EXPECT_EQ(first.GetNumberOfAttributeBytes(), 1u);
  // Damage the held bytes: the same name space is answered from the object, another is rebuilt.
  HeldPart(reader)[200] ^= 1;
  // Comparing addresses shows that the very same list object comes back, and not an equal one
  // built again.
  EXPECT_EQ(&reader.GetAttributeBytesIndexedListRef(DocumentNs()), &first);
  EXPECT_EQ(Copies(reader), 5);
  // The list in hand is for another name space, so the bytes are read again. One bit is now wrong,
  // the CRC does not match, and the result is an empty list and no exception.
  EXPECT_TRUE(reader.GetAttributeBytesIndexedListRef(CapabilitiesNs()).IsEmpty());

  // A list the thread's cache holds for this name space and CRC is taken unless bypassed.
  DevmodeImage other({{1, ToBytes(AttributeState(6))}});
  AttributeBytesIndexedList cached;
  // The bytes hold 6 and the cached list 77, so the number read tells which source answered.
  cached.SetAttributeBytes(AttributeBytesFeatureId(25), AttributeBytesIntegerValue(77));
  // The entry is keyed with the CRC stored at byte 56 of the part, so it can answer for a DEVMODE
  // with the same state bytes without unpacking them.
  GlobalCaches::AddXDevmodeAttributeBytesIndexedListCacheEntry(u"", DocumentNs(), Get32(other.Part() + 56), cached);
  // The second argument bypasses the thread's cache. Most readers in these tests pass true, so
  // that a list left in the cache cannot answer in place of the bytes under test.
  PrintTicketAttributeBytesReaderWriter caching(nullptr, false), bypassing(nullptr, true);
  caching.SetDevmode(other.Buffer());
  bypassing.SetDevmode(other.Buffer());
  EXPECT_EQ(Copies(caching), 77);
  EXPECT_EQ(Copies(bypassing), 6);
  // A list from the cache is still committed: its state is unpacked when the commit needs it.
  caching.GetAttributeBytesIndexedListRef().SetAttributeBytes(AttributeBytesFeatureId(25), AttributeBytesIntegerValue(8));
  EXPECT_EQ(caching.CommitChangesToPrintTicket(), S_OK);
  // Reads past the cache, so the 8 can only come from the bytes that the commit wrote.
  PrintTicketAttributeBytesReaderWriter back(nullptr, true);
  back.SetDevmode(ByteBuffer(reinterpret_cast<unsigned char*>(caching.GetPublicDevmodePtr()),
                             static_cast<DWORD>(other.bytes.size())));
  EXPECT_EQ(Copies(back), 8);
}

// A commit of a new text of `textLength` characters in place of the state in `image`.
HRESULT CommitText(PrintTicketAttributeBytesReaderWriter& reader, std::size_t textLength) {
  reader.GetAttributeBytesIndexedListRef().SetAttributeBytes(
      AttributeBytesFeatureId(40), AttributeBytesStringValue(CXString(Noise(textLength, 7).c_str())));
  return reader.CommitChangesToPrintTicket();
}

TEST(TicketAttributeBytes, ShrinkingCommitLeavesZerosAndAMatchingCrc) {
  const Bytes later(300, 0x5A);
  DevmodeImage image({{1, ToBytes(AttributeState(3, Noise(2000, 1)))}, {13, later}});
  PrintTicketAttributeBytesReaderWriter reader(nullptr, true);
  reader.SetDevmode(image.Buffer());
  // The bag starts at byte 62, and each property has a 2-byte number and a 2-byte length before
  // its data. Byte 64 is thus the length of the first property, the state.
  const WORD oldLength = Get16(image.Part() + 64);
  ASSERT_EQ(CommitText(reader, 10), S_OK);
  unsigned char* part = HeldPart(reader);
  const WORD newLength = Get16(part + 64);
  // If the state had not become shorter there would be no freed space, and the check for zeros
  // below would prove nothing.
  ASSERT_LT(newLength, oldLength);
  auto properties = StoredProperties(part);
  ASSERT_EQ(properties.size(), 2u);
  EXPECT_EQ(properties[1], (std::pair<WORD, Bytes>{13, later}));
  // The end of the last property: the bag's start, then a 4-byte head and the data for each of the
  // two. A new state of 500 bytes would give 62 + 4 + 500 + 4 + 300 = 870.
  const std::size_t used = 62 + 4 + newLength + 4 + later.size();
  // Everything behind the last property must be zero, so that no remains of the longer state stay
  // in the part. The CRC covers this tail as well.
  EXPECT_EQ(Bytes(part + used, part + kPartSize), Bytes(kPartSize - used, 0));
  EXPECT_EQ(Get32(part + 56), PythonCrc(part));
}

TEST(TicketAttributeBytes, GrowingCommitMovesTheLaterPropertiesWholeOrChangesNothing) {
  const Bytes later(2000, 0x5A);
  struct Case {
    const char* name;
    std::size_t newText;
    HRESULT hr;
  } cases[] = {
      {"fits", 1500, S_OK},
      // The state itself stays below 5400 bytes, but with the 2000 bytes after it the bag would
      // run past the part: nothing may be cut off.
      {"does not fit", 4000, S_FALSE},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    // The state comes first, so when it grows both properties behind it have to move. The short
    // last one shows that the end of the bag is carried along too.
    DevmodeImage image({{1, ToBytes(AttributeState(3, Noise(100, 1)))}, {13, later}, {4, {'u', 0}}});
    PrintTicketAttributeBytesReaderWriter reader(nullptr, true);
    reader.SetDevmode(image.Buffer());
    // A copy of the whole part, header and CRC included, so that a refused commit can be compared
    // byte for byte.
    const Bytes before(HeldPart(reader), HeldPart(reader) + kPartSize);
    ASSERT_EQ(CommitText(reader, c.newText), c.hr);
    unsigned char* part = HeldPart(reader);
    if (c.hr != S_OK) {
      EXPECT_EQ(Bytes(part, part + kPartSize), before);
      continue;
    }
    auto properties = StoredProperties(part);
    ASSERT_EQ(properties.size(), 3u);
    // The state must really have grown, or the later properties would have had no reason to move.
    EXPECT_GT(properties[0].second.size(), before.size() > 0 ? Get16(before.data() + 64) : 0u);
    EXPECT_EQ(properties[1], (std::pair<WORD, Bytes>{13, later}));
    EXPECT_EQ(properties[2], (std::pair<WORD, Bytes>{4, Bytes{'u', 0}}));
    EXPECT_EQ(Get32(part + 56), PythonCrc(part));
    PrintTicketAttributeBytesReaderWriter back(nullptr, true);
    // A second reader that bypasses the cache has to find the complete new text, 1500 characters,
    // in the committed bytes alone.
    back.SetDevmode(ByteBuffer(reinterpret_cast<unsigned char*>(reader.GetPublicDevmodePtr()),
                               static_cast<DWORD>(image.bytes.size())));
    bool specified = false;
    EXPECT_EQ(back.GetStringValueFromAttributeBytes(AttributeBytesFeatureId(40), &specified).GetLength(),
              static_cast<int>(c.newText));
  }
}

TEST(TicketAttributeBytes, CommitWithoutAReadThatFoundAStateChangesNothing) {
  DevmodeImage image({{1, ToBytes(AttributeState(3))}});
  PrintTicketAttributeBytesReaderWriter reader;
  reader.SetDevmode(image.Buffer());
  // No value was read before, so the reader holds no list to write and must leave the part as it
  // is.
  EXPECT_EQ(reader.CommitChangesToPrintTicket(), S_FALSE);
  EXPECT_EQ(Bytes(HeldPart(reader), HeldPart(reader) + kPartSize), Bytes(image.Part(), image.Part() + kPartSize));
  // The writer alone refuses a state over 5400 bytes.
  TestReader writer;
  writer.SetDevmode(image.Buffer());
  // One byte over the limit of 5400. The writer answers with false and does not raise.
  EXPECT_FALSE(writer.WritePersistedAttributesToDevmodePropertyBag(ByteBuffer(5401, 1)));
}

struct TicketCommitTest : testing::Test {
  Apartment apartment;
  tlm::testing::TempRoot root;
};

TEST_F(TicketCommitTest, CommitWritesTheChangedDevmodeIntoTheTicketsSnapshot) {
  ComRef<IXMLDOMDocument2> dom;
  *dom.Out() = LoadDom(ReadFixture("ticket-bare.xml"));
  PrintTicketXmlDocument ticket(dom.Get());
  DevmodeImage image({{1, ToBytes(AttributeState(3))}, {6, {1}}});
  // Fatal, because the readers below take their DEVMODE from the snapshot that this call puts into
  // the ticket.
  ASSERT_EQ(ticket.AddOrReplacePageDevmodeSnapshotInPrintTicket(image.Get()), S_OK);
  {
    // Bound to the ticket and not to a loose DEVMODE, so the commit has to write the changed bytes
    // back into the XML. The block ends this reader before the next one starts.
    PrintTicketAttributeBytesReaderWriter reader(&ticket, true);
    EXPECT_EQ(Copies(reader), 3);
    reader.GetAttributeBytesIndexedListRef().SetAttributeBytes(AttributeBytesFeatureId(25), AttributeBytesIntegerValue(12));
    EXPECT_EQ(reader.CommitChangesToPrintTicket(), S_OK);
  }
  PrintTicketAttributeBytesReaderWriter again(&ticket, true);
  // A new reader on the same ticket sees 12 only if the commit replaced the snapshot; the first
  // reader's own copy would not be enough.
  EXPECT_EQ(Copies(again), 12);
  // The capabilities pass through the commit unchanged.
  bool specified = false;
  AttributeBytesIndexedList const& capabilities = again.GetAttributeBytesIndexedListRef(CapabilitiesNs());
  EXPECT_EQ(capabilities.GetNumberOfAttributeBytes(), 1u);
  (void)specified;
  auto file = WriteDocument(dom.Get(), root, "committed.xml");
  // The ticket must still parse after its snapshot was replaced. With --noout xmllint prints
  // nothing, and whether the run succeeded is the answer.
  EXPECT_TRUE(tlm::testing::RunTool({"xmllint", "--noout", "--nonet", file.string()}));
}

}  // namespace
