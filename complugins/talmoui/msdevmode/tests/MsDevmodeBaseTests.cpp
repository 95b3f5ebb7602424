// The base drivers' DEVMODE access: which entries apply to which driver, the termination of the
// names, each strategy read and written back, and where the core helper comes from (never from
// per-job data).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "ExceptionClasses.h"
#include "IPrintCoreHelperManager.h"
#include "MsDevmodeBase.h"
#include "TempRoot.h"
#include "VirtualizedPDevJobDataMgr.h"
#include "tlmwin/spooler.h"

namespace {

// Each kind is a single bit, so several can be joined in one word; all four lie within the 0x7c0
// used further down.
constexpr std::uint64_t kPcl = 0x40, kHpgl = 0x80, kPostScript = 0x200, kXps = 0x400;

MsDevmodeBase::DriverWords Words(std::uint64_t pdl, std::uint64_t baseDriver = 0) { return {pdl, baseDriver, 0}; }

// A DEVMODE with a private part of `extra` bytes after its public part.
std::vector<BYTE> Devmode(WORD extra = 64) {
  // Everything not set below is zero, dmFields included, so a test can tell which field bit a
  // write turned on, and private words read 0 until a test fills them.
  std::vector<BYTE> bytes(sizeof(DEVMODEW) + extra, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  dm->dmSize = sizeof(DEVMODEW);
  // The access classes get only the DEVMODE pointer, so the private part's length has to be stated
  // here; a smaller `extra` moves the end that offsets are checked against.
  dm->dmDriverExtra = extra;
  dm->dmOrientation = DMORIENT_PORTRAIT;
  dm->dmDuplex = DMDUP_SIMPLEX;
  dm->dmCopies = 3;
  dm->dmPrintQuality = 600;
  dm->dmColor = DMCOLOR_MONOCHROME;
  return bytes;
}

// The pointer goes into the vector's own buffer, so the vector must outlive it and must not be
// resized while an access object holds it.
DEVMODEW* Dm(std::vector<BYTE>& bytes) { return reinterpret_cast<DEVMODEW*>(bytes.data()); }

TEST(MsDevmodeBaseTest, EntriesApplyByThePdlKind) {
  struct Case {
    std::uint64_t pdl;
    char const* orientationKeyword;
    bool psOutputFormat;
    bool graphicsMode;
  } const cases[] = {
      {kPcl, "Orientation", false, false},
      {kHpgl, "Orientation", false, true},
      {kPostScript, "%Orientation", true, false},
      {kXps, "Orientation", false, false},
  };
  for (auto const& c : cases) {
    std::vector<BYTE> bytes = Devmode();
    MsDevmodeUsingReverseEngineering access(nullptr, Dm(bytes), Words(c.pdl), 5);
    // This has to be an ASSERT: the next check dereferences the entry's feature.
    ASSERT_NE(access.FindEntryOrNull(3), nullptr) << c.pdl;
    EXPECT_STREQ(access.FindEntry(3).feature->keyword, c.orientationKeyword) << c.pdl;
    EXPECT_EQ(access.FindEntryOrNull(24) != nullptr, c.psOutputFormat) << c.pdl;
    EXPECT_EQ(access.FindEntryOrNull(31) != nullptr, c.graphicsMode) << c.pdl;
    // The two entries of mask 0 apply to no driver at all.
    EXPECT_EQ(access.FindEntryOrNull(18), nullptr) << c.pdl;
    EXPECT_EQ(access.FindEntryOrNull(22), nullptr) << c.pdl;
    // Where the lookup answers null for an entry that does not apply, reading its value throws.
    EXPECT_THROW(access.GetMsFeatureValue(18), ExceptionMicrosoftFeatureNotFound) << c.pdl;
  }
  std::vector<BYTE> bytes = Devmode();
  // 0x7c0 sets the five bits from 0x40 to 0x400, so an entry naming any of the four kinds above
  // would match; only a mask of 0 still keeps 18 and 22 out.
  MsDevmodeUsingReverseEngineering all(nullptr, Dm(bytes), Words(0x7c0 | 0x1000), 5);
  EXPECT_EQ(all.FindEntryOrNull(18), nullptr);
  EXPECT_EQ(all.FindEntryOrNull(22), nullptr);
  EXPECT_TRUE(all.HasSetting(CXString(u"%MetafileSpooling")));
}

TEST(MsDevmodeBaseTest, TablesFollowTheDriversAbilities) {
  std::vector<BYTE> bytes = Devmode();
  MsDevmodeUsingReverseEngineering plain(nullptr, Dm(bytes), Words(kPcl), 5);
  // Only the base driver word differs from `plain`; its bit 0x4 gives orientation a third value.
  MsDevmodeUsingReverseEngineering turning(nullptr, Dm(bytes), Words(kPcl, 0x4), 5);
  EXPECT_EQ(plain.GetDmValueTable_Helper(3).size(), 2u);
  EXPECT_EQ(turning.GetDmValueTable_Helper(3).size(), 3u);
  MsDevmodeUsingReverseEngineering postScript(nullptr, Dm(bytes), Words(kPostScript), 5);
  EXPECT_EQ(plain.GetDmValueTable_Helper(8).size(), 2u);
  EXPECT_EQ(postScript.GetDmValueTable_Helper(8).size(), 3u);  // PostScript goes down to 300
}

TEST(MsDevmodeBaseTest, ADevmodeOfTheWholePublicSizeHasItsNamesTerminated) {
  // The second size ends just behind dmFields: the device name lies inside it and the form name
  // beyond it, yet neither is terminated. The buffer itself stays full size, so both names can be
  // read back.
  for (WORD size : {WORD{sizeof(DEVMODEW)}, WORD{offsetof(DEVMODEW, dmFields) + 4}}) {
    std::vector<BYTE> bytes = Devmode();
    DEVMODEW* dm = Dm(bytes);
    dm->dmSize = size;
    // Filling every character leaves no terminator, so a zero found later can only come from
    // constructing the access object.
    for (auto& c : dm->dmDeviceName) c = u'D';
    for (auto& c : dm->dmFormName) c = u'F';
    MsDevmodeUsingReverseEngineering access(nullptr, dm, Words(kPcl), 5);
    bool const whole = size >= sizeof(DEVMODEW);
    EXPECT_EQ(dm->dmDeviceName[CCHDEVICENAME - 1], whole ? u'\0' : u'D') << size;
    EXPECT_EQ(dm->dmFormName[CCHFORMNAME - 1], whole ? u'\0' : u'F') << size;
    // Only the last character gives way; the one before it keeps its letter.
    EXPECT_EQ(dm->dmDeviceName[CCHDEVICENAME - 2], u'D') << size;
  }
}

TEST(MsDevmodeBaseTest, ReverseEngineeringReadsAndWritesPublicFieldsAndPrivateWords) {
  std::vector<BYTE> bytes = Devmode();
  MsDevmodeUsingReverseEngineering access(nullptr, Dm(bytes), Words(kPostScript), 5);
  // The rows run in order on one DEVMODE. Feature 27 is written before 28 is read, so 28 still
  // reading 5200 shows that setting the first bit of their shared word leaves the second alone.
  struct Case {
    int feature;
    int before;
    int after;
  } const cases[] = {
      {3, 5010, 5011},   // orientation: public field
      {10, 5420, 5422},  // sides imaged
      {5, 3, 7},         // copies: an integer
      {8, 5023, 5021},   // resolution
      {25, 5172, 5171},  // language level: a private word
      {27, 5190, 5191},  // mirroring: a bit of a private word
      {28, 5200, 5201},  // negative: another bit of the same word
      {24, 5160, 5163},  // output format
  };
  BYTE* part = bytes.data() + sizeof(DEVMODEW);
  // The word is little-endian, so its low byte is enough: 3 reads as 5172, and writing 5171 leaves
  // 2 here.
  part[26] = 3;  // language level 3 where the table puts the word
  for (auto const& c : cases) {
    EXPECT_EQ(access.GetMsFeatureValue(c.feature), c.before) << c.feature;
    access.SetMsFeatureValue(c.feature, c.after);
    EXPECT_EQ(access.GetMsFeatureValue(c.feature), c.after) << c.feature;
  }
  DEVMODEW* dm = Dm(bytes);
  EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
  // dmFields started at 0, so the write itself marked the field as set, besides changing its
  // value.
  EXPECT_TRUE(dm->dmFields & DM_ORIENTATION);
  EXPECT_EQ(dm->dmDuplex, DMDUP_HORIZONTAL);
  EXPECT_EQ(dm->dmPrintQuality, 300);
  EXPECT_EQ(part[26], 2);
  EXPECT_EQ(part[20], 0x02 | 0x04);  // both bits, nothing else of the word
  EXPECT_EQ(part[24], 3);
  // A value missing from the feature's table is refused; 4711 is no orientation.
  EXPECT_THROW(access.SetMsFeatureValue(3, 4711), ExceptionMicrosoftDevmodeValueMappingFailed);
  // DMDUP values run from 1 to 3, so 9 has no counterpart in the table and the read throws instead
  // of picking a default.
  dm->dmDuplex = 9;
  EXPECT_THROW(access.GetMsFeatureValue(10), ExceptionMicrosoftDevmodeValueMappingFailed);
}

TEST(MsDevmodeBaseTest, APrivateWordOutsideThePartIsRefused) {
  std::vector<BYTE> bytes = Devmode(25);  // the level's word at 26 lies past the end
  MsDevmodeUsingReverseEngineering access(nullptr, Dm(bytes), Words(kPostScript), 5);
  EXPECT_THROW(access.GetMsFeatureValue(25), ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds);
  EXPECT_THROW(access.SetMsFeatureValue(25, 5171), ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds);
  // A part of 25 bytes has offsets 0 to 24. The word at 20 takes bytes 20 and 21 and is read; the
  // one at 24 would need byte 25 as well, so a word lying half inside is refused too.
  EXPECT_EQ(access.GetMsPrivateDmFeatureValue_Helper(20, 0x2), 0);
  EXPECT_THROW(access.GetMsPrivateDmFeatureValue_Helper(24, 0), ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds);
}

// A core helper that keeps one option per keyword, as a base driver's does.
class RecordingHelper final : public IPrintCoreHelper {
 public:
  STDMETHOD(QueryInterface)(REFIID, void** ppv) override {
    *ppv = this;
    AddRef();
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++references; }
  // Nothing is deleted at zero, because the tests keep the helper on the stack; the count only
  // serves to be compared.
  STDMETHOD_(ULONG, Release)() override { return --references; }
  STDMETHOD(GetOption)(const DEVMODEW*, DWORD, PCSTR feature, PCSTR* option) override {
    // The caller gets a pointer into the stored string, which holds only until that option is next
    // set.
    for (auto& [name, value] : options)
      if (name == feature) {
        *option = value.c_str();
        return S_OK;
      }
    return E_INVALIDARG;
  }
  STDMETHOD(SetOptions)(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                        DWORD*) override {
    for (DWORD i = 0; i < count; ++i) {
      bool found = false;
      // Known keywords have their value replaced and unknown ones are refused, so the list never
      // grows and options[0] stays the page orientation.
      for (auto& [name, value] : options)
        if (name == pairs[i].pszFeature) value = pairs[i].pszOption, found = true;
      if (!found) return E_INVALIDARG;
    }
    *written = count;
    return S_OK;
  }
  STDMETHOD(EnumConstrainedOptions)(const DEVMODEW*, DWORD, PCSTR, PCSTR**, DWORD*) override { return E_NOTIMPL; }
  STDMETHOD(WhyConstrained)(const DEVMODEW*, DWORD, PCSTR, PCSTR, const PRINT_FEATURE_OPTION**, DWORD*) override {
    return E_NOTIMPL;
  }
  STDMETHOD(EnumFeatures)(PCSTR**, DWORD*) override { return E_NOTIMPL; }
  STDMETHOD(EnumOptions)(PCSTR, PCSTR**, DWORD*) override { return E_NOTIMPL; }

  // No output format keyword is listed, so feature 24 fails with E_INVALIDARG both ways, which the
  // strategy turns into its read and write exceptions.
  std::vector<std::pair<std::string, std::string>> options = {
      {"PageOrientation", "PORTRAIT"}, {"%OutputPSLevel", "3"}, {"Duplex", "NONE"}};
  ULONG references = 1;
};

TEST(MsDevmodeBaseTest, TheHelperStrategyGoesByKeyword) {
  std::vector<BYTE> bytes = Devmode();
  RecordingHelper helper;
  MsDevmodeUsingIPrintCoreHelper access(nullptr, &helper, Dm(bytes), Words(kPostScript), 5);
  EXPECT_EQ(access.GetMsFeatureValue(3), 5010);
  access.SetMsFeatureValue(3, 5011);
  // The new value is looked for in the helper's list, which shows that the write went through the
  // helper; 5011 becomes this keyword there.
  EXPECT_EQ(helper.options[0].second, "LANDSCAPE_CC90");
  EXPECT_EQ(access.GetMsFeatureValue(3), 5011);
  access.SetMsFeatureValue(25, 5170);
  EXPECT_EQ(access.GetMsFeatureValue(25), 5170);
  EXPECT_EQ(access.GetMsFeatureValue(5), 3);  // copies: no keyword, the public field
  EXPECT_THROW(access.GetMsFeatureValue(24), ExceptionIPrintCoreHelperReadFailure);
  EXPECT_THROW(access.SetMsFeatureValue(24, 5161), ExceptionIPrintCoreHelperWriteFailure);
}

TEST(MsDevmodeBaseTest, TheOptionItemStrategyGoesByResourceNumber) {
  std::vector<BYTE> bytes = Devmode();
  // A resource number travels in the low word of the name pointer, as MAKEINTRESOURCE does it, so
  // such a pName must not be read as text.
  auto resource = [](WORD id) { return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(id)); };
  std::vector<OPTITEM> items(2);
  items[0].pName = resource(454);  // output format
  // Sel is a position in the item's choices: 2 reads as 5162 here, while for the language level
  // position 2 stands for 5170.
  items[0].Sel = 2;
  items[1].pName = resource(471);  // language level
  items[1].Sel = 0;
  MsDevmodeUsingOptitems access(nullptr, Dm(bytes), items.data(), 2, nullptr, Words(kPostScript), 5);
  EXPECT_EQ(access.GetMsFeatureValue(24), 5162);
  access.SetMsFeatureValue(25, 5170);
  EXPECT_EQ(items[1].Sel, 2);
  // Besides the selection the write sets the changed flag, by which a property sheet's owner can
  // tell that the item was altered.
  EXPECT_TRUE(items[1].Flags & OPTIF_CHANGED);
  EXPECT_EQ(access.GetMsFeatureValue(25), 5170);
  EXPECT_THROW(access.GetMsFeatureValue(27), ExceptionCpsuiOptitemNotFound);  // no item 423 on this sheet
  access.SetMsFeatureValue(10, 5421);  // public: the DEVMODE itself
  EXPECT_EQ(Dm(bytes)->dmDuplex, DMDUP_VERTICAL);
}

class HelperManagerTest : public ::testing::Test {
 protected:
  // The execution context is set for the whole process, so it is put back even after a failed
  // check; otherwise later tests would run as a filter pipeline.
  void TearDown() override { tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_APPLICATION, 0); }
  tlm::testing::TempRoot root_;
};

TEST_F(HelperManagerTest, TheHelperComesFromThisProcessesMapInApplicationsOnly) {
  HANDLE const printer = reinterpret_cast<HANDLE>(0x1234);
  RecordingHelper helper;
  IPrintCoreHelperManager::RegisterIPrintCoreHelper(printer, nullptr, &helper);
  struct Case {
    PRINT_EXECUTION_CONTEXT context;
    bool found;
  } const cases[] = {
      {PRINT_EXECUTION_CONTEXT_APPLICATION, true},
      {PRINT_EXECUTION_CONTEXT_WOW64, true},
      {PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, false},
      {PRINT_EXECUTION_CONTEXT_FILTER_PIPELINE, false},
  };
  // The registration stays in place through all the rows, so the context alone decides whether the
  // helper is found.
  for (auto const& c : cases) {
    tlm::platform::SetPrintExecutionContext(c.context, 0);
    IPrintCoreHelperManager manager;
    EXPECT_EQ(manager.GetIPrintCoreHelper(printer) == &helper, c.found) << c.context;
    // A handle that was never registered gets the same answer as the registered one: in an
    // application context the lookup still finds the helper.
    EXPECT_EQ(manager.GetIPrintCoreHelper(reinterpret_cast<HANDLE>(0x9999)) == &helper, c.found) << c.context;
  }
  IPrintCoreHelperManager::UnregisterIPrintCoreHelper(printer, nullptr);
  // The 1 left is the count the helper started with. It can be checked only here, after each
  // manager has gone out of scope and the registration has been withdrawn.
  EXPECT_EQ(helper.references, 1u);  // every reference taken was given back
}

TEST_F(HelperManagerTest, PlantedJobDataItemsNeverBecomeAHelper) {
  HANDLE const printer = reinterpret_cast<HANDLE>(0x4321);
  VirtualizedPDevJobDataMgr channel(VirtualizedPDevJobDataMgr::PrinterKey(), printer, kXps, 0);
  // The value is as wide as a pointer but points to no object, so it must not be used as one.
  std::uint64_t const bogus = 0x4141414141414141ull;
  channel.AddJobDataItem(40)->bytes.assign(reinterpret_cast<BYTE const*>(&bogus),
                                           reinterpret_cast<BYTE const*>(&bogus) + 8);
  // Item 41 holds this process's own id, so the null result below does not come from a process id
  // that fails to match.
  ASSERT_TRUE(channel.SetJobDataInt(41, static_cast<DWORD>(getpid())));
  IPrintCoreHelperManager manager;
  EXPECT_EQ(manager.GetIPrintCoreHelper(printer), nullptr);
  std::vector<BYTE> bytes = Devmode();
  // Without a helper the DEVMODE's own bytes are read.
  MsDevmodeUsingReverseEngineering access(printer, Dm(bytes), Words(kPcl), 5);
  EXPECT_EQ(access.GetMsFeatureValue(3), 5010);
  EXPECT_TRUE(channel.RemoveJobData());
}

}  // namespace
