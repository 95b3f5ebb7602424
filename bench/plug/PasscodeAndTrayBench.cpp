// The passcode store and the tray mappings on the job's path: a passcode lookup in a database of
// 100 entries beside 100 unseals (CryptUnprotectData through DataEncrypter) of the same blobs,
// and a read of a 32-tray mapping record beside the decompression of its cabinet alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CabCompressedBuffer.h"
#include "DataEncrypter.h"
#include "PasscodeDatabase.h"
#include "PasscodeManager.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "TrayHandler.h"
#include "User.h"
#include "ValueId.h"
#include "tlmwin/spooler.h"

namespace {

// Compares a passcode lookup with decrypting the same stored blobs, and a tray-mapping query with
// decompressing the same packed record. Each pair shares a fixture held in a function-local
// static, built on first use and kept until the process ends, so the setup runs once and before
// the timed loop. The manager and the handler under test are made anew in each round, so their
// construction is part of the result.
constexpr int kEntries = 100;
constexpr int kTrays = 32;
constexpr WCHAR kSubKey[] = u"UserPreferenceVerticalFeature";

/// A root with one printer whose user has 100 remembered passcodes, the printer using the last.
class PasscodeFixture {
 public:
  PasscodeFixture() {
    std::vector<PasscodeEntry> entries;
    for (int i = 0; i < kEntries; ++i) {
      std::string const digits = std::to_string(400000 + i);
      // Copying char by char into UTF-16 works because the text is plain digits, from 400000 to
      // 400099.
      std::u16string const passcode(digits.begin(), digits.end());
      entries.push_back({static_cast<std::uint32_t>(i), u"Entry", DataEncrypter::EncryptString(passcode.c_str())});
      // The peer benchmark decrypts these copies, so both benchmarks work on identical encrypted
      // bytes.
      blobs.push_back(entries.back().passcode);
    }
    User user(u"PrinterDriver");
    user.StoreUserDataBytesInRegistry(kSubKey, u"PasscodeDatabase", false, PasscodeDatabase::Write(entries), true);
    user.StoreUserDataLongInRegistry(kSubKey, u"PasscodeManagement", false, 1, true);
    // The index is 99, the last entry, whose passcode is 400099. The subkey is the same text as
    // the name of printer_, and the two have to change together for the index to belong to that
    // printer.
    user.StoreUserDataLongInRegistry(u"Bench Passcodes", u"PasscodeDatabaseIndex", false, kEntries - 1, true);
  }
  HANDLE Printer() const { return printer_.Get(); }
  std::vector<ByteBuffer> blobs;

 private:
  // Declared before printer_, so the root exists when the printer is added and is still there when
  // the printer is removed.
  tlm::testing::TempRoot root_;
  tlm::testing::TestPrinter printer_{u"Bench Passcodes", u"Bench Driver"};
};

PasscodeFixture& Passcodes() {
  static PasscodeFixture fixture;
  return fixture;
}

void BM_PasscodeLookupOf100(benchmark::State& state) {
  PasscodeFixture& fixture = Passcodes();
  for (auto _ : state) {
    // A new manager in each round means nothing held in the object carries over from the last
    // lookup.
    PasscodeManager store(PasscodeSource(nullptr, fixture.Printer()));
    benchmark::DoNotOptimize(store.GetSecurePrintPasscode(8430));
  }
}
BENCHMARK(BM_PasscodeLookupOf100);

void BM_Peer100Unprotects(benchmark::State& state) {
  PasscodeFixture& fixture = Passcodes();
  // One round decrypts all 100 blobs, so the reported time is for the whole set and not for one
  // blob.
  for (auto _ : state)
    for (ByteBuffer const& blob : fixture.blobs) benchmark::DoNotOptimize(DataEncrypter::DecryptBytes(blob));
}
BENCHMARK(BM_Peer100Unprotects);

/// A printer with a mapping of 32 trays, and the packed value it keeps.
class TrayFixture {
 public:
  TrayFixture() {
    std::vector<_tag_InputBinRec> trays;
    // Tray numbers run from 257 to 288. The values cycle through 7153 to 7160, so each occurs four
    // times among the 32 trays.
    for (int i = 0; i < kTrays; ++i)
      trays.push_back({static_cast<unsigned int>(257 + i),
                       ValueId(static_cast<DataModelIds::tagValueEnum>(7153 + i % 8)), CXString(u"Mapped tray")});
    TrayHandler writer(nullptr, nullptr, printer_.Get(), nullptr);
    writer.PersistMappedTrayInformation(u"Bench emulation", trays);
    DWORD type = 0, needed = 0;
    std::u16string name(u"TrayMappings");
    // The first call passes no buffer and just learns the size; the second fetches the data once
    // packed has that many bytes. Both need the mapping to have been persisted above.
    GetPrinterDataW(printer_.Get(), name.data(), &type, nullptr, 0, &needed);
    packed.resize(needed);
    GetPrinterDataW(printer_.Get(), name.data(), &type, packed.data(), needed, &needed);
  }
  HANDLE Printer() const { return printer_.Get(); }
  ByteBuffer packed;

 private:
  tlm::testing::TempRoot root_;
  tlm::testing::TestPrinter printer_{u"Bench Trays", u"Bench Tray Driver"};
};

TrayFixture& Trays() {
  static TrayFixture fixture;
  return fixture;
}

void BM_ReadMappedTrays32(benchmark::State& state) {
  TrayFixture& fixture = Trays();
  for (auto _ : state) {
    // As with the passcodes, a fresh handler keeps one round's state out of the next.
    TrayHandler reader(nullptr, nullptr, fixture.Printer(), nullptr);
    benchmark::DoNotOptimize(reader.IsTrayMappingEnabled());
  }
}
BENCHMARK(BM_ReadMappedTrays32);

void BM_PeerCabDecompress32(benchmark::State& state) {
  TrayFixture& fixture = Trays();
  for (auto _ : state) {
    // The output starts empty in each round, so growing it is timed along with the decompression.
    ByteBuffer record;
    CabCompressedBuffer::UncompressBuffer(fixture.packed, record);
    benchmark::DoNotOptimize(record.data());
  }
}
BENCHMARK(BM_PeerCabDecompress32);

}  // namespace
