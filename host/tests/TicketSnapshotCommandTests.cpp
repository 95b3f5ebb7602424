// tlmhost ticket snapshot, ticket devmode and ticket attributes on a printer of the sample model:
// the snapshot and job ticket checked by xmllint and base64, the DEVMODE taken back byte for byte,
// DEVMODEs that do not check out refused, and settings listed, changed, and refused when they
// would no longer fit the DEVMODE's private part (nothing written then).
#include <algorithm>
#include <cstring>

#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "ByteBuffer.h"
#include "Crc32.h"
#include "FeatureId.h"
#include "PersistentAttributes.h"
#include "SamplePrinterTest.h"
#include "ValueId.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace tlm::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

constexpr char kPrivate[] = "http://www.talmo.com/enterprise/print/driver/native/printSchemaPrivateKeywords/2006/11";
constexpr std::size_t kPart = 5956;

LONG Feature(const char16_t* name) { return FeatureId(CXString(name)).GetFeatureEnum(); }

// An attribute state whose document settings are copies = `copies`, sides two-sided-long-edge and
// a custom paper name `name`.
Bytes State(LONG copies, std::u16string const& name) {
  AttributeBytesIndexedList document;
  document.SetAttributeBytes(AttributeBytesFeatureId(Feature(u"copies")), AttributeBytesIntegerValue(copies));
  FeatureId sides(CXString(u"sides"));
  document.SetAttributeBytes(AttributeBytesFeatureId(sides.GetFeatureEnum()),
                             AttributeBytesOptionValue(AttributeBytesValueId(
                                 ValueId(sides, CXString(u"two-sided-long-edge")).GetValueEnum())));
  document.SetAttributeBytes(AttributeBytesFeatureId(Feature(u"tlmd-media-size-custom-name")),
                             AttributeBytesStringValue(CXString(name.c_str())));
  AttributeBytesRawList raw;
  raw.ImportFromIndexedList(document);
  AttributeBytesNameSpaces spaces;
  spaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), raw);
  ByteBuffer state = PersistentAttributes(spaces).GetPersistentAttributesState();
  return Bytes(state.begin(), state.end());
}

// The driver's DEVMODE with its private part holding property 1 = `state` and, after it, a
// property 13 of `laterBytes` bytes, under a valid CRC.
Bytes WithState(Bytes devmode, Bytes const& state, std::size_t laterBytes) {
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  WORD offset = 0;
  std::memcpy(&offset, devmode.data() + dm->dmSize + 114, 2);
  unsigned char* part = devmode.data() + dm->dmSize + offset;
  EXPECT_EQ(std::memcmp(part + 4, "1NLT", 4), 0) << "no private part at the first place";
  std::memset(part + 56, 0, kPart - 56);
  auto put16 = [](unsigned char* at, std::size_t v) {
    WORD w = static_cast<WORD>(v);
    std::memcpy(at, &w, 2);
  };
  put16(part + 60, laterBytes ? 2 : 1);
  put16(part + 62, 1);
  put16(part + 64, state.size());
  std::memcpy(part + 66, state.data(), state.size());
  if (laterBytes) {
    put16(part + 66 + state.size(), 13);
    put16(part + 68 + state.size(), laterBytes);
    std::memset(part + 70 + state.size(), 0x5A, laterBytes);
  }
  DWORD crc = Crc32::GetCrc(part + 60, kPart - 60);
  std::memcpy(part + 56, &crc, 4);
  return devmode;
}

std::u16string Noise(std::size_t n) {
  std::u16string text;
  unsigned seed = 11;
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    text += static_cast<char16_t>(u'a' + (seed >> 16) % 26);
  }
  return text;
}

class TicketSnapshotCommand : public SamplePrinterTest {
 protected:
  std::string File(std::string const& name) { return (m_root.Path() / "tickets with spaces" / name).string(); }
  void SetUp() override {
    SamplePrinterTest::SetUp();
    fs::create_directories(m_root.Path() / "tickets with spaces");
  }
  Bytes Read(std::string const& file) {
    std::string text = ReadWholeFile(file);
    return Bytes(text.begin(), text.end());
  }
  void WriteBytes(std::string const& file, Bytes const& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // xmllint's answer to an XPath in which p: is the framework namespace, t: the private one.
  std::string XPath(std::string const& file, std::string const& query) {
    auto out = RunTool({"xmllint", "--nonet", "--xpath", query, file}, {}, {});
    if (out && !out->empty() && out->back() == '\n') out->pop_back();
    return out.value_or("(failed)");
  }
  static std::string Local(std::string const& name, std::string const& step) {
    return "*[local-name()='" + step + "']" + name;
  }
  // A snapshot ticket of the DEVMODE in `devmodeFile`.
  std::string Snapshot(std::string const& devmodeFile, std::string const& name) {
    TlmhostRun run = Tlmhost({"ticket", "snapshot", kPrinter, File(name), "--devmode", devmodeFile});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return File(name);
  }
  Bytes DriverDevmode() {
    TlmhostRun run = Tlmhost({"devmode", "show", kPrinter, "--out", File("driver.devmode")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return Read(File("driver.devmode"));
  }
};

TEST_F(TicketSnapshotCommand, SnapshotHoldsTheDriversDevmodeAndTheJobTicket) {
  const Bytes devmode = DriverDevmode();
  TlmhostRun run = Tlmhost({"ticket", "snapshot", kPrinter, File("job.xml"), "--jotf"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_TRUE(RunTool({"xmllint", "--noout", "--nonet", File("job.xml")}));
  const std::string init = "//*[local-name()='ParameterInit' and @name='tlmk:";
  // The snapshot's text, decoded by base64, is the DEVMODE the driver gives.
  auto decoded = RunTool({"base64", "-d"}, {}, XPath(File("job.xml"), "string(" + init + "PageDevmodeSnapshot']/*)"));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(Bytes(decoded->begin(), decoded->end()), devmode);
  // The job ticket is the one model jotf writes, its text first in the ticket.
  EXPECT_EQ(XPath(File("job.xml"), "string(/*/*[1]/@name)"), "tlmk:JobTalmoJotfJobTicket");
  TlmhostRun jotf = Tlmhost({"model", "jotf", kPrinter});
  ASSERT_EQ(jotf.exitCode, 0) << jotf.err;
  std::string expected = jotf.out;
  while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r')) expected.pop_back();
  std::string held = XPath(File("job.xml"), "string(" + init + "JobTalmoJotfJobTicket']/*)");
  ASSERT_GT(held.size(), 20u);
  EXPECT_EQ(held.substr(0, 10), "<![CDATA[\n");
  EXPECT_NE(held.find(expected.substr(0, 200)), std::string::npos) << held.substr(0, 300);
  EXPECT_EQ(held.substr(held.size() - 4), "\n]]>");

  // ticket devmode takes the same bytes back and lists them as devmode show does.
  TlmhostRun shown = Tlmhost({"ticket", "devmode", File("job.xml"), "--out", File("back.devmode")});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_EQ(Read(File("back.devmode")), devmode);
  TlmhostRun listed = Tlmhost({"devmode", "show", kPrinter});
  EXPECT_NE(shown.out.find("plugin\tvalid\tyes"), std::string::npos) << shown.out;
  EXPECT_EQ(Lines(shown.out).size(), Lines(listed.out).size());
}

TEST_F(TicketSnapshotCommand, DevmodesThatDoNotCheckOutAreRefused) {
  Bytes devmode = DriverDevmode();
  Bytes foreign = devmode;
  auto* dm = reinterpret_cast<DEVMODEW*>(foreign.data());
  std::memset(foreign.data() + dm->dmSize, 0, dm->dmDriverExtra);  // no private part anywhere
  WriteBytes(File("foreign.devmode"), foreign);
  struct Case {
    const char* name;
    std::string ticket;
    const char* says;
  } cases[] = {
      {"no snapshot",
       "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
       "version=\"1\"/>",
       "carries no DEVMODE"},
      {"another driver's DEVMODE", ReadWholeFile(Snapshot(File("foreign.devmode"), "foreign.xml")),
       "is not this driver's"},
      {"damaged Base64",
       "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:tlmk=\"" +
           std::string(kPrivate) +
           "\" version=\"1\"><psf:ParameterInit name=\"tlmk:PageDevmodeSnapshot\"><psf:Value>AAAA!!</psf:Value>"
           "</psf:ParameterInit></psf:PrintTicket>",
       "is not this driver's"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(File("case.xml"), std::ios::binary) << c.ticket;
    for (const char* command : {"devmode", "attributes"}) {
      TlmhostRun run = Tlmhost({"ticket", command, File("case.xml"), "--out", File("case.out")});
      EXPECT_EQ(run.exitCode, 1) << command;
      EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
      EXPECT_FALSE(fs::exists(File("case.out")));
    }
  }
  // Outputs that are no regular file are refused; a DEVMODE file that lies about its sizes too.
  fs::create_directories(File("a folder"));
  TlmhostRun folder = Tlmhost({"ticket", "snapshot", kPrinter, File("a folder")});
  EXPECT_EQ(folder.exitCode, 1);
  EXPECT_TRUE(fs::is_directory(File("a folder")));
  WriteBytes(File("short.devmode"), Bytes(devmode.begin(), devmode.begin() + 400));
  TlmhostRun lying = Tlmhost({"ticket", "snapshot", kPrinter, File("short.xml"), "--devmode", File("short.devmode")});
  EXPECT_EQ(lying.exitCode, 1);
  EXPECT_NE(lying.err.find("is no DEVMODE"), std::string::npos) << lying.err;
  EXPECT_FALSE(fs::exists(File("short.xml")));
  // The printer's own default DEVMODE carries the settings its installation stored; one whose
  // private part is empty holds none.
  TlmhostRun installed = Tlmhost({"ticket", "attributes", Snapshot(File("driver.devmode"), "installed.xml")});
  EXPECT_EQ(installed.exitCode, 0) << installed.err;
  Bytes empty = devmode;
  auto const* emptyDm = reinterpret_cast<DEVMODEW const*>(empty.data());
  WORD offset = 0;
  std::memcpy(&offset, empty.data() + emptyDm->dmSize + 114, 2);
  std::memset(empty.data() + emptyDm->dmSize + offset + 56, 0, kPart - 56);  // no properties, CRC 0
  WriteBytes(File("empty.devmode"), empty);
  TlmhostRun plain = Tlmhost({"ticket", "attributes", Snapshot(File("empty.devmode"), "plain.xml")});
  EXPECT_EQ(plain.exitCode, 1);
  EXPECT_NE(plain.err.find("without settings"), std::string::npos) << plain.err;
}

TEST_F(TicketSnapshotCommand, AttributesAreListedChangedAndRefusedWhenTheyNoLongerFit) {
  WriteBytes(File("state.devmode"), WithState(DriverDevmode(), State(2, u"Card"), 300));
  const std::string ticket = Snapshot(File("state.devmode"), "state.xml");
  TlmhostRun listed = Tlmhost({"ticket", "attributes", ticket});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  std::vector<std::string> lines = Lines(listed.out);
  for (const char* line : {"copies\tAVTE_INTEGER\tspecified\t2", "sides\tAVTE_OPTION\tspecified\ttwo-sided-long-edge",
                           "tlmd-media-size-custom-name\tAVTE_STRING\tspecified\tCard"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << listed.out;

  TlmhostRun changed = Tlmhost({"ticket", "attributes", ticket, "copies=5", "sides=one-sided", "--out", File("changed.xml")});
  ASSERT_EQ(changed.exitCode, 0) << changed.err;
  ASSERT_TRUE(RunTool({"xmllint", "--noout", "--nonet", File("changed.xml")}));
  TlmhostRun again = Tlmhost({"ticket", "attributes", File("changed.xml")});
  EXPECT_NE(again.out.find("copies\tAVTE_INTEGER\tspecified\t5\n"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("sides\tAVTE_OPTION\tspecified\tone-sided\n"), std::string::npos) << again.out;
  TlmhostRun intact = Tlmhost({"ticket", "devmode", File("changed.xml")});
  EXPECT_NE(intact.out.find("plugin\tvalid\tyes"), std::string::npos) << intact.out;
  EXPECT_NE(intact.out.find("plugin\tproperty\t13\t300\t"), std::string::npos) << intact.out;

  // With 5000 bytes after the settings, a name that grows them past the part cannot be taken.
  WriteBytes(File("full.devmode"), WithState(DriverDevmode(), State(2, u"Card"), 5000));
  const std::string full = Snapshot(File("full.devmode"), "full.xml");
  const std::string before = ReadWholeFile(full);
  const std::string name = "tlmd-media-size-custom-name=" + tlm::platform::Utf16ToUtf8(Noise(1500));
  TlmhostRun refused = Tlmhost({"ticket", "attributes", full, name});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("no longer fit"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadWholeFile(full), before);

  TlmhostRun unknown = Tlmhost({"ticket", "attributes", ticket, "copies=many"});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.err.find("a whole number"), std::string::npos) << unknown.err;
}

// A change reaches the DEVMODE's own fields through the driver's value mapping, as the driver
// writes a DEVMODE from its settings, so that its merge keeps it; a DEVMODE whose printer is not
// installed has no mapping to follow: each value is named, and nothing is written.
TEST_F(TicketSnapshotCommand, AChangeReachesTheDevmodesPublicFieldsOrIsRefused) {
  DriverDevmode();
  const std::string plain = Snapshot(File("driver.devmode"), "plain.xml");
  TlmhostRun changed = Tlmhost({"ticket", "attributes", plain, "sides=two-sided-long-edge", "tlmd-ms-copies=3",
                                "--out", File("changed.xml")});
  ASSERT_EQ(changed.exitCode, 0) << changed.err;
  EXPECT_NE(changed.out.find("sides\tAVTE_OPTION\tspecified\ttwo-sided-long-edge\n"), std::string::npos) << changed.out;
  TlmhostRun fields = Tlmhost({"ticket", "devmode", File("changed.xml")});
  ASSERT_EQ(fields.exitCode, 0) << fields.err;
  for (const char* line : {"public\tdmDuplex\t2\n", "public\tdmCopies\t3\n"})
    EXPECT_NE(fields.out.find(line), std::string::npos) << line << fields.out;

  Bytes gone = Read(File("driver.devmode"));
  const std::u16string name = u"No Such Printer";
  auto* dm = reinterpret_cast<DEVMODEW*>(gone.data());
  std::fill(std::begin(dm->dmDeviceName), std::end(dm->dmDeviceName), u'\0');
  std::copy(name.begin(), name.end(), dm->dmDeviceName);
  WriteBytes(File("gone.devmode"), gone);
  const std::string orphan = Snapshot(File("gone.devmode"), "gone.xml");
  const std::string before = ReadWholeFile(orphan);
  TlmhostRun refused = Tlmhost({"ticket", "attributes", orphan, "sides=two-sided-long-edge", "copies=2"});
  EXPECT_EQ(refused.exitCode, 3) << refused.err;
  EXPECT_EQ(refused.out, "");
  for (const char* named : {"sides=two-sided-long-edge did not stand", "copies=2 did not stand", "No Such Printer"})
    EXPECT_NE(refused.err.find(named), std::string::npos) << named << "\n" << refused.err;
  EXPECT_EQ(ReadWholeFile(orphan), before);
}

}  // namespace
}  // namespace tlm::testing
