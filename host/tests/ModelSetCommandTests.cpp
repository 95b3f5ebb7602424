// tlmhost model set and model states on a printer of a sample model: a user change runs the
// device interface's constraint sets over the features of the model's host settings table, the
// trace shows each step, secrets stay hidden, and the wrong uses are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SamplePrinterTest.h"
#include "KeptDevmode.h"
#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::TlmhostRun;

constexpr char kPrinter[] = "Talmo Model 31";

using tlm::testing::Lines;

std::vector<std::string> Untraced(std::string const& text) {
  std::vector<std::string> lines;
  for (std::string const& line : Lines(text))
    if (line.rfind("trace\t", 0) != 0) lines.push_back(line);
  return lines;
}

// What a booklet brings about on the sample model: the common rows force two-sided printing on
// the short edge and leave the pages per sheet to the booklet (the page layout loses its value),
// and the device interface's rule for two-sided printing turns off the colour change on the
// document.
std::vector<std::string> const kBookletLines = {
    "sides\tAVTE_OPTION\tspecified\ttwo-sided-short-edge\t2-Sided Printing",
    "tlmd-booklet\tAVTE_BOOLEAN\tspecified\ttrue\t", "tlmd-page-layout\tAVTE_OPTION\tunspecified\t1-up\t",
    "tlmd-unidrv-changecolormodeondoc\tAVTE_BOOLEAN\tspecified\tfalse\t"};

class ModelSetCommand : public tlm::testing::SamplePrinterTest {};

}  // namespace

// A booklet needs two-sided printing on the short edge: choosing it changes the sides too.
TEST_F(ModelSetCommand, AUserChangeListsWhatTheConstraintsChangedWithIt) {
  struct Case {
    std::vector<std::string> assignments;
    std::vector<std::string> lines;  // the settings the change left different
  } const cases[] = {
      {{"tlmd-booklet=true"}, kBookletLines},
      // (Both in one change, the user's sides cannot stand: AUserValueThatDoesNotStand...)
      {{"copies=3"}, {"copies\tAVTE_INTEGER\tspecified\t3\t"}},
      {{"sides=one-sided"}, {}},  // the value it has: nothing changes
  };
  for (Case const& c : cases) {
    std::vector<std::string> args{"model", "set", kPrinter};
    args.insert(args.end(), c.assignments.begin(), c.assignments.end());
    TlmhostRun run = Tlmhost(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out), c.lines) << c.assignments.front();
  }
}

TEST_F(ModelSetCommand, TheTraceShowsEachStepAndHidesSecrets) {
  TlmhostRun run = Tlmhost({"model", "set", kPrinter, "tlmd-booklet=true", "--trace"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> const lines = Lines(run.out);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front(), "trace\t0\tchange");
  bool set = false;
  bool end = false;
  for (std::string const& line : lines) {
    std::string const tail = "\tsides\ttwo-sided-short-edge";
    if (line.find("\tset\tConstraint #") != std::string::npos && line.find("\tsides\t") != std::string::npos)
      set = line.rfind("trace\t26012\tset\tConstraint #", 0) == 0 && line.size() > tail.size() &&
            line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    end = end || line == "trace\t26020\tend";
  }
  EXPECT_TRUE(set) << run.out;
  EXPECT_TRUE(end) << run.out;
  EXPECT_EQ(Untraced(run.out), kBookletLines);

  TlmhostRun secret =
      Tlmhost({"model", "set", kPrinter, "tlmd-job-accounting-user-id-passcode=sesame-4711", "--trace"});
  ASSERT_EQ(secret.exitCode, 0) << secret.err;
  EXPECT_EQ(secret.out.find("sesame"), std::string::npos) << secret.out;
  EXPECT_NE(secret.out.find("tlmd-job-accounting-user-id-passcode\tAVTE_STRING\tspecified\t(hidden)\t"),
            std::string::npos)
      << secret.out;
}

TEST_F(ModelSetCommand, StatesListTheSettingAndEachOfItsValues) {
  TlmhostRun run = Tlmhost({"model", "states", kPrinter, "tlmd-cover-options"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"tlmd-cover-options\t-\t-\t-\t-\t\t",
                                                      "tlmd-cover-options\tcover-none\t-\t-\t-\t\t",
                                                      "tlmd-cover-options\tcover-front-only\t-\t-\t-\t\t",
                                                      "tlmd-cover-options\tcover-back-only\t-\t-\t-\t\t",
                                                      "tlmd-cover-options\tcover-both-same\t-\t-\t-\t\t",
                                                      "tlmd-cover-options\tcover-both-different\t-\t-\t-\t\t"}));
  TlmhostRun all = Tlmhost({"model", "states", kPrinter});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  EXPECT_NE(all.out.find("sides\ttwo-sided-long-edge\t"), std::string::npos) << all.out;
  // Without a booklet the sides are free.
  TlmhostRun free = Tlmhost({"model", "states", kPrinter, "sides"});
  ASSERT_EQ(free.exitCode, 0) << free.err;
  EXPECT_EQ(free.out.find("disabled"), std::string::npos) << free.out;

  // A restriction whose trigger holds disables the values its target rules out, each with the
  // row's message; choosing one anyway moves the trigger.
  std::string const booklet = (m_root.Path() / "booklet.state").string();
  ASSERT_EQ(Tlmhost({"model", "set", kPrinter, "tlmd-booklet=true", "--save-state", booklet}).exitCode, 0);
  TlmhostRun restricted = Tlmhost({"model", "states", kPrinter, "sides", "--from-state", booklet});
  ASSERT_EQ(restricted.exitCode, 0) << restricted.err;
  // The row has an information message: the feature shows its text, and each value it disables
  // says that it has one, followed by the text.
  std::string const message = "A booklet is printed on both sides, turned on the short edge.";
  EXPECT_EQ(Lines(restricted.out),
            (std::vector<std::string>{"sides\t-\tdisabled\t-\t-\t" + message + "\t",
                                      "sides\tone-sided\tdisabled\t-\t-\tTESTING: INFO BTN MSG " + message + "\t",
                                      "sides\ttwo-sided-long-edge\tdisabled\t-\t-\tTESTING: INFO BTN MSG " + message + "\t",
                                      "sides\ttwo-sided-short-edge\t-\t-\t-\t\t"}));
  TlmhostRun chosen = Tlmhost({"model", "set", kPrinter, "sides=one-sided", "--from-state", booklet});
  ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
  EXPECT_EQ(Lines(chosen.out), (std::vector<std::string>{"sides\tAVTE_OPTION\tspecified\tone-sided\t1-Sided",
                                                         "tlmd-booklet\tAVTE_BOOLEAN\tspecified\tfalse\t",
                                                         "tlmd-page-layout\tAVTE_OPTION\tspecified\t1-up\t"}));
}

// A model from a state file is the model of the tables with the state's settings imported: its
// constraints run as they do without the state, hold over what the state brings, and a broken
// state is refused whole.
TEST_F(ModelSetCommand, FromAStateTheDeviceConstraintsRunAsFromTheTables) {
  std::string const plain = (m_root.Path() / "plain.state").string();
  std::string const booklet = (m_root.Path() / "booklet.state").string();
  ASSERT_EQ(Tlmhost({"model", "settings", kPrinter, "--save-state", plain}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"model", "set", kPrinter, "tlmd-booklet=true", "--save-state", booklet}).exitCode, 0);
  for (std::vector<std::string> change : {std::vector<std::string>{"tlmd-booklet=true"},
                                          {"sides=one-sided", "tlmd-booklet=true"},
                                          {"sides=two-sided-long-edge"},
                                          {"tlmd-job-type=proof-print"}}) {
    std::vector<std::string> args{"model", "set", kPrinter};
    args.insert(args.end(), change.begin(), change.end());
    args.push_back("--trace");
    TlmhostRun tables = Tlmhost(args);
    args.insert(args.end(), {"--from-state", plain});
    TlmhostRun state = Tlmhost(args);
    EXPECT_EQ(state.exitCode, tables.exitCode) << state.err;
    EXPECT_EQ(state.out, tables.out) << change.front();
    EXPECT_EQ(state.err, tables.err) << change.front();
  }
  TlmhostRun states = Tlmhost({"model", "states", kPrinter, "sides", "--from-state", booklet});
  ASSERT_EQ(states.exitCode, 0) << states.err;
  EXPECT_NE(states.out.find("sides\tone-sided\tdisabled\t"), std::string::npos) << states.out;
  // The user's sides win over the booklet the state brought, which gives way.
  TlmhostRun sides = Tlmhost({"model", "set", kPrinter, "sides=two-sided-long-edge", "--from-state", booklet});
  ASSERT_EQ(sides.exitCode, 0) << sides.err;
  EXPECT_EQ(Lines(sides.out),
            (std::vector<std::string>{"sides\tAVTE_OPTION\tspecified\ttwo-sided-long-edge\t2-Sided Printing",
                                      "tlmd-booklet\tAVTE_BOOLEAN\tspecified\tfalse\t",
                                      "tlmd-page-layout\tAVTE_OPTION\tspecified\t1-up\t"}));
  std::string bytes = tlm::testing::ReadWholeFile(booklet);
  ASSERT_GT(bytes.size(), 40u);
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0xFF);
  fs::path const damaged = m_root.Path() / "damaged.state";
  std::ofstream(damaged, std::ios::binary) << bytes;
  for (char const* command : {"set", "states"}) {
    std::vector<std::string> args{"model", command, kPrinter};
    if (std::string(command) == "set") args.push_back("copies=2");
    args.insert(args.end(), {"--from-state", damaged.string()});
    TlmhostRun run = Tlmhost(args);
    EXPECT_EQ(run.exitCode, 1) << command;
    EXPECT_EQ(run.out, "") << command;
    EXPECT_NE(run.err.find("not a valid state file"), std::string::npos) << run.err;
  }
}

// A device whose own capabilities document offers the job-ticket switch gets the rows that
// follow it: switched Off, the job features are disabled and cleared; On, they are free. The
// sample model's document is given the switch here.
TEST_F(ModelSetCommand, TheJobTicketSwitchOffDisablesAndClearsTheJobFeatures) {
  fs::path const document = ProductFile("Model31.vcdl");
  ASSERT_FALSE(document.empty());
  std::string const plainDocument = tlm::testing::ReadWholeFile(document);
  std::string text = plainDocument;
  auto insertBefore = [&text](std::string const& marker, std::string const& lines) {
    std::size_t const at = text.find(marker);
    ASSERT_NE(at, std::string::npos) << marker;
    text.insert(at, lines);
  };
  insertBefore("    </tlmd-job>", "      <value syntax=\"keyword\">tlmd-send-talmo-job-ticket</value>\n");
  insertBefore("  </capabilities-attributes>",
               "    <tlmd-send-talmo-job-ticket syntax=\"1setOf\" type=\"values\">\n"
               "      <value syntax=\"keyword\">On</value>\n      <value syntax=\"keyword\">Off</value>\n"
               "    </tlmd-send-talmo-job-ticket>\n");
  insertBefore("  </default-settings-attributes>",
               "    <tlmd-send-talmo-job-ticket syntax=\"keyword\">On</tlmd-send-talmo-job-ticket>\n");
  std::ofstream(document, std::ios::binary | std::ios::trunc) << text;

  std::string const off = (m_root.Path() / "ticket off.state").string();
  TlmhostRun set = Tlmhost({"model", "set", kPrinter, "tlmd-send-talmo-job-ticket=Off", "--save-state", off});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  // The feature as a whole is disabled and cleared, and so are the values other than the one
  // the clearing leaves, each with its row's message.
  std::string const sidesText = "Two-sided printing can be chosen only while the job ticket is sent to the printer.\t";
  std::string const typeText = "The job type can be chosen only while the job ticket is sent to the printer.\t";
  struct Case {
    char const* feature;
    std::vector<std::string> off, on;
  } const cases[] = {
      {"sides",
       {"sides\t-\tdisabled\tcleared\t-\t" + sidesText, "sides\tone-sided\t-\t-\t-\t\t",
        "sides\ttwo-sided-long-edge\tdisabled\t-\t-\t" + sidesText,
        "sides\ttwo-sided-short-edge\tdisabled\t-\t-\t" + sidesText},
       {"sides\t-\t-\t-\t-\t\t", "sides\tone-sided\t-\t-\t-\t\t", "sides\ttwo-sided-long-edge\t-\t-\t-\t\t",
        "sides\ttwo-sided-short-edge\t-\t-\t-\t\t"}},
      {"tlmd-job-type",
       {"tlmd-job-type\t-\tdisabled\tcleared\t-\t" + typeText, "tlmd-job-type\tnormal-print\t-\t-\t-\t\t",
        "tlmd-job-type\tsecure-print\tdisabled\t-\t-\t" + typeText,
        "tlmd-job-type\tpersonal-saved-print\tdisabled\t-\t-\t" + typeText,
        "tlmd-job-type\tproof-print\tdisabled\t-\t-\t" + typeText,
        "tlmd-job-type\thold-job\tdisabled\t-\t-\t" + typeText},
       {"tlmd-job-type\t-\t-\t-\t-\t\t", "tlmd-job-type\tnormal-print\t-\t-\t-\t\t",
        "tlmd-job-type\tsecure-print\t-\t-\t-\t\t", "tlmd-job-type\tpersonal-saved-print\t-\t-\t-\t\t",
        "tlmd-job-type\tproof-print\t-\t-\t-\t\t", "tlmd-job-type\thold-job\t-\t-\t-\t\t"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.feature);
    TlmhostRun states = Tlmhost({"model", "states", kPrinter, c.feature, "--from-state", off});
    ASSERT_EQ(states.exitCode, 0) << states.err;
    EXPECT_EQ(Lines(states.out), c.off);
    TlmhostRun free = Tlmhost({"model", "states", kPrinter, c.feature});  // the device's default: On
    ASSERT_EQ(free.exitCode, 0) << free.err;
    EXPECT_EQ(Lines(free.out), c.on);
  }
  // Without the switch in the device's document the device has none of these rows, and the
  // switch is not the printer's to set: the sides stay free.
  std::ofstream(document, std::ios::binary | std::ios::trunc) << plainDocument;
  std::string const plainOff = (m_root.Path() / "plain off.state").string();
  TlmhostRun const refused = Tlmhost({"model", "set", kPrinter, "tlmd-send-talmo-job-ticket=Off", "--save-state", plainOff});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "tlmhost model set: the printer does not offer tlmd-send-talmo-job-ticket\n");
  EXPECT_FALSE(fs::exists(plainOff));
  TlmhostRun plain = Tlmhost({"model", "states", kPrinter, "sides"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(Lines(plain.out), cases[0].on);
}

// A restriction of the device's rows whose trigger the job cannot move (a feature the table
// fixes) takes the values its target rules out of the capabilities where the row allows it; a
// trigger the job can move, or a row that keeps the capabilities, leaves them offered. The rows:
// a colour management method other than the device's holds the colour adjustment at none
// (capabilities may go), and the application's collation clears the collation (they stay).
TEST_F(ModelSetCommand, AFixedTriggerTakesTheRuledOutValuesOutOfTheCapabilities) {
  // The product tables alone: the DEVMODE the installation stored is read last and brings the
  // base driver's features with their own capabilities over the table's rows.
  ASSERT_TRUE(tlm::testing::ForgetThePrintersDevmode(kPrinter));
  fs::path const settings = ProductFile("HostSettings.tsv");
  ASSERT_FALSE(settings.empty());
  std::string const settingsText = tlm::testing::ReadWholeFile(settings);
  std::string const adjustment = "color-adjustment-set\tvalues:none,srgb,automatic\tautomatic\n";
  struct Case {
    std::string rows;         // added to the host settings table
    char const* feature;      // the target
    std::string supported;    // its line of capabilities
    std::string states;       // model states of the target, its lines joined
  } const cases[] = {
      {"tlmd-ms-icm-method\tfixed:ms-system\tms-system\n" + adjustment, "color-adjustment-set",
       "color-adjustment-set-supported\tAVTE_LISTOFVALUES\tspecified\tnone\t",
       "color-adjustment-set\t-\tdisabled\t-\t-\t\t|color-adjustment-set\tnone\t-\t-\t-\t\t"},
      {"tlmd-ms-icm-method\tvalues:ms-system,ms-device\tms-system\n" + adjustment, "color-adjustment-set",
       "color-adjustment-set-supported\tAVTE_LISTOFVALUES\tspecified\tnone,srgb,automatic\t",
       "color-adjustment-set\t-\tdisabled\t-\t-\t\t|color-adjustment-set\tsrgb\tdisabled\t-\t-\t\t|"
       "color-adjustment-set\tnone\t-\t-\t-\t\t|color-adjustment-set\tautomatic\tdisabled\t-\t-\t\t"},
      // The trigger does not hold: nothing is taken or disabled.
      {"tlmd-ms-icm-method\tfixed:ms-device\tms-device\n" + adjustment, "color-adjustment-set",
       "color-adjustment-set-supported\tAVTE_LISTOFVALUES\tspecified\tnone,srgb,automatic\t",
       "color-adjustment-set\t-\t-\t-\t-\t\t|color-adjustment-set\tsrgb\t-\t-\t-\t\t|"
       "color-adjustment-set\tnone\t-\t-\t-\t\t|color-adjustment-set\tautomatic\t-\t-\t-\t\t"},
      // A row that keeps the capabilities, and disables nothing.
      {"tlmd-collation-selection\tfixed:selected-application-collation\tselected-application-collation\n",
       "sheet-collate", "sheet-collate-supported\tAVTE_LISTOFVALUES\tspecified\tcollated,uncollated\t",
       "sheet-collate\t-\t-\t-\t-\t\t|sheet-collate\tcollated\t-\t-\t-\t\t|sheet-collate\tuncollated\t-\t-\t-\t\t"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.rows);
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << settingsText << c.rows;
    TlmhostRun run = Tlmhost({"model", "settings", kPrinter, "--capabilities"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string line;
    for (std::string const& each : Lines(run.out))
      if (each.rfind(std::string(c.feature) + "-supported\t", 0) == 0) line = each;
    EXPECT_EQ(line, c.supported);
    TlmhostRun states = Tlmhost({"model", "states", kPrinter, c.feature});
    ASSERT_EQ(states.exitCode, 0) << states.err;
    std::string joined;
    for (std::string const& each : Lines(states.out)) joined += (joined.empty() ? "" : "|") + each;
    EXPECT_EQ(joined, c.states);
  }
}

// A fixed PDL whose rows leave print quality without a value takes the feature out of what the
// printer supports: no value of it is offered any more, neither one the table lists nor one it
// never did, and the refusal changes nothing; other features and another PDL keep theirs.
TEST_F(ModelSetCommand, AFeatureTheFixedTriggerTakesOutTakesNoValue) {
  fs::path const settings = ProductFile("HostSettings.tsv");
  ASSERT_FALSE(settings.empty());
  std::string table;
  for (std::string const& line : Lines(tlm::testing::ReadWholeFile(settings)))
    if (line.rfind("tlmd-driver-pdl\t", 0) != 0) table += line + "\n";
  std::string const refused = "tlmhost model set: the printer does not offer print-quality-level with its settings\n";
  struct Case {
    char const* pdl;  // the table's PDL row
    char const* assignment;
    int exitCode;
    std::string err;
  } const cases[] = {
      {"fixed:pdl-pclxl\tpdl-pclxl", "print-quality-level=standard", 1, refused},
      {"fixed:pdl-pclxl\tpdl-pclxl", "print-quality-level=toner-saver", 1, refused},
      {"fixed:pdl-pclxl\tpdl-pclxl", "print-quality-level=fast-draft", 1, refused},
      {"fixed:pdl-pclxl\tpdl-pclxl", "sides=two-sided-long-edge", 0, ""},
      // The rows do not hold for PostScript: the values listed are offered, the others are not.
      {"fixed:pdl-ps\tpdl-ps", "print-quality-level=enhanced", 0, ""},
      {"fixed:pdl-ps\tpdl-ps", "print-quality-level=fast-draft", 1,
       "tlmhost model set: print-quality-level does not offer 'fast-draft': the printer offers standard, enhanced, "
       "toner-saver\n"},
  };
  std::string const state = (m_root.Path() / "taken.state").string();
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.pdl) + " " + c.assignment);
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << table << "tlmd-driver-pdl\t" << c.pdl << "\n";
    fs::remove(state);
    TlmhostRun const run = Tlmhost({"model", "set", kPrinter, c.assignment, "--save-state", state});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(fs::exists(state), c.exitCode == 0);
    if (c.exitCode != 0) {
      EXPECT_EQ(run.out, "");
    }
  }
}

TEST_F(ModelSetCommand, WrongUsesAreRefused) {
  std::string const usage =
      "usage: tlmhost model set PRINTER PATH=VALUE... [--trace] [--from-state FILE] [--save-state FILE]";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // the first line of stderr
  } const cases[] = {
      {{"model", "set", kPrinter}, 2, usage},
      {{"model", "set", kPrinter, "sides"}, 2, "tlmhost model set: 'sides' is not PATH=VALUE"},
      {{"model", "set", kPrinter, "=one-sided"}, 2, "tlmhost model set: '=one-sided' is not PATH=VALUE"},
      {{"model", "set", kPrinter, "sides=one-sided", "--save-state", "a", "--save-state", "b"},
       2,
       "tlmhost model set: --save-state is given twice"},
      {{"model", "set", kPrinter, "nope=1"}, 1, "tlmhost model set: unknown feature 'nope' in 'nope'"},
      {{"model", "set", kPrinter, "sides=sideways"}, 1, "tlmhost model set: unknown value 'sideways' of sides"},
      {{"model", "set", kPrinter, "copies=three"}, 1, "tlmhost model set: copies takes a whole number, not 'three'"},
      {{"model", "set", "Nowhere", "copies=3"},
       1,
       "tlmhost model set: cannot open printer 'Nowhere': The printer name is invalid."
       " No printer of that name is installed; `tlmhost printer list` lists them."},
      {{"model", "states"}, 2, "usage: tlmhost model states PRINTER [PATH] [--from-state FILE]"},
      {{"model", "states", kPrinter, "nope"}, 1, "tlmhost model states: unknown feature 'nope' in 'nope'"},
  };
  for (Case const& c : cases) {
    TlmhostRun run = Tlmhost(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back();
    EXPECT_EQ(run.out, "") << c.args.back();
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err) << c.args.back();
  }
}

// A value is checked against what the printer's capabilities offer at its path (the ranges and
// values model settings --capabilities lists) and against its syntax before anything changes: a
// refused one leaves no state file and the settings as they were; the values offered still work.
TEST_F(ModelSetCommand, ValuesThePrinterDoesNotOfferAreRefused) {
  // The product tables alone: the DEVMODE the installation stored is read last and brings the
  // base driver's features with their own capabilities over the table's rows.
  ASSERT_TRUE(tlm::testing::ForgetThePrintersDevmode(kPrinter));
  std::string const prefix = "tlmhost model set: ";
  std::string const copies = ": the printer offers 1 to 999";
  struct Case {
    std::vector<std::string> assignments;
    int exitCode;
    std::string out;  // stdout, or with exit code 1 the whole of stderr after the prefix
  } const cases[] = {
      {{"copies=0"}, 1, "copies does not offer '0'" + copies},
      {{"copies=1000"}, 1, "copies does not offer '1000'" + copies},
      {{"copies=100000"}, 1, "copies does not offer '100000'" + copies},
      {{"copies=-3"}, 1, "copies does not offer '-3'" + copies},
      {{"copies=99999999999"}, 1, "copies takes a whole number, not '99999999999'"},
      {{"copies= 5"}, 1, "copies takes a value without blanks around it, not ' 5'"},
      {{"copies=5 "}, 1, "copies takes a value without blanks around it, not '5 '"},
      {{"copies=5\n"}, 1, "copies takes a value without blanks around it, not '5\\n'"},
      {{"copies=5x"}, 1, "copies takes a whole number, not '5x'"},
      {{"copies=0x5"}, 1, "copies takes a whole number, not '0x5'"},
      {{"copies=-"}, 1, "copies takes a whole number, not '-'"},
      {{"copies="}, 1, "copies takes a whole number, not ''"},
      {{"tlmd-ms-orientation=ms-rotated-landscape"},
       1,
       "tlmd-ms-orientation does not offer 'ms-rotated-landscape': the printer offers ms-portrait, ms-landscape"},
      {{"tlmd-ms-orientation= ms-landscape"}, 1,
       "tlmd-ms-orientation takes a value without blanks around it, not ' ms-landscape'"},
      {{"sides=one\tsided"}, 1, "unknown value 'one\\tsided' of sides"},
      {{"sides=one-sided\x1b[2J"}, 1, "unknown value 'one-sided\\x1B[2J' of sides"},
      {{"no\tpe=1"}, 1, "unknown feature 'no\\tpe' in 'no\\tpe'"},
      // The sample model holds jobs, prints proofs, secure and saved jobs, but sends no faxes.
      {{"tlmd-job-type=fax"}, 1,
       "tlmd-job-type does not offer 'fax': the printer offers normal-print, secure-print, proof-print, "
       "personal-saved-print, hold-job"},
      {{"tlmd-cbr-user-restricted=yes"}, 1, "tlmd-cbr-user-restricted takes true or false, not 'yes'"},
      {{"tlmd-cbr-user-restricted=true "}, 1,
       "tlmd-cbr-user-restricted takes a value without blanks around it, not 'true '"},
      // One refused value refuses the whole change.
      {{"sides=two-sided-long-edge", "copies=0"}, 1, "copies does not offer '0'" + copies},
      // The ends of the range and the values listed are offered, as before.
      {{"copies=1"}, 0, ""},
      {{"copies=999"}, 0, "copies\tAVTE_INTEGER\tspecified\t999\t\n"},
      {{"copies=+7"}, 0, "copies\tAVTE_INTEGER\tspecified\t7\t\n"},
      // A held job is not saved: the save disposition loses its value.
      {{"tlmd-job-type=hold-job"},
       0,
       "job-save-disposition\tAVTE_LISTOFATTRIBUTES\tunspecified\t\t\ntlmd-job-type\tAVTE_OPTION\tspecified\thold-job\tJob "
       "Type\n"},
  };
  fs::path const state = m_root.Path() / "refused.state";
  for (Case const& c : cases) {
    std::vector<std::string> args{"model", "set", kPrinter};
    args.insert(args.end(), c.assignments.begin(), c.assignments.end());
    args.insert(args.end(), {"--save-state", state.string()});
    TlmhostRun run = Tlmhost(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.assignments.back() << "\n" << run.err;
    if (c.exitCode == 0) {
      EXPECT_EQ(run.out, c.out) << c.assignments.back();
      EXPECT_TRUE(fs::exists(state)) << c.assignments.back();
    } else {
      EXPECT_EQ(run.out, "") << c.assignments.back();
      EXPECT_EQ(run.err, prefix + c.out + "\n") << c.assignments.back();
      EXPECT_FALSE(fs::exists(state)) << c.assignments.back();
    }
    fs::remove(state);
  }

  // A value that a restriction with a fixed trigger takes out of the capabilities is refused too.
  fs::path const settings = ProductFile("HostSettings.tsv");
  ASSERT_FALSE(settings.empty());
  std::ofstream(settings, std::ios::app) << "tlmd-ms-icm-method\tfixed:ms-system\tms-system\n"
                                         << "color-adjustment-set\tvalues:none,srgb,automatic\tautomatic\n";
  TlmhostRun removed = Tlmhost({"model", "set", kPrinter, "color-adjustment-set=srgb"});
  EXPECT_EQ(removed.exitCode, 1);
  EXPECT_EQ(removed.out, "");
  EXPECT_EQ(removed.err, prefix + "color-adjustment-set does not offer 'srgb': the printer offers none\n");
}

// A size choice: the media handler writes the size's dimensions in the job's and the effective
// media collection and, with automatic scaling, the scale that fits the application's letter
// page on it (A4 on letter: 97 %).
TEST_F(ModelSetCommand, ASizeChoiceShowsDimensionsEffectiveSizeAndScale) {
  fs::path const table = ProductFile("HostSettings.tsv");
  ASSERT_FALSE(table.empty());
  std::ofstream(table, std::ios::app) << "tlmd-fit-force-to-page\tvalues:auto-scale,no-scale,manual-scale\tauto-scale\n"
                                      << "tlmd-scaling-fit-to\trange:25-400\t100\n";
  std::vector<std::string> const a4 = {
      "media-col/media-size\tAVTE_LISTOFATTRIBUTES\tspecified\t\t",
      "media-col/media-size/x-dimension\tAVTE_DIMENSION\tspecified\t21000\t",
      "media-col/media-size/y-dimension\tAVTE_DIMENSION\tspecified\t29700\t",
      "media-col/tlmd-media-size-option\tAVTE_OPTION\tspecified\tiso-a4\tA4 (210 x 297 mm)",
      "tlmd-effective-col/media-col/media-size/x-dimension\tAVTE_DIMENSION\tspecified\t21000\t",
      "tlmd-effective-col/media-col/media-size/y-dimension\tAVTE_DIMENSION\tspecified\t29700\t",
      "tlmd-effective-col/media-col/tlmd-media-size-option\tAVTE_OPTION\tspecified\tiso-a4\tA4 (210 x 297 mm)"};
  auto with = [&a4](std::vector<std::string> const& more) {
    std::vector<std::string> lines = a4;
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  };
  struct Case {
    std::vector<std::string> assignments;
    std::vector<std::string> lines;
  } const cases[] = {
      {{"tlmd-effective-col/media-col/tlmd-media-size-option=iso-a4"},
       with({"tlmd-scaling-fit-to\tAVTE_INTEGER\tspecified\t97\t"})},
      {{"media-col/tlmd-media-size-option=iso-a4"}, with({"tlmd-scaling-fit-to\tAVTE_INTEGER\tspecified\t97\t"})},
      // Without automatic scaling the scale stays.
      {{"tlmd-fit-force-to-page=no-scale", "tlmd-effective-col/media-col/tlmd-media-size-option=iso-a4"},
       with({"tlmd-fit-force-to-page\tAVTE_OPTION\tspecified\tno-scale\t"})},
      // The size it has: nothing follows.
      {{"tlmd-effective-col/media-col/tlmd-media-size-option=na-letter"}, {}},
  };
  for (Case const& c : cases) {
    std::vector<std::string> args{"model", "set", kPrinter};
    args.insert(args.end(), c.assignments.begin(), c.assignments.end());
    TlmhostRun run = Tlmhost(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out), c.lines) << c.assignments.back();
  }
}

// With both --from-state and --save-state a change goes from one state to the next: the model
// is read from the first, changed, and written to the second, which may be the first itself; a
// change that does not stand writes nothing and leaves the state read as it was.
TEST_F(ModelSetCommand, AChangeGoesFromOneStateToTheNext) {
  std::string const first = (m_root.Path() / "first state").string();
  std::string const second = (m_root.Path() / "second state").string();
  auto setting = [this](std::string const& state, std::string const& feature) {
    for (std::string const& line : Lines(Tlmhost({"model", "settings", kPrinter, "--from-state", state}).out))
      if (line.rfind(feature + "\t", 0) == 0) return line;
    return std::string();
  };
  ASSERT_EQ(Tlmhost({"model", "set", kPrinter, "tlmd-booklet=true", "--save-state", first}).exitCode, 0);
  EXPECT_EQ(setting(first, "sides"), "sides\tAVTE_OPTION\tspecified\ttwo-sided-short-edge\t2-Sided Printing");

  // The next change starts from the booklet: one-sided printing ends it.
  TlmhostRun next =
      Tlmhost({"model", "set", kPrinter, "sides=one-sided", "--from-state", first, "--save-state", second});
  ASSERT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(Lines(next.out), (std::vector<std::string>{"sides\tAVTE_OPTION\tspecified\tone-sided\t1-Sided",
                                                       "tlmd-booklet\tAVTE_BOOLEAN\tspecified\tfalse\t",
                                                       "tlmd-page-layout\tAVTE_OPTION\tspecified\t1-up\t"}));
  EXPECT_EQ(setting(second, "tlmd-booklet"), "tlmd-booklet\tAVTE_BOOLEAN\tspecified\tfalse\t");
  EXPECT_EQ(setting(first, "tlmd-booklet"), "tlmd-booklet\tAVTE_BOOLEAN\tspecified\ttrue\t");

  // In place: the state read is replaced by the changed one.
  TlmhostRun again = Tlmhost({"model", "set", kPrinter, "copies=4", "--from-state", second, "--save-state", second});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(setting(second, "copies"), "copies\tAVTE_INTEGER\tspecified\t4\t");
  EXPECT_EQ(setting(second, "tlmd-booklet"), "tlmd-booklet\tAVTE_BOOLEAN\tspecified\tfalse\t");

  // Refused: both values in one change cannot stand; the state read stays as it was.
  std::string const before = tlm::testing::ReadWholeFile(second);
  TlmhostRun refused = Tlmhost({"model", "set", kPrinter, "tlmd-booklet=true", "sides=one-sided", "--from-state",
                                second, "--save-state", second});
  EXPECT_EQ(refused.exitCode, 3) << refused.err;
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(tlm::testing::ReadWholeFile(second), before);
}

// Two changes of one state file in place at the same moment: the second reads what the first
// wrote, so both changes are in the file afterwards.
TEST_F(ModelSetCommand, TwoChangesOfOneStateInPlaceBothStay) {
  std::string const state = (m_root.Path() / "shared state").string();
  ASSERT_EQ(Tlmhost({"model", "settings", kPrinter, "--save-state", state}).exitCode, 0);
  std::vector<pid_t> running;
  for (char const* assignment : {"copies=4", "tlmd-booklet=true"})
    running.push_back(tlm::testing::StartTlmhost({"model", "set", kPrinter, assignment, "--from-state", state,
                                                  "--save-state", state}));
  for (pid_t pid : running) {
    ASSERT_GT(pid, 0);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string copies, booklet;
  for (std::string const& line : Lines(Tlmhost({"model", "settings", kPrinter, "--from-state", state}).out)) {
    if (line.rfind("copies\t", 0) == 0) copies = line;
    if (line.rfind("tlmd-booklet\t", 0) == 0) booklet = line;
  }
  EXPECT_EQ(copies, "copies\tAVTE_INTEGER\tspecified\t4\t");
  EXPECT_EQ(booklet, "tlmd-booklet\tAVTE_BOOLEAN\tspecified\ttrue\t");
}
