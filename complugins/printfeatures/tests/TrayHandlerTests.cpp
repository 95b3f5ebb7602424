// The tray handler: the mapped-trays record written to the printer data and read back (checked
// with cabextract and python3), damaged records that give no mapped trays, the lookups between
// bins and trays, and the device-capability caches dropped after a write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "ApplicationFeatureServices.h"
#include "CabCompressedBuffer.h"
#include "FeatureIdWithContext.h"
#include "HiveValue.h"
#include "ICapabilitiesIntegrator.h"
#include "MSDeviceCapabilities.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "TrayBinSource.h"
#include "TrayHandler.h"
#include "TrayMappingRecord.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace {

using DataModelIds::tagValueEnum;

// Plain numbers for the data model's value enum, turned into ids by V. A tray and a media type
// carry different numbers even where they share a keyword: kTransparencyTray (9134) is the tray
// and kTransparency (6801) the media type, so the two can't stand in for each other.
constexpr int kTray1 = 7153, kTray2 = 7154, kTray3 = 7155, kTray4 = 7156, kAutomatic = 7165, kTransparencyTray = 9134,
              kTransparency = 6801;

// The cast does no range check, so a mistyped number still compiles and shows up only as a failing
// lookup.
ValueId V(int value) { return ValueId(static_cast<tagValueEnum>(value)); }
// Fills the record by position: bin number, tray value, display name. A changed field order in
// _tag_InputBinRec has to be followed here.
_tag_InputBinRec Bin(unsigned int bin, int value, char16_t const* name) { return {bin, V(value), CXString(name)}; }

// Keeps the low byte of each UTF-16 unit, which is enough for the ASCII texts compared here and
// gives gtest something it can print.
std::string Narrow(CXString const& text) {
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) out.push_back(static_cast<char>(text[i]));
  return out;
}

// Stands in for the device's own bin list. The printer handle is ignored, so a test decides the
// bins by filling the vector before the handler asks. The handler gets a plain pointer, so the
// object is declared ahead of it and outlives it.
class FixedBins : public TrayBinSource {
 public:
  std::vector<_tag_InputBinRec> bins;
  std::vector<_tag_InputBinRec> GetInputBins(HANDLE) override { return bins; }
};

/// Records which store each cache deletion went to.
class RecordingCapabilities : public MSDeviceCapabilities {
 public:
  // Chooses the process the handler believes it runs in; set it before the write, because it
  // decides whether the machine-wide store is visited too.
  bool spooler = false;
  std::vector<std::string> calls;
  void DeleteCachedDeviceCapabilities() override {
    // Notes the guard and the store as they are at the moment of the call and deletes nothing. A
    // handler that forgot to lift the guard would leave "guarded context" instead of "delete
    // context".
    calls.push_back(std::string(GetCacheDeletionGuard() ? "guarded " : "delete ") +
                    (IsMachineWideStore() ? "machine" : "context"));
  }
  bool IsInSpooler() const override { return spooler; }
};

// Gives each test a printer of its own, so printer data written by one test can't be read by the
// next. Handlers in a test share state through that printer data alone, which is why writers and
// readers are separate objects.
class TrayHandlerTest : public ::testing::Test {
 protected:
  HANDLE Printer() const { return printer_.Get(); }
  ByteBuffer Data(char16_t const* name) {
    DWORD type = 0, needed = 0;
    // The API takes a non-const name pointer, so the literal is copied into a string that may be
    // written to.
    std::u16string value(name);
    // The first call has no buffer and serves to learn the size. Its result is not checked; a
    // missing value comes to light in the second call, whose result is.
    GetPrinterDataW(Printer(), value.data(), &type, nullptr, 0, &needed);
    ByteBuffer data(needed, 0);
    EXPECT_EQ(GetPrinterDataW(Printer(), value.data(), &type, data.data(), needed, &needed), ERROR_SUCCESS);
    return data;
  }
  /// Stores a record as the writer would, with `crc` as "TrayMappingCRC".
  void Store(ByteBuffer record, std::uint32_t crc) {
    ByteBuffer packed;
    // The record is packed into a cabinet first, since the reader expects that form; storing the
    // bare bytes is a failure case of its own further down.
    CabCompressedBuffer::CompressBuffer(record.data(), static_cast<DWORD>(record.size()), packed, -1);
    std::u16string mappings(u"TrayMappings"), crcName(u"TrayMappingCRC");
    // A failing ASSERT leaves this helper only, and the calling test runs on, so its later
    // expectations may fail as a consequence.
    ASSERT_EQ(SetPrinterDataW(Printer(), mappings.data(), REG_BINARY, packed.data(), static_cast<DWORD>(packed.size())),
              ERROR_SUCCESS);
    DWORD value = crc;
    ASSERT_EQ(SetPrinterDataW(Printer(), crcName.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&value), 4), ERROR_SUCCESS);
  }

  // Members are built in this order and destroyed in reverse: the temporary root exists before the
  // printer is made and is still there when the printer goes away.
  tlm::testing::TempRoot root_;
  tlm::testing::TestPrinter printer_{u"Tray Printer", u"Tray Driver"};
};

// The record: 524 + 178n bytes, a real cabinet, the CRC of zlib over it with its field zero,
// read back by a handler of its own with the texts cut to their fields.
TEST_F(TrayHandlerTest, WritesTheRecordAndReadsItBack) {
  // Thirty characters are more than the display-name field holds, so this entry shows the cut.
  std::u16string const longName(30, u'N');
  std::vector<_tag_InputBinRec> const trays = {Bin(258, kTray2, u"Big tray"), Bin(2, kTray3, longName.c_str()),
                                               Bin(300, kTransparencyTray, u"")};
  {
    // The writer is gone at the end of this block, so what follows can come only from the printer
    // data and not from a list kept in memory.
    TrayHandler writer(nullptr, nullptr, Printer(), nullptr);
    ASSERT_TRUE(writer.PersistMappedTrayInformation(u"Other driver 5", trays));
  }
  ByteBuffer const packed = Data(u"TrayMappings");
  ByteBuffer const crc = Data(u"TrayMappingCRC");
  ASSERT_EQ(crc.size(), 4u);
  // The space in the file name means that RunProgram must pass the path on as one argument.
  auto const cabinet = root_.Path() / "mappings cabinet.cab";
  // The stream is a temporary, closed at the end of the statement, so the bytes are on disk before
  // cabextract opens the file.
  std::ofstream(cabinet, std::ios::binary).write(reinterpret_cast<char const*>(packed.data()), static_cast<std::streamsize>(packed.size()));
  // With -p cabextract sends the unpacked file to standard output and -q silences its messages, so
  // the captured output is the record itself.
  std::string const record = tlm::testing::RunProgram({"cabextract", "-q", "-p", cabinet.string()}).output;
  // Three entries: 524 + 534 = 1058 bytes.
  EXPECT_EQ(record.size(), 524u + 178u * 3u);
  auto const raw = root_.Path() / "record.bin";
  std::ofstream(raw, std::ios::binary).write(record.data(), static_cast<std::streamsize>(record.size()));
  // Recomputes the CRC outside the C++ code: Python zeroes the first four bytes, runs zlib.crc32
  // over the whole record and prints whether it matches the number that stood there, followed by
  // that number.
  std::string const python = tlm::testing::RunProgram(
      {"python3", "-c",
       "import sys, zlib; r = bytearray(open(sys.argv[1], 'rb').read()); stored = r[0:4]; r[0:4] = b'\\0' * 4;"
       " print(zlib.crc32(bytes(r)) == int.from_bytes(stored, 'little'), int.from_bytes(stored, 'little'))",
       raw.string()}).output;
  // Puts the REG_DWORD together from its little-endian bytes: 78 56 34 12 would give 0x12345678.
  // The size check above keeps the four indexes in range.
  std::uint32_t const stored = static_cast<std::uint32_t>(crc[0] | crc[1] << 8 | crc[2] << 16 | crc[3] << 24);
  // One comparison covers two rules: "True" says that the record's own CRC field fits its bytes,
  // and the number says that "TrayMappingCRC" holds the same value as that field.
  EXPECT_EQ(python, "True " + std::to_string(stored));

  TrayHandler reader(nullptr, nullptr, Printer(), nullptr);
  EXPECT_TRUE(reader.IsTrayMappingEnabled());
  std::vector<_tag_InputBinRec> back;
  reader.GetMappedTrays(back);
  // ASSERT and not EXPECT, because the lines below index three entries.
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].msBin, 258u);
  EXPECT_EQ(back[0].tray, V(kTray2));
  EXPECT_EQ(Narrow(back[0].name), "Big tray");
  // The field takes 48 bytes, which is 24 UTF-16 units; one is kept for the terminator, so 30
  // characters come back as 23.
  EXPECT_EQ(Narrow(back[1].name), std::string(23, 'N')) << "a display name keeps 23 characters";
  EXPECT_EQ(back[2].tray, V(kTransparencyTray));
  EXPECT_EQ(Narrow(reader.GetMappingDriverEmulation()), "Other driver 5");

  // An empty list still writes the header.
  TrayHandler writer(nullptr, nullptr, Printer(), nullptr);
  // Saving no trays replaces the earlier record with one of zero entries; the value is not
  // removed.
  ASSERT_TRUE(writer.PersistMappedTrayInformation(u"", {}));
  // Opening the file again truncates it, so no bytes of the longer first cabinet are left behind
  // the new one.
  std::ofstream(cabinet, std::ios::binary).write(reinterpret_cast<char const*>(Data(u"TrayMappings").data()),
                                                 static_cast<std::streamsize>(Data(u"TrayMappings").size()));
  EXPECT_EQ(tlm::testing::RunProgram({"cabextract", "-q", "-p", cabinet.string()}).output.size(), 524u);
  // The same reader object returned three trays above, so this fails if it answers from what it
  // read then.
  EXPECT_FALSE(reader.IsTrayMappingEnabled()) << "another writer's change is seen on the next read";
}

// A record that is damaged, cut short or of another version holds no mapped trays; every text is
// read within its field. The CRC is made to fit the damaged bytes where the damage is elsewhere.
TEST_F(TrayHandlerTest, ADamagedRecordGivesNoMappedTrays) {
  // Two entries make 524 + 2 * 178 = 880 bytes. As the damage below uses it, the layout is: CRC at
  // 0, count at 4, mapping name at 8 (512 bytes), version at 520, then the entries. Within an
  // entry the keyword starts at 2 (128 bytes) and the display name at 130 (48 bytes).
  ByteBuffer const good = TrayMappingRecord::Write(u"Emulated", {{1, u"tray-1", u"One"}, {2, u"tray-2", u"Two"}});
  // Writes a number low byte first, the byte order of the record's CRC, count and version fields.
  auto put32 = [](ByteBuffer& r, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) r[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  // Two bytes of 'A' make one nonzero UTF-16 unit, so a filled field has no terminator left. The
  // second entry's display name occupies bytes 832 to 879, the very end of the record, where
  // reading on would leave the buffer.
  auto fill = [](ByteBuffer& r, std::size_t at, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) r[at + i] = 'A';
  };
  // Each row breaks one rule. A count of 3 needs 1058 bytes where 880 exist; one byte less leaves
  // the second entry incomplete; the flipped bit at byte 600 lies behind the text "tray-1" in the
  // first keyword field, so no visible text changes and the CRC alone gives it away.
  struct Case {
    char const* what;
    std::function<void(ByteBuffer&)> damage;
    // When true, the CRC is made to match the damaged bytes. Otherwise the CRC check would refuse
    // the record first and the rule under test would never be reached.
    bool fixCrc;
  } const cases[] = {
      {"cut inside the last entry", [](ByteBuffer& r) { r.resize(r.size() - 1); }, true},
      {"only the header", [](ByteBuffer& r) { r.resize(524); }, true},
      {"shorter than the header", [](ByteBuffer& r) { r.resize(520); }, true},
      {"count past the end", [&](ByteBuffer& r) { put32(r, 4, 3); }, true},
      {"count that wraps in 32 bits", [&](ByteBuffer& r) { put32(r, 4, 0x5C9882BAu); }, true},
      {"unterminated mapping name", [&](ByteBuffer& r) { fill(r, 8, 512); }, true},
      {"unterminated keyword", [&](ByteBuffer& r) { fill(r, 524 + 2, 128); }, true},
      {"unterminated display name", [&](ByteBuffer& r) { fill(r, 524 + 178 + 130, 48); }, true},
      {"wrong CRC", [](ByteBuffer& r) { r[600] ^= 1; }, false},
      {"version 2", [&](ByteBuffer& r) { put32(r, 520, 2); }, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // Damage is done to a fresh copy, so the rows don't add up and their order doesn't matter.
    ByteBuffer record = good;
    c.damage(record);
    // The undamaged record's CRC stays in use for the "wrong CRC" row: the record's field and the
    // separate value then agree with each other but not with the bytes.
    std::uint32_t crc = TrayMappingRecord::ComputeCrc(good);
    if (c.fixCrc) {
      // Computed before it is written into the record. The sum counts its own field as zero, so
      // storing it afterwards doesn't change the result.
      crc = TrayMappingRecord::ComputeCrc(record);
      if (record.size() >= 4) put32(record, 0, crc);
    }
    Store(record, crc);
    TrayHandler reader(nullptr, nullptr, Printer(), nullptr);
    EXPECT_FALSE(reader.IsTrayMappingEnabled());
    std::vector<_tag_InputBinRec> mapped;
    reader.GetMappedTrays(mapped);
    EXPECT_TRUE(mapped.empty());
  }
  // The control case: the same record and the same helper without damage. Without it, a fault in
  // Store would make each row above pass for the wrong reason.
  Store(good, TrayMappingRecord::ComputeCrc(good));
  TrayHandler reader(nullptr, nullptr, Printer(), nullptr);
  EXPECT_TRUE(reader.IsTrayMappingEnabled()) << "the undamaged record reads";
  std::u16string mappings(u"TrayMappings");
  // Stores the bare record where a cabinet belongs. "TrayMappingCRC" still fits from the Store
  // above, so the refusal has to come from unpacking. The const_cast is there for the API's
  // non-const parameter.
  ASSERT_EQ(SetPrinterDataW(Printer(), mappings.data(), REG_BINARY, const_cast<unsigned char*>(good.data()),
                            static_cast<DWORD>(good.size())),
            ERROR_SUCCESS);
  TrayHandler notCabinet(nullptr, nullptr, Printer(), nullptr);
  EXPECT_FALSE(notCabinet.IsTrayMappingEnabled()) << "a value that is no cabinet";
}

// Lookups: the mapped trays first, then the device's bins; a device bin whose number a mapped
// tray uses is left out; bin 15 is always automatic.
TEST_F(TrayHandlerTest, LooksUpBinsAndTraysMappedFirst) {
  FixedBins device;
  // Bin 2 is the number to watch: the device has tray 2 there, while the mapping written below
  // gives the same number to tray 3.
  device.bins = {Bin(1, kTray1, u"Tray 1"), Bin(2, kTray2, u"Tray 2"), Bin(260, kTray3, u"Tray 3")};
  {
    TrayHandler writer(nullptr, nullptr, Printer(), nullptr);
    ASSERT_TRUE(writer.PersistMappedTrayInformation(
        u"Emulated", {Bin(258, kTray2, u"Big tray"), Bin(2, kTray3, u"Remapped"), Bin(301, kTransparencyTray, u"Film")}));
  }
  TrayHandler trays(nullptr, &device, Printer(), nullptr);
  // Tray 2 is found at mapped bin 258; with the mapped trays skipped it gives 0, the answer for no
  // bin, because its device bin 2 is taken by "Remapped". Tray 3 gives mapped bin 2, or device bin
  // 260 when the mapped ones are skipped.
  struct TrayCase {
    int tray;
    bool skipMapped;
    unsigned int bin;
  } const ids[] = {{kTray2, false, 258}, {kTray2, true, 0}, {kTray3, false, 2}, {kTray3, true, 260},
                   {kTray1, false, 1},   {kTray4, false, 0}};
  for (TrayCase const& c : ids) EXPECT_EQ(trays.GetMsTrayId(V(c.tray), c.skipMapped), c.bin) << c.tray << " " << c.skipMapped;
  // The value id and the plain enum differ for the automatic tray: 7165 against 5001. Bins 15 and
  // 999 both resolve to it, but only 15 counts as supported. A null name means that the row
  // doesn't check the name.
  struct BinCase {
    unsigned int bin;
    int value, valueEnum;
    bool supported;
    char const* name;
  } const bins[] = {
      {15, kAutomatic, 5001, true, nullptr},   {258, kTray2, kTray2, true, "Big tray"}, {2, kTray3, kTray3, true, "Remapped"},
      {1, kTray1, kTray1, true, nullptr},      {260, kTray3, kTray3, true, nullptr},    {999, kAutomatic, 5001, false, nullptr},
  };
  for (BinCase const& c : bins) {
    SCOPED_TRACE(c.bin);
    EXPECT_EQ(trays.GetTrayValueId(c.bin), V(c.value));
    EXPECT_EQ(trays.GetTrayEnum(c.bin), c.valueEnum);
    EXPECT_EQ(trays.IsTraySupported(c.bin), c.supported);
    if (c.name) {
      EXPECT_EQ(Narrow(trays.GetTrayName(c.bin)), c.name);
    }
  }
  // The overload that takes a tray value: automatic is supported although neither list holds it,
  // while tray 4 is in neither list and is refused.
  EXPECT_TRUE(trays.IsTraySupported(V(kAutomatic)));
  EXPECT_TRUE(trays.IsTraySupported(V(kTray1)));
  EXPECT_FALSE(trays.IsTraySupported(V(kTray4)));
  EXPECT_EQ(Narrow(trays.GetTrayName(V(kTray2), false)), "Big tray");
  EXPECT_EQ(Narrow(trays.GetMappingEntriesDebug(258)), "\"Big tray\" (258) is mapped to \"tray-2\"");
  EXPECT_EQ(Narrow(trays.GetMappingEntriesDebug(1)), "Unmapped (1)");
  EXPECT_EQ(Narrow(trays.GetMappingDriverEmulation()), "Emulated");
  // A tray named like a predefined media type stands for it.
  EXPECT_TRUE(trays.IsTrayMediaType(V(kTransparencyTray)));
  // The pair is joined by keyword: tray 9134 gives media type 6801. An ordinary tray has no such
  // partner and gives 5001.
  EXPECT_EQ(trays.GetTrayMediaType(V(kTransparencyTray)), kTransparency);
  EXPECT_FALSE(trays.IsTrayMediaType(V(kTray1)));
  EXPECT_EQ(trays.GetTrayMediaType(V(kTray1)), 5001);
  // A bin recorded at run time replaces the table's entry for it.
  trays.SetMsTrayId(V(kTray4), 1, u"");
  // Bin 1 was the one place of tray 1. Once it is handed to tray 4, the lookup works in both
  // directions: bin 1 gives tray 4, and tray 1 has no bin and gives 0.
  EXPECT_EQ(trays.GetTrayValueId(1), V(kTray4));
  EXPECT_EQ(trays.GetMsTrayId(V(kTray1), false), 0u);
}

// Refreshing keeps only the mapped trays whose tray the capabilities still offer.
TEST_F(TrayHandlerTest, RefreshDropsTraysTheDeviceNoLongerSupports) {
  {
    TrayHandler writer(nullptr, nullptr, Printer(), nullptr);
    // Both trays are valid when written; whether they stay is decided later by the capabilities.
    ASSERT_TRUE(writer.PersistMappedTrayInformation(u"Emulated", {Bin(258, kTray2, u"Big"), Bin(259, kTray3, u"Gone")}));
  }
  ManagerFixture fixture;
  std::vector<std::string> trace;
  TracingDataSource device("device", trace);
  // Runs inside PopulateFromSourceData. It declares feature 210, then 193 below it, and then the
  // values of 193, so each level exists before something is hung on it.
  device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    FeatureIdWithContext mediaCol(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(210)));
    caps.AddSupportedFeatures(FeatureIdWithContext(), {mediaCol.GetFeatureId()}, true);
    caps.AddSupportedFeatures(mediaCol, {FeatureId(static_cast<DataModelIds::tagFeatureEnum>(193))}, true);
    FeatureIdWithContext inputTray = mediaCol;
    inputTray.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(193)));
    // Tray 3 is left out on purpose; it is the tray of the mapped bin 259.
    caps.SetSupportedValues(inputTray, {V(kAutomatic), V(kTray1), V(kTray2)}, true);
  };
  std::vector<DataSource*> sources{&device};
  fixture.manager->PopulateFromSourceData(sources, false);
  TrayHandler trays(nullptr, nullptr, Printer(), nullptr);
  // The handler was built without a data model. It needs these interfaces before the refresh,
  // which compares the mapped trays with the capabilities populated above.
  trays.SetDataModelInterfaces(&fixture.manager->GetFeatureServices(), &fixture.manager->GetCapabilitiesIntegrator());
  trays.RefreshMappedTrays();
  std::vector<_tag_InputBinRec> mapped;
  trays.GetMappedTrays(mapped);
  ASSERT_EQ(mapped.size(), 1u);
  EXPECT_EQ(mapped[0].msBin, 258u);
}

// The device's media types become trays of the same keyword, in media-col's input-tray and in
// input-trays-col's tray-name, unless the device names its trays through pcl-paper-source-col or
// there is no printer to ask the product data of.
TEST_F(TrayHandlerTest, MediaTypesBecomeTraysOfTheSameKeyword) {
  constexpr int kStationery = 6800, kStationeryTray = 9148;
  // Builds a nested path from feature numbers, outermost first. The first number is read without a
  // check, so the list must not be empty.
  auto path = [](std::initializer_list<LONG> features) {
    auto it = features.begin();
    FeatureIdWithContext result(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(*it)));
    for (++it; it != features.end(); ++it) result.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(*it)));
    return result;
  };
  auto feature = [](LONG number) { return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(number)); };
  // Trays are expected in the first row alone; each of the other two changes one condition that
  // holds the addition back.
  struct Case {
    char const* name;
    bool paperSources;  // the device has pcl-paper-source-col
    bool printer;
    bool added;
  } const cases[] = {
      {"media types in trays", false, true, true},
      {"trays named by paper sources", true, true, false},
      {"no printer", false, false, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ManagerFixture fixture;
    std::vector<std::string> trace;
    TracingDataSource device("device", trace);
    // Captures the row and the helper lambdas by reference; that works because the callback runs
    // during the PopulateFromSourceData call below, while they are still in scope.
    device.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeatures(FeatureIdWithContext(), {feature(210), feature(192), feature(477)}, true);
      if (c.paperSources) caps.AddSupportedFeatures(FeatureIdWithContext(), {feature(201)}, true);
      caps.AddSupportedFeatures(path({210}), {feature(193)}, true);
      caps.AddSupportedFeatures(path({192}), {feature(710)}, true);
      caps.AddSupportedFeatures(path({477}), {feature(210)}, true);
      caps.AddSupportedFeatures(path({477, 210}), {feature(175)}, true);
      // The source of the new trays: two media types, 6801 and 6800, which should turn up as trays
      // 9134 and 9148.
      caps.SetSupportedValues(path({477, 210, 175}), {V(kTransparency), V(kStationery)}, true);
      // Both tray lists start without the media-type trays, so finding one later shows that
      // AddMediaTypeTrays put it there.
      caps.SetSupportedValues(path({210, 193}), {V(kAutomatic), V(kTray1)}, true);
      caps.SetSupportedValues(path({192, 710}), {V(kTray1)}, true);
    };
    std::vector<DataSource*> sources{&device};
    fixture.manager->PopulateFromSourceData(sources, false);
    ICapabilitiesIntegrator& caps = fixture.manager->GetCapabilitiesIntegrator();
    TrayHandler trays(nullptr, nullptr, c.printer ? Printer() : nullptr, nullptr);
    trays.SetDataModelInterfaces(&fixture.manager->GetFeatureServices(), &caps);
    // Comes after the population, since it reads the media types and extends the tray lists that
    // the device has declared.
    trays.AddMediaTypeTrays();
    // Asks the integrator anew on each call, so it sees the lists as they are after the addition.
    auto has = [&caps](FeatureIdWithContext const& where, int value) {
      std::vector<ValueId> values;
      caps.GetSupportedValues(where, values);
      return std::find(values.begin(), values.end(), V(value)) != values.end();
    };
    for (int tray : {kTransparencyTray, kStationeryTray}) {
      EXPECT_EQ(has(path({210, 193}), tray), c.added) << tray;
      EXPECT_EQ(has(path({192, 710}), tray), c.added) << tray;
    }
    EXPECT_TRUE(has(path({210, 193}), kTray1)) << "the device's own trays stay";
  }
}

// After a write the device capabilities are dropped in the calling context's store and, outside
// the spooler, in the machine-wide one, the guard lifted meanwhile and restored.
TEST_F(TrayHandlerTest, AWriteDeletesTheCapabilityCachesInBothStores) {
  for (bool spooler : {false, true}) {
    SCOPED_TRACE(spooler ? "spooler" : "application");
    RecordingCapabilities capabilities;
    capabilities.spooler = spooler;
    // The guard starts raised, so the test can tell whether the handler lifts it for the deletion
    // and raises it again afterwards.
    capabilities.SetCacheDeletionGuard(true);
    TrayHandler trays(nullptr, nullptr, Printer(), &capabilities);
    ASSERT_TRUE(trays.PersistMappedTrayInformation(u"x", {Bin(258, kTray2, u"Big")}));
    // The order counts as well: the calling context's store comes first, then the machine-wide
    // one.
    std::vector<std::string> const expected =
        spooler ? std::vector<std::string>{"delete context"} : std::vector<std::string>{"delete context", "delete machine"};
    EXPECT_EQ(capabilities.calls, expected);
    EXPECT_TRUE(capabilities.GetCacheDeletionGuard());
    // The handler switches the shared capabilities object to the machine-wide store for the second
    // deletion; left there, later users of the object would work on the wrong store.
    EXPECT_FALSE(capabilities.IsMachineWideStore());
  }
  TrayHandler none(nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(none.PersistMappedTrayInformation(u"x", {Bin(258, kTray2, u"Big")})) << "no printer, nothing written";
}

// The application feature services hand the media handler's tray questions to the handler of
// their printer; without a printer they answer as a printer without trays.
TEST_F(TrayHandlerTest, ApplicationFeatureServicesForwardToTheTrayHandler) {
  {
    TrayHandler writer(nullptr, nullptr, Printer(), nullptr);
    ASSERT_TRUE(writer.PersistMappedTrayInformation(u"Emulated", {Bin(258, kTray2, u"Big tray")}));
  }
  // A null bin source is passed, so the mapped tray is the one source of bins here: 258 is valid
  // and 259 is not.
  ApplicationFeatureServices services(nullptr, nullptr, Printer(), nullptr);
  EXPECT_TRUE(services.IsTrayMappingEnabled());
  EXPECT_EQ(services.GetMsTrayId(V(kTray2), false), 258u);
  EXPECT_TRUE(services.IsBinValid(258));
  EXPECT_FALSE(services.IsBinValid(259));
  // This constructor takes no printer. The answers are fixed defaults: 5001 as the tray enum,
  // mapping off and a set debug text.
  ApplicationFeatureServices alone(nullptr, false);
  EXPECT_EQ(Narrow(alone.GetMappingEntriesDebug(258)), "No mapping debug entries");
  EXPECT_EQ(alone.GetTrayEnum(258), 5001);
  EXPECT_FALSE(alone.IsTrayMappingEnabled());
}

}  // namespace
