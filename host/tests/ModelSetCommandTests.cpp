// tlmhost model set and model states on a printer of a sample model: a user change runs the
// model's host constraints, the trace shows each step, secrets stay hidden, the wrong uses and a
// broken constraints table are refused; and the reading of constraints tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "HostDataSource.h"
#include "SamplePrinterTest.h"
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

class ModelSetCommand : public tlm::testing::SamplePrinterTest {};

}  // namespace

// The model's table restricts toner saving to monochrome: choosing it changes the colour mode too.
TEST_F(ModelSetCommand, AUserChangeListsWhatTheConstraintsChangedWithIt) {
  struct Case {
    std::vector<std::string> assignments;
    std::vector<std::string> lines;  // the settings the change left different
  } const cases[] = {
      {{"print-quality-level=toner-saver"},
       {"print-quality-level\tAVTE_OPTION\tspecified\ttoner-saver\tToner Saver",
        "tlmd-ms-color-mode\tAVTE_OPTION\tspecified\tmonochrome-grayscale\t"}},
      // (Both in one change, the user's colour mode cannot stand: AUserValueThatDoesNotStand...)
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
  TlmhostRun run = Tlmhost({"model", "set", kPrinter, "print-quality-level=toner-saver", "--trace"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> const lines = Lines(run.out);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front(), "trace\t0\tchange");
  bool set = false;
  bool end = false;
  for (std::string const& line : lines) {
    std::string const tail = "\ttlmd-ms-color-mode\tmonochrome-grayscale";
    if (line.find("\tset\tConstraint #") != std::string::npos)
      set = line.rfind("trace\t26012\tset\tConstraint #", 0) == 0 && line.size() > tail.size() &&
            line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    end = end || line == "trace\t26020\tend";
  }
  EXPECT_TRUE(set) << run.out;
  EXPECT_TRUE(end) << run.out;
  EXPECT_EQ(Untraced(run.out).size(), 2u);

  TlmhostRun secret =
      Tlmhost({"model", "set", kPrinter, "tlmd-job-accounting-user-id-passcode=sesame-4711", "--trace"});
  ASSERT_EQ(secret.exitCode, 0) << secret.err;
  EXPECT_EQ(secret.out.find("sesame"), std::string::npos) << secret.out;
  EXPECT_NE(secret.out.find("tlmd-job-accounting-user-id-passcode\tAVTE_STRING\tspecified\t(hidden)\t"),
            std::string::npos)
      << secret.out;
}

// The model's table gives one restriction to the first-generation engine (debug 71): holding the
// job allows only one-sided printing, and the first-generation engine puts the user's two-sided
// choice back, which the trace shows as its own step; the change does not stand.
TEST_F(ModelSetCommand, AFirstGenerationRowRunsThroughTheFirstGenerationEngine) {
  TlmhostRun run = Tlmhost({"model", "set", kPrinter, "tlmd-job-type=hold-job", "sides=two-sided-long-edge", "--trace"});
  ASSERT_EQ(run.exitCode, 3) << run.err;
  EXPECT_NE(run.out.find("trace\t26012\tfirst-generation set\tsides\tone-sided\n"), std::string::npos) << run.out;
  // The device interface's common rule for two-sided printing (no colour change on the
  // document) ran before the first-generation step; undone with the change, it leaves nothing.
  EXPECT_EQ(Untraced(run.out), std::vector<std::string>{});
  // Without the trigger the user's choice stands, and no first-generation step is traced.
  TlmhostRun free = Tlmhost({"model", "set", kPrinter, "sides=two-sided-long-edge", "--trace"});
  ASSERT_EQ(free.exitCode, 0) << free.err;
  EXPECT_EQ(free.out.find("first-generation"), std::string::npos) << free.out;
  EXPECT_NE(free.out.find("sides\tAVTE_OPTION\tspecified\ttwo-sided-long-edge\t"), std::string::npos) << free.out;
}

TEST_F(ModelSetCommand, StatesListTheSettingAndEachOfItsValues) {
  TlmhostRun run = Tlmhost({"model", "states", kPrinter, "print-quality-level"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"print-quality-level\t-\t-\t-\t-\t\t",
                                                      "print-quality-level\tenhanced\t-\t-\t-\t\t",
                                                      "print-quality-level\tstandard\t-\t-\t-\t\t",
                                                      "print-quality-level\ttoner-saver\t-\t-\t-\t\t"}));
  TlmhostRun all = Tlmhost({"model", "states", kPrinter});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  EXPECT_NE(all.out.find("sides\ttwo-sided-long-edge\t"), std::string::npos) << all.out;

  // A restriction whose trigger holds disables the values its target rules out; choosing one
  // anyway moves the trigger.
  fs::path const table = ProductFile("HostConstraints.tsv");
  ASSERT_FALSE(table.empty());
  std::ofstream(table, std::ios::app) << "restriction\tsides=one-sided\tprint-quality-level!=toner-saver\tkeep\n";
  TlmhostRun restricted = Tlmhost({"model", "states", kPrinter, "print-quality-level"});
  ASSERT_EQ(restricted.exitCode, 0) << restricted.err;
  EXPECT_EQ(Lines(restricted.out).back(), "print-quality-level\ttoner-saver\tdisabled\t-\t-\t\t");
  TlmhostRun chosen = Tlmhost({"model", "set", kPrinter, "print-quality-level=toner-saver"});
  ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
  EXPECT_NE(chosen.out.find("print-quality-level\tAVTE_OPTION\tspecified\ttoner-saver\t"), std::string::npos) << chosen.out;
  EXPECT_NE(chosen.out.find("sides\tAVTE_OPTION\tunspecified\t"), std::string::npos) << chosen.out;
}

// A model from a state file is the model of the tables with the state's settings imported: its
// constraints run as they do without the state, hold over what the state brings, and a broken
// state is refused whole.
TEST_F(ModelSetCommand, FromAStateTheHostConstraintsRunAsFromTheTables) {
  std::string const plain = (m_root.Path() / "plain.state").string();
  std::string const saver = (m_root.Path() / "saver.state").string();
  ASSERT_EQ(Tlmhost({"model", "settings", kPrinter, "--save-state", plain}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"model", "set", kPrinter, "print-quality-level=toner-saver", "--save-state", saver}).exitCode, 0);
  for (std::vector<std::string> change : {std::vector<std::string>{"print-quality-level=toner-saver"},
                                          {"tlmd-ms-color-mode=color", "print-quality-level=toner-saver"},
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
  TlmhostRun states = Tlmhost({"model", "states", kPrinter, "tlmd-ms-color-mode", "--from-state", saver});
  ASSERT_EQ(states.exitCode, 0) << states.err;
  EXPECT_NE(states.out.find("tlmd-ms-color-mode\tcolor\tdisabled\t"), std::string::npos) << states.out;
  // The user's colour wins over the toner saving the state brought, which gives way.
  TlmhostRun colour = Tlmhost({"model", "set", kPrinter, "tlmd-ms-color-mode=color", "--from-state", saver});
  ASSERT_EQ(colour.exitCode, 0) << colour.err;
  EXPECT_EQ(Lines(colour.out), (std::vector<std::string>{"print-quality-level\tAVTE_OPTION\tspecified\tstandard\tStandard",
                                                         "tlmd-ms-color-mode\tAVTE_OPTION\tspecified\tcolor\tColor"}));
  std::string bytes = tlm::testing::ReadWholeFile(saver);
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

// A restriction whose trigger the job cannot move (a feature the table fixes, ranked above the
// target) takes the values its target rules out of the capabilities when it may ("remove"); a
// trigger the job can move, or "keep", leaves them offered.
TEST_F(ModelSetCommand, AFixedTriggerTakesTheRuledOutValuesOutOfTheCapabilities) {
  fs::path const settings = ProductFile("HostSettings.tsv");
  fs::path const constraints = ProductFile("HostConstraints.tsv");
  ASSERT_FALSE(settings.empty() || constraints.empty());
  std::string const settingsText = tlm::testing::ReadWholeFile(settings);
  std::string const constraintsText = tlm::testing::ReadWholeFile(constraints);
  std::string const collate = "sheet-collate\tvalues:collated,uncollated\tcollated\n";
  ASSERT_NE(settingsText.find(collate), std::string::npos);
  std::string const one = "sides-supported\tAVTE_LISTOFVALUES\tspecified\tone-sided\t2-Sided Printing";
  std::string const all = "sides-supported\tAVTE_LISTOFVALUES\tspecified\tone-sided,two-sided-long-edge,"
                          "two-sided-short-edge\t2-Sided Printing";
  struct Case {
    char const* collate;  // the row's capability and default
    char const* capabilities;
    std::string const& supported;  // the line of sides-supported
    char const* disabled;          // the state of two-sided-long-edge, if it is offered
  } const cases[] = {
      {"fixed:collated\tcollated", "remove", one, nullptr},
      {"fixed:collated\t", "remove", one, nullptr},
      {"fixed:collated\tcollated", "keep", all, "disabled"},
      {"values:collated,uncollated\tcollated", "remove", all, "disabled"},
  };
  for (Case const& c : cases) {
    std::string table = settingsText;
    table.replace(table.find(collate), collate.size(), std::string("sheet-collate\t") + c.collate + "\n");
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << table;
    std::ofstream(constraints, std::ios::binary | std::ios::trunc)
        << constraintsText << "restriction\tsheet-collate=collated\tsides=one-sided\t" << c.capabilities << "\n";
    std::string const what = std::string(c.collate) + " " + c.capabilities;
    TlmhostRun run = Tlmhost({"model", "settings", kPrinter, "--capabilities"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string line;
    for (std::string const& each : Lines(run.out))
      if (each.rfind("sides-supported\t", 0) == 0) line = each;
    EXPECT_EQ(line, c.supported) << what;
    TlmhostRun states = Tlmhost({"model", "states", kPrinter, "sides"});
    ASSERT_EQ(states.exitCode, 0) << states.err;
    std::string const state = c.disabled ? std::string("sides\ttwo-sided-long-edge\t") + c.disabled : std::string();
    if (c.disabled) {
      EXPECT_NE(states.out.find(state), std::string::npos) << what << "\n" << states.out;
    } else {
      EXPECT_EQ(states.out.find("two-sided"), std::string::npos) << what << "\n" << states.out;
    }
  }
}

TEST_F(ModelSetCommand, WrongUsesAndBrokenTablesAreRefused) {
  std::string const usage =
      "usage: tlmhost model set PRINTER PATH=VALUE... [--trace] [--save-state FILE | --from-state FILE]";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // the first line of stderr
  } const cases[] = {
      {{"model", "set", kPrinter}, 2, usage},
      {{"model", "set", kPrinter, "sides"}, 2, "tlmhost model set: 'sides' is not PATH=VALUE"},
      {{"model", "set", kPrinter, "=one-sided"}, 2, "tlmhost model set: '=one-sided' is not PATH=VALUE"},
      {{"model", "set", kPrinter, "sides=one-sided", "--save-state", "a", "--from-state", "b"},
       2,
       "tlmhost model set: --save-state and --from-state exclude each other"},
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

  fs::path const table = ProductFile("HostConstraints.tsv");
  ASSERT_FALSE(table.empty());
  std::ofstream(table, std::ios::app) << "restriction\tsides=one-sided\tcopies=1\tkeep\n";
  TlmhostRun run = Tlmhost({"model", "set", kPrinter, "copies=2"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("HostConstraints.tsv:12: copies has no option values"), std::string::npos) << run.err;

  // A FIFO in the table's place is refused, not waited on.
  fs::remove(table);
  ASSERT_EQ(mkfifo(table.c_str(), 0600), 0);
  TlmhostRun fifo = Tlmhost({"model", "set", kPrinter, "copies=2"});
  EXPECT_EQ(fifo.exitCode, 1);
  EXPECT_EQ(fifo.out, "");
  EXPECT_NE(fifo.err.find("HostConstraints.tsv is not a regular file"), std::string::npos) << fifo.err;
  // Without a table the model has no host constraints.
  fs::remove(table);
  TlmhostRun none = Tlmhost({"model", "set", kPrinter, "print-quality-level=toner-saver"});
  ASSERT_EQ(none.exitCode, 0) << none.err;
  EXPECT_EQ(Lines(none.out), (std::vector<std::string>{"print-quality-level\tAVTE_OPTION\tspecified\ttoner-saver\tToner Saver"}));
}

// A value is checked against what the printer's capabilities offer at its path (the ranges and
// values model settings --capabilities lists) and against its syntax before anything changes: a
// refused one leaves no state file and the settings as they were; the values offered still work.
TEST_F(ModelSetCommand, ValuesThePrinterDoesNotOfferAreRefused) {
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
      {{"print-quality-level=fast-draft"},
       1,
       "print-quality-level does not offer 'fast-draft': the printer offers standard, enhanced, toner-saver"},
      {{"print-quality-level= toner-saver"}, 1,
       "print-quality-level takes a value without blanks around it, not ' toner-saver'"},
      {{"sides=one\tsided"}, 1, "unknown value 'one\\tsided' of sides"},
      {{"sides=one-sided\x1b[2J"}, 1, "unknown value 'one-sided\\x1B[2J' of sides"},
      {{"no\tpe=1"}, 1, "unknown feature 'no\\tpe' in 'no\\tpe'"},
      // The sample model holds jobs and prints proofs but has no secure printing: the data model
      // takes the secure job type out of what its table lists.
      {{"tlmd-job-type=secure-print"}, 1,
       "tlmd-job-type does not offer 'secure-print': the printer offers normal-print, proof-print, hold-job"},
      {{"tlmd-cbr-user-restricted=yes"}, 1, "tlmd-cbr-user-restricted takes true or false, not 'yes'"},
      {{"tlmd-cbr-user-restricted=true "}, 1,
       "tlmd-cbr-user-restricted takes a value without blanks around it, not 'true '"},
      // One refused value refuses the whole change.
      {{"sides=two-sided-long-edge", "copies=0"}, 1, "copies does not offer '0'" + copies},
      // The ends of the range and the values listed are offered, as before.
      {{"copies=1"}, 0, ""},
      {{"copies=999"}, 0, "copies\tAVTE_INTEGER\tspecified\t999\t\n"},
      {{"copies=+7"}, 0, "copies\tAVTE_INTEGER\tspecified\t7\t\n"},
      {{"print-quality-level=enhanced"}, 0, "print-quality-level\tAVTE_OPTION\tspecified\tenhanced\tEnhanced\n"},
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
  fs::path const constraints = ProductFile("HostConstraints.tsv");
  ASSERT_FALSE(settings.empty() || constraints.empty());
  std::string table = tlm::testing::ReadWholeFile(settings);
  std::string const collate = "sheet-collate\tvalues:collated,uncollated\tcollated\n";
  ASSERT_NE(table.find(collate), std::string::npos);
  table.replace(table.find(collate), collate.size(), "sheet-collate\tfixed:collated\tcollated\n");
  std::ofstream(settings, std::ios::binary | std::ios::trunc) << table;
  std::ofstream(constraints, std::ios::app) << "restriction\tsheet-collate=collated\tsides=one-sided\tremove\t-\n";
  TlmhostRun removed = Tlmhost({"model", "set", kPrinter, "sides=two-sided-long-edge"});
  EXPECT_EQ(removed.exitCode, 1);
  EXPECT_EQ(removed.out, "");
  EXPECT_EQ(removed.err, prefix + "sides does not offer 'two-sided-long-edge': the printer offers one-sided\n");
}

// Each malformed row is refused with its line; a good table gives its rows.
TEST(HostConstraintsTable, ReadsRowsAndRefusesMalformedOnes) {
  std::string const header = "# a comment\ntype\ttrigger\ttarget\tcapabilities\n";
  std::istringstream good(header + "restriction\tsides=one-sided\tsheet-collate!=uncollated,collated\tremove\n"
                                   "preference\tsides=two-sided-long-edge\tsheet-collate=collated\tkeep\n");
  std::vector<tlm::host::HostConstraintRow> rows = tlm::host::ReadHostConstraints(good, "c.tsv");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].type, tlm::host::HostConstraintRow::Type::Restriction);
  EXPECT_TRUE(rows[0].removeCapabilities);
  EXPECT_FALSE(rows[0].target.equal);
  EXPECT_EQ(rows[0].target.values, (std::vector<std::string>{"uncollated", "collated"}));
  EXPECT_EQ(rows[1].type, tlm::host::HostConstraintRow::Type::Preference);
  EXPECT_EQ(rows[1].line, 4);

  struct Case {
    std::string row;
    std::string message;
  } const cases[] = {
      {"restriction\tsides=one-sided\tsheet-collate=collated", "c.tsv:3: a row has four columns"},
      {"forbid\tsides=one-sided\tsheet-collate=collated\tkeep", "c.tsv:3: a type is restriction"},
      {"restriction\tsides\tsheet-collate=collated\tkeep", "c.tsv:3: a condition is 'feature=A,B'"},
      {"restriction\tnope=1\tsheet-collate=collated\tkeep", "c.tsv:3: unknown feature 'nope'"},
      {"restriction\tsides=sideways\tsheet-collate=collated\tkeep", "c.tsv:3: unknown value 'sideways' of sides"},
      {"restriction\tsides=one-sided,\tsheet-collate=collated\tkeep", "c.tsv:3: an empty value"},
      {"restriction\tsides=\tsheet-collate=collated\tkeep", "c.tsv:3: no values"},
      {"restriction\tcopies=1\tsheet-collate=collated\tkeep", "c.tsv:3: copies has no option values"},
      {"restriction\tsides=one-sided\tsheet-collate=collated\tmaybe", "c.tsv:3: capabilities are keep or remove"},
  };
  for (Case const& c : cases) {
    std::istringstream in(header + c.row + "\n");
    try {
      tlm::host::ReadHostConstraints(in, "c.tsv");
      ADD_FAILURE() << c.row;
    } catch (std::runtime_error const& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
  std::istringstream headless("restriction\tsides=one-sided\tsheet-collate=collated\tkeep\n");
  EXPECT_THROW(tlm::host::ReadHostConstraints(headless, "c.tsv"), std::runtime_error);
}

// With the debug column a row names 71 (the first-generation engine) or "-", or leaves it out;
// anything else, and a debug cell without the column, is refused.
TEST(HostConstraintsTable, TheDebugColumn) {
  std::string const header = "type\ttrigger\ttarget\tcapabilities\tdebug\n";
  std::istringstream good(header + "restriction\tsides=one-sided\tsheet-collate=collated\tkeep\t71\n"
                                   "restriction\tsides=one-sided\tsheet-collate=collated\tkeep\t-\n"
                                   "restriction\tsides=one-sided\tsheet-collate=collated\tkeep\n");
  std::vector<tlm::host::HostConstraintRow> rows = tlm::host::ReadHostConstraints(good, "c.tsv");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].firstGeneration);
  EXPECT_FALSE(rows[1].firstGeneration);
  EXPECT_FALSE(rows[2].firstGeneration);
  struct Case {
    std::string text;
    std::string message;
  } const cases[] = {
      {header + "restriction\tsides=one-sided\tsheet-collate=collated\tkeep\t72\n", "c.tsv:2: debug is - or 71"},
      {header + "restriction\tsides=one-sided\tsheet-collate=collated\tkeep\t71\tx\n", "c.tsv:2: a row has four or five"},
      {"type\ttrigger\ttarget\tcapabilities\nrestriction\tsides=one-sided\tsheet-collate=collated\tkeep\t71\n",
       "c.tsv:2: a row has four columns"},
      {"type\ttrigger\ttarget\tcapabilities\tengine\n", "c.tsv:1: the header must be"},
  };
  for (Case const& c : cases) {
    std::istringstream in(c.text);
    try {
      tlm::host::ReadHostConstraints(in, "c.tsv");
      ADD_FAILURE() << c.text;
    } catch (std::runtime_error const& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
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
