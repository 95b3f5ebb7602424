// After jobs that carry a passcode and accounting values, nothing on disk holds them in the
// clear, nor in the parameter list's reversible encoding: the registry's databases read by
// `sqlite3` and the spool folder read by `strings`.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../../../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "ClientJobDataVerticalFeature.h"
#include "SamplePrinterJobTest.h"
#include "tlmwin/gdi.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace {

namespace fs = std::filesystem;

/// The secrets of the job: the passcode (item 30) and two accounting values.
struct Secret {
  int item;
  char16_t const* text;
};
constexpr Secret kSecrets[] = {{30, u"73914682"}, {13, u"acct-5590217"}, {25, u"billing code 88"}};

/// The parameter list's own encoding of a text item: reversible, so a secret in it is in the clear.
struct ParameterText : ClientJobDataReaderWriter {
  static std::u16string Encoded(std::u16string const& text) {
    CXString const encoded = EncodeCharsDisallowedInValues(CXString(text.c_str()));
    return std::u16string(static_cast<LPCWSTR>(encoded), static_cast<std::size_t>(encoded.GetLength()));
  }
};

std::string Hex(std::string const& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) out += {kHex[b >> 4], kHex[b & 0xF]};
  return out;
}
std::string Utf16Bytes(std::u16string const& text) {
  std::string bytes;
  for (char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  return bytes;
}
/// The forms a secret takes in `sqlite3 .dump`'s text and blobs, as it stands and as the
/// parameter list would encode it.
std::vector<std::string> DumpFormsOf(std::u16string const& text) {
  std::vector<std::string> forms;
  for (std::u16string const& t : {text, ParameterText::Encoded(text)}) {
    forms.push_back(tlm::platform::Utf16ToUtf8(t));
    forms.push_back(Hex(tlm::platform::Utf16ToUtf8(t)));
    forms.push_back(Hex(Utf16Bytes(t)));
  }
  return forms;
}

class JobSecretsOnDisk : public tlm::testing::SamplePrinterJobTest {
 protected:
  void SetUp() override { SetUpPrinter("Talmo Model 31", false); }

  /// Prints a job through a device context in this process whose start stores the secrets, as
  /// the start of a job stores an answered passcode and accounting values.
  void PrintJobWithSecrets() {
    std::u16string name = u"Sample Desk";
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"payroll", nullptr, nullptr, 0};
    int const job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    {
      ClientJobDataVerticalFeature data(printer, dc, static_cast<DWORD>(job));
      for (Secret const& s : kSecrets) EXPECT_TRUE(data.SetSecretStringParameter(s.item, CXString(s.text)));
      data.CommitAdditions();
    }
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    ClosePrinter(printer);
    job_ = std::to_string(job);
  }

  std::string job_;
};

TEST_F(JobSecretsOnDisk, NoClearPasscodeInTheRegistryOrTheSpoolFolder) {
  // A secure-print job as an application prints it, its passcode answered (unanswered, the
  // dialog is cancelled and the job discarded).
  bool kept = false;
  PrintAndReadItems(DevmodeOfJobType(kSecurePrint), kept, "passcode\t1017=73914682\t1019=73914682\tok\n");
  EXPECT_TRUE(kept) << lastPrint_.err;
  PrintJobWithSecrets();
  // The rendering side has the secrets, and its item list says only that they are there.
  auto const items = Tlmhost({"job", "items", kPrinter, job_});
  ASSERT_EQ(items.exitCode, 0) << items.err;
  for (Secret const& s : kSecrets) {
    std::string const line = std::to_string(s.item) + "\t" + std::to_string(2 * (std::u16string(s.text).size() + 1)) +
                             "\t(hidden)";
    EXPECT_NE(items.out.find(line), std::string::npos) << items.out;
  }

  std::vector<std::string> dumps, strings, spoolBytes;
  for (auto const& entry : fs::recursive_directory_iterator(root_.Path())) {
    if (!entry.is_regular_file()) continue;
    std::string const path = entry.path().string();
    if (entry.path().extension() == ".db") {
      std::optional<std::string> dump = tlm::testing::RunTool({"sqlite3", "-readonly", path, ".dump"});
      ASSERT_TRUE(dump.has_value()) << "sqlite3 " << path;
      dumps.push_back(*dump);
    }
    if (path.find("/spool/") != std::string::npos) {
      for (char const* encoding : {"s", "l"}) {
        std::optional<std::string> found = tlm::testing::RunTool({"strings", "-a", "-n", "4", "-e", encoding, path});
        ASSERT_TRUE(found.has_value()) << "strings " << path;
        strings.push_back(*found);
      }
      // The parameter list's encoding is no printable text for strings: the bytes themselves.
      spoolBytes.push_back(tlm::testing::ReadWholeFile(entry.path()));
    }
  }
  ASSERT_FALSE(dumps.empty()) << "the registry's databases";
  ASSERT_FALSE(strings.empty()) << "the spool folder's files";
  for (Secret const& s : kSecrets) {
    SCOPED_TRACE(s.item);
    for (std::string const& form : DumpFormsOf(s.text)) {
      for (std::string const& dump : dumps) EXPECT_EQ(dump.find(form), std::string::npos) << "sqlite3: " << form;
    }
    for (std::string const& found : strings) EXPECT_EQ(found.find(tlm::platform::Utf16ToUtf8(s.text)), std::string::npos) << "strings";
    std::string const encoded = Utf16Bytes(ParameterText::Encoded(s.text));
    for (std::string const& bytes : spoolBytes) EXPECT_EQ(bytes.find(encoded), std::string::npos) << "encoded";
  }
}

}  // namespace
