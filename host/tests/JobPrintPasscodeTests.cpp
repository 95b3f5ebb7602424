// tlmhost job print of a secure-print job with the passcode dialog answered from a file: the
// passcode reaches the rendering side through the device context's channel only; the job's
// parameters hold it sealed, and neither the registry databases (read by sqlite3) nor the spool
// folder hold it in the clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "ClientJobDataReaderWriter.h"
#include "DataProtectionSettings.h"
#include "PersistentAttributes.h"
#include "SamplePrinterTest.h"
#include "XDevmode.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::testing::Lines;

constexpr LONG kJobType = 36, kSecurePrint = 7891;
// Twelve digits, the most a secure-print passcode takes: a text that no hash, count or time the
// registry keeps can hold by chance (four digits can: a DEVMODE cache entry's name, the hex digits
// of a hash of a DEVMODE that holds a freshly sealed passcode, did now and then).
constexpr char kPasscode[] = "931761928402";

/// `devmode` with its job type made secure print, in the attribute state of its private part.
bool MakeSecurePrintJob(std::vector<BYTE>& devmode) {
  XDevmode part;
  if (!part.AttachDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()))) return false;
  SharedPtr<ByteBuffer> state = part.GetPropertyBagValue(XDevmode::kPropertyAttributeState);
  if (!state.Get()) return false;
  AttributeBytesNameSpaces spaces = PersistentAttributes(*state.Get(), false, nullptr).GetAttributeBytesNameSpaces();
  AttributeBytesNameSpacesId const& document = PersistentAttributes::GetDataModelDocPropNameSpaceId();
  AttributeBytesRawList raw;
  if (spaces.Exists(document)) spaces.GetNameSpaceAttributes(document, raw);
  AttributeBytesIndexedList list;
  list.ImportFromRawList(raw);
  list.SetAttributeBytes(AttributeBytesFeatureId(kJobType), AttributeBytesOptionValue(AttributeBytesValueId(kSecurePrint)));
  AttributeBytesRawList changed;
  changed.ImportFromIndexedList(list);
  spaces.SetNameSpaceAttributes(document, changed);
  part.SetPropertyBagValue(XDevmode::kPropertyAttributeState, PersistentAttributes(spaces).GetPersistentAttributesState());
  return part.WritePropertyBag();
}

/// Whether `bytes` hold `text` in the clear: as UTF-16 (little-endian), or written as hexadecimal
/// digits of its UTF-16 or UTF-8 form (as sqlite3 dumps blobs and the item list keeps items); with
/// `plain`, also as UTF-8 itself (not in hexadecimal text, where four digits occur by chance).
bool HoldsClear(std::string bytes, std::string const& text, bool plain) {
  std::string wide, wideHex, narrowHex;
  char const* digits = "0123456789abcdef";
  for (char c : text) {
    auto const u = static_cast<unsigned char>(c);
    wide += {c, '\0'};
    wideHex += {digits[u >> 4], digits[u & 15], '0', '0'};
    narrowHex += {digits[u >> 4], digits[u & 15]};
  }
  if (bytes.find(wide) != std::string::npos || (plain && bytes.find(text) != std::string::npos)) return true;
  std::transform(bytes.begin(), bytes.end(), bytes.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return bytes.find(wideHex) != std::string::npos || bytes.find(narrowHex) != std::string::npos;
}

/// The job ticket a job's spool file carries in its "@PJL ZVTK" lines.
std::string TicketOfStream(std::string const& stream) {
  std::string ticket;
  for (std::string const& line : Lines(stream))
    if (line.rfind("@PJL ZVTK ", 0) == 0) ticket += line.substr(10, line.find('\r') - 10) + "\n";
  return ticket;
}

/// What xmllint reads at `xpath` of `ticket`.
std::string QueryTicket(std::string const& ticket, std::string const& xpath) {
  std::optional<std::string> answer = tlm::testing::RunTool({"xmllint", "--nonet", "--xpath", xpath, "-"}, {}, ticket);
  if (answer && !answer->empty() && answer->back() == '\n') answer->pop_back();
  return answer.value_or("(not read)");
}

/// A passcode sealed with talmo-simple-1, written as hexadecimal digits, unsealed as the device
/// does: each byte XORed with the key of its place.
std::string UnsealSimple1(std::string const& sealed) {
  std::vector<std::uint8_t> const keys = DataProtectionSettings::DefaultSimple1Keys();
  std::string plain;
  for (std::size_t i = 0; i < sealed.size() / 2 && i < keys.size(); ++i)
    plain.push_back(static_cast<char>(std::stoi(sealed.substr(2 * i, 2), nullptr, 16) ^ keys[i]));
  return plain;
}

using JobPrintPasscode = tlm::testing::SamplePrinterTest;

TEST_F(JobPrintPasscode, TheAnsweredPasscodeReachesTheRenderingSideOnlyThroughTheChannel) {
  // An XPS driver's device context hands the job's DEVMODE on to the start of the job.
  ASSERT_EQ(Tlmhost({"printer", "data", "set", kPrinter, "xBaseDriverCaps", "0800000000000000", "--type", "REG_BINARY"})
                .exitCode,
            0);
  // The user's DEVMODE of the printer, which carries the settings as its attribute state.
  auto const kept = Tlmhost({"devmode", "settings", kPrinter, "copies=2"});
  ASSERT_EQ(kept.exitCode, 0) << kept.err;
  std::filesystem::path const printerDevmode = m_root.Path() / "printer.bin";
  auto const shown = Tlmhost({"devmode", "show", kPrinter, "--user", "--out", printerDevmode.string()});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  std::string const original = tlm::testing::ReadWholeFile(printerDevmode);
  std::vector<BYTE> devmode(original.begin(), original.end());
  ASSERT_TRUE(MakeSecurePrintJob(devmode));
  std::filesystem::path const job = Write("secure print.bin", std::string(devmode.begin(), devmode.end()));
  std::filesystem::path const answers =
      Write("answers", std::string("# the passcode, twice\npasscode\t1017=") + kPasscode + "\t1019=" + kPasscode + "\tok\n");

  auto const printed = Tlmhost({"job", "print", kPrinter, "--devmode", job.string(), "--answers", answers.string()});
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  EXPECT_EQ(printed.err.find("no answer"), std::string::npos) << printed.err;
  std::string const id = tlm::testing::PrintedJob(printed.out);

  // The rendering side got item 30, all twelve digits (UTF-16, ended); its list keeps no value of
  // a secret.
  auto const items = Tlmhost({"job", "items", kPrinter, id});
  ASSERT_EQ(items.exitCode, 0) << items.err;
  std::vector<std::string> const lines = Lines(items.out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("30\t26\t(hidden)")), lines.end()) << items.out;

  // The job's parameters, which every user of the queue reads: item 30 there is no clear text.
  HANDLE printer = nullptr;
  std::u16string const name = u"Talmo Model 31";
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, nullptr));
  CXString stored;
  {
    ClientJobDataReaderWriter const list(printer, static_cast<DWORD>(std::stoul(id)));
    EXPECT_TRUE(list.GetStringFromParameterList(30, stored)) << "item 30 is in the parameters";
  }
  ClosePrinter(printer);
  EXPECT_FALSE(stored.IsEmpty());
  EXPECT_NE(stored, CXString(u"931761928402"));
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(stored)).find(u"931761928402"), std::u16string::npos);

  // Neither the registry's databases, dumped by sqlite3, nor the spool folder hold it.
  int databases = 0;
  for (auto const& entry : std::filesystem::recursive_directory_iterator(m_root.Path())) {
    if (!entry.is_regular_file() || !entry.path().filename().string().ends_with(".db")) continue;
    ++databases;
    std::optional<std::string> const dump = tlm::testing::RunTool({"sqlite3", "-readonly", entry.path().string(), ".dump"});
    ASSERT_TRUE(dump) << entry.path();
    EXPECT_FALSE(HoldsClear(*dump, kPasscode, false)) << entry.path();
  }
  EXPECT_GE(databases, 2) << "the machine's registry and the user's hive";
  std::filesystem::path const spool = m_root.Path() / "spool";
  for (auto const& entry : std::filesystem::recursive_directory_iterator(spool)) {
    if (!entry.is_regular_file()) continue;
    EXPECT_FALSE(HoldsClear(tlm::testing::ReadWholeFile(entry.path()), kPasscode, entry.path().extension() != ".ITM"))
        << entry.path();
  }
}

// The job's ticket of a secure-print job carries the passcode the dialog was answered with only
// as the ticket's rules seal it: on a model whose device takes the talmo-simple-1 seal, the
// passcode scrambled with it (read back by the test's own unscrambling of the ticket that xmllint
// reads); on one whose device does not, no passcode at all. Neither the ticket, nor job show,
// nor the spool file, nor the job's items hold it in the clear.
TEST_F(JobPrintPasscode, TheAnsweredPasscodeReachesTheJobTicketOnlySealed) {
  // A passcode of four digits, the shortest both models take.
  constexpr char kShort[] = "7306";
  std::filesystem::path const answers =
      Write("answers", std::string("passcode\t1017=") + kShort + "\t1019=" + kShort + "\tok\n");
  struct Case {
    char const* model;
    bool sealed;  ///< whether the device takes the talmo-simple-1 seal
  } const cases[] = {{"Talmo Model 33", true}, {"Talmo Model 22", false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.model);
    ASSERT_EQ(Tlmhost({"printer", "add", c.model, "--model", c.model}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"devmode", "settings", c.model, "tlmd-job-type=secure-print", "--default"}).exitCode, 0);
    std::filesystem::path const devmode = m_root.Path() / (std::string(c.model) + ".devmode");
    ASSERT_EQ(Tlmhost({"devmode", "show", c.model, "--out", devmode.string()}).exitCode, 0);
    auto const printed = Tlmhost({"job", "print", c.model, "--devmode", devmode.string(), "--answers", answers.string()});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    std::string const id = tlm::testing::PrintedJob(printed.out);
    char name[32];
    std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(std::stoul(id.empty() ? "0" : id)));
    std::string const stream =
        tlm::testing::ReadWholeFile(m_root.Path() / "c/Windows/System32/spool/PRINTERS" / name);

    std::string const ticket = TicketOfStream(stream);
    ASSERT_FALSE(ticket.empty()) << "the stream carries a job ticket";
    auto query = [&](std::string const& xpath) { return QueryTicket(ticket, xpath); };
    std::string const password = query("string(/jotf/jotf-operation-attributes/job-password)");
    if (c.sealed) {
      EXPECT_EQ(query("string(/jotf/jotf-operation-attributes/job-password-encryption)"), "talmo-simple-1") << ticket;
      ASSERT_EQ(password.size(), 2 * std::strlen(kShort)) << ticket;
      EXPECT_EQ(UnsealSimple1(password), kShort) << "the device unseals the dialog's passcode";
    } else {
      EXPECT_EQ(query("count(//job-password)"), "0") << ticket;
    }
    EXPECT_FALSE(HoldsClear(ticket, kShort, true)) << ticket;
    EXPECT_FALSE(HoldsClear(stream, kShort, true)) << "the spool file";
    auto const shown = Tlmhost({"job", "show", c.model, id});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out.find(password.empty() ? std::string(kShort) : password), std::string::npos) << shown.out;
    EXPECT_FALSE(HoldsClear(shown.out, kShort, true)) << shown.out;
    auto const items = Tlmhost({"job", "items", c.model, id});
    ASSERT_EQ(items.exitCode, 0) << items.err;
    std::vector<std::string> const listed = Lines(items.out);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "30\t10\t(hidden)"), listed.end()) << items.out;
    EXPECT_FALSE(HoldsClear(items.out, kShort, false)) << items.out;
  }
  // Nor do the registry's databases, dumped by sqlite3.
  for (auto const& entry : std::filesystem::recursive_directory_iterator(m_root.Path())) {
    if (!entry.is_regular_file() || !entry.path().filename().string().ends_with(".db")) continue;
    std::optional<std::string> const dump = tlm::testing::RunTool({"sqlite3", "-readonly", entry.path().string(), ".dump"});
    ASSERT_TRUE(dump) << entry.path();
    EXPECT_FALSE(HoldsClear(*dump, kShort, false)) << entry.path();
  }
}

// The passcode dialog at the start of a job takes the lengths of the printer's passcode: Model
// 33's device takes 4 to 12 digits, so a twelve-digit answer reaches the ticket whole (sealed),
// and a three-digit one is warned about with both lengths and the job is cancelled.
TEST_F(JobPrintPasscode, TheJobStartDialogTakesThePrintersPasscodeLengths) {
  char const* const model = "Talmo Model 33";
  ASSERT_EQ(Tlmhost({"printer", "add", model, "--model", model}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"devmode", "settings", model, "tlmd-job-type=secure-print", "--default"}).exitCode, 0);
  std::filesystem::path const devmode = m_root.Path() / "model 33.devmode";
  ASSERT_EQ(Tlmhost({"devmode", "show", model, "--out", devmode.string()}).exitCode, 0);
  struct Case {
    char const* passcode;
    bool printed;
  } const cases[] = {{"931761928402", true}, {"4711", true}, {"931", false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.passcode);
    std::filesystem::path const answers = Write(
        "answers", std::string("passcode\t1017=") + c.passcode + "\t1019=" + c.passcode + "\tok\n");
    auto const run = Tlmhost({"job", "print", model, "--devmode", devmode.string(), "--answers", answers.string()});
    std::string const warning = "The passcode must be 4 to 12 characters long.";
    std::string const id = tlm::testing::PrintedJob(run.out);
    if (!c.printed) {
      // Warned with both lengths, then cancelled: the rendering side discards the job, which
      // the print command reports as the driver's cancellation (what reaches the spool folder
      // is the test of cancelled jobs below).
      EXPECT_NE(run.err.find(warning), std::string::npos) << run.err;
      EXPECT_TRUE(id.empty()) << run.out;
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_NE(run.err.find("The printer's driver refused the document."), std::string::npos) << run.err;
      continue;
    }
    ASSERT_FALSE(id.empty()) << run.out << run.err;
    auto const items = Tlmhost({"job", "items", model, id});
    ASSERT_EQ(items.exitCode, 0) << items.err;
    std::vector<std::string> const listed = Lines(items.out);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find(warning), std::string::npos) << run.err;
    char name[32];
    std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(std::stoul(id)));
    std::string const stream = tlm::testing::ReadWholeFile(m_root.Path() / "c/Windows/System32/spool/PRINTERS" / name);
    std::string const ticket = TicketOfStream(stream);
    ASSERT_FALSE(ticket.empty()) << "the stream carries a job ticket";
    std::string const password = QueryTicket(ticket, "string(/jotf/jotf-operation-attributes/job-password)");
    EXPECT_EQ(password.size(), 2 * std::strlen(c.passcode)) << ticket;
    EXPECT_EQ(UnsealSimple1(password), c.passcode) << "the whole answer reaches the device";
    EXPECT_FALSE(HoldsClear(stream, c.passcode, true)) << "the spool file";
    std::string const item = "30\t" + std::to_string(2 * std::strlen(c.passcode) + 2) + "\t(hidden)";
    EXPECT_NE(std::find(listed.begin(), listed.end(), item), listed.end()) << items.out;
  }
}

// An XPS-path job's ticket carries the dialog's passcode as a device context's job's does: only
// sealed with talmo-simple-1 where the device takes that seal (Model 33), else not at all (Model
// 22); never in the clear, in the stream or the job's items.
TEST_F(JobPrintPasscode, AnXpsPathJobsTicketCarriesTheAnsweredPasscodeOnlySealed) {
  std::filesystem::path const answers =
      Write("answers", std::string("passcode\t1017=") + kPasscode + "\t1019=" + kPasscode + "\tok\n");
  struct Case {
    char const* printer;
    char const* model;
    bool sealed;
  } const cases[] = {{"Xps 33", "Talmo Model 33", true}, {"Xps 22", "Talmo Model 22", false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.printer);
    ASSERT_EQ(Tlmhost({"printer", "add", c.printer, "--model", c.model}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"printer", "data", "set", c.printer, "xBaseDriverCaps", "2804000000000000", "--type",
                       "REG_BINARY", "--key", "PrinterDriverData"})
                  .exitCode,
              0);
    ASSERT_EQ(Tlmhost({"devmode", "settings", c.printer, "tlmd-job-type=secure-print", "--default"}).exitCode, 0);
    auto const run = Tlmhost({"job", "print", c.printer, "--xps", "--answers", answers.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string const id = tlm::testing::PrintedJob(run.out);
    ASSERT_FALSE(id.empty()) << run.out;
    char name[32];
    std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(std::stoul(id)));
    std::string const stream = tlm::testing::ReadWholeFile(m_root.Path() / "c/Windows/System32/spool/PRINTERS" / name);
    std::string const ticket = TicketOfStream(stream);
    ASSERT_FALSE(ticket.empty()) << "the stream carries a job ticket";
    if (c.sealed) {
      EXPECT_EQ(QueryTicket(ticket, "string(/jotf/jotf-operation-attributes/job-password-encryption)"),
                "talmo-simple-1")
          << ticket;
      std::string const password = QueryTicket(ticket, "string(/jotf/jotf-operation-attributes/job-password)");
      EXPECT_EQ(password.size(), 2 * std::strlen(kPasscode)) << ticket;
      EXPECT_EQ(UnsealSimple1(password), kPasscode) << "the device unseals the dialog's passcode";
    } else {
      EXPECT_EQ(QueryTicket(ticket, "count(//job-password)"), "0") << ticket;
    }
    EXPECT_FALSE(HoldsClear(stream, kPasscode, true)) << "the spool file";
    auto const items = Tlmhost({"job", "items", c.printer, id});
    ASSERT_EQ(items.exitCode, 0) << items.err;
    EXPECT_FALSE(HoldsClear(items.out, kPasscode, false)) << "the job's items";
  }
}

// A job the plug-in cancels at its start (the passcode dialog cancelled, or a passcode the
// printer does not take) reaches the printer with nothing: the print command says the driver
// cancelled it, the queue no longer holds it, and the spool folder keeps no byte of its stream
// nor its item list. An ordinary job of the same printer still prints, and so does the XPS
// path, whose cancelled job the plug-in deletes itself.
TEST_F(JobPrintPasscode, AJobCancelledAtItsStartLeavesNothingToPrint) {
  char const* const model = "Talmo Model 33";
  ASSERT_EQ(Tlmhost({"printer", "add", model, "--model", model}).exitCode, 0);
  std::filesystem::path const ordinary = m_root.Path() / "ordinary.devmode";
  ASSERT_EQ(Tlmhost({"devmode", "show", model, "--out", ordinary.string()}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"devmode", "settings", model, "tlmd-job-type=secure-print", "--default"}).exitCode, 0);
  std::filesystem::path const secure = m_root.Path() / "secure print.devmode";
  ASSERT_EQ(Tlmhost({"devmode", "show", model, "--out", secure.string()}).exitCode, 0);
  // The XPS path's job, which the plug-in deletes itself, goes as it went.
  char const* const xps = "Xps 33";
  ASSERT_EQ(Tlmhost({"printer", "add", xps, "--model", model}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"printer", "data", "set", xps, "xBaseDriverCaps", "2804000000000000", "--type", "REG_BINARY",
                     "--key", "PrinterDriverData"})
                .exitCode,
            0);
  ASSERT_EQ(Tlmhost({"devmode", "settings", xps, "tlmd-job-type=secure-print", "--default"}).exitCode, 0);
  std::filesystem::path const folder = m_root.Path() / "c/Windows/System32/spool/PRINTERS";
  std::filesystem::path const none;
  struct Case {
    char const* what;
    char const* printer;
    std::filesystem::path const& devmode;
    char const* answers;
    bool printed;
  } const cases[] = {
      {"the passcode dialog cancelled", model, secure, "passcode\tcancel\n", false},
      {"a passcode too short", model, secure, "passcode\t1017=931\t1019=931\tok\n", false},
      {"an ordinary job", model, ordinary, "", true},
      {"a passcode answered", model, secure, "passcode\t1017=4711\t1019=4711\tok\n", true},
      {"the XPS path's passcode dialog cancelled", xps, none, "passcode\tcancel\n", false},
      {"the XPS path's passcode answered", xps, none, "passcode\t1017=4711\t1019=4711\tok\n", true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"job", "print", c.printer};
    if (c.devmode.empty())
      args.push_back("--xps");
    else
      args.insert(args.end(), {"--devmode", c.devmode.string()});
    if (*c.answers) {
      args.push_back("--answers");
      args.push_back(Write("answers", c.answers).string());
    }
    auto const run = Tlmhost(args);
    std::string id = tlm::testing::PrintedJob(run.out);
    if (c.printed) {
      ASSERT_EQ(run.exitCode, 0) << run.err;
      ASSERT_FALSE(id.empty()) << run.out;
      auto const shown = Tlmhost({"job", "show", c.printer, id});
      ASSERT_EQ(shown.exitCode, 0) << shown.err;
      EXPECT_EQ(shown.out.find("\nbytes\t0\n"), std::string::npos) << shown.out;
      EXPECT_EQ(shown.out.find("\nlanguage\tempty\n"), std::string::npos) << shown.out;
      continue;
    }
    EXPECT_TRUE(id.empty()) << run.out;
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    std::smatch match;
    std::vector<std::string> const lines = Lines(run.err);
    ASSERT_FALSE(lines.empty());
    ASSERT_TRUE(std::regex_match(lines.back(), match,
                                 std::regex(std::string("tlmhost job: the driver of '") + c.printer +
                                            "' cancelled job ([0-9]+): The printer's driver refused the document\\.")))
        << run.err;
    id = match[1];
    EXPECT_NE(Tlmhost({"job", "show", c.printer, id}).exitCode, 0) << "the job is gone";
    for (std::string const& line : Lines(Tlmhost({"job", "list", c.printer}).out))
      EXPECT_NE(line.rfind(id + "\t", 0), 0u) << line;
    char name[32];
    std::snprintf(name, sizeof name, "%05u.", static_cast<unsigned>(std::stoul(id)));
    for (auto const& entry : std::filesystem::directory_iterator(folder))
      EXPECT_NE(entry.path().filename().string().rfind(name, 0), 0u) << entry.path();
  }
}

}  // namespace
