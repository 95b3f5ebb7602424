// tlmhost app settings: an application of the maker reading and changing a sample printer's
// settings through the driver's settings interface, each run a process of its own that loads and
// frees the plug-in; and the command's refusals of wrong use.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SamplePrinterTest.h"

namespace {

using tlm::testing::TlmhostRun;

// Tests of this fixture start from a sample printer whose DEVMODE is already stored. A test goes
// through Out when the run has to succeed and through App when it wants to look at a refusal.
// Since each call is a new process, a change carries from one call to the next only if it was
// stored on the printer.
class AppSettingsCommand : public tlm::testing::SamplePrinterTest {
 protected:
  // The base class has to set up the sample printer first, because the devmode command here needs
  // it to exist.
  void SetUp() override {
    SamplePrinterTest::SetUp();
    // A skip or a fatal failure inside the base SetUp returns from that function only. Without
    // this check the devmode command would run on a printer that may not be there and bury the
    // real cause under a second failure.
    if (IsSkipped() || HasFatalFailure()) return;
    // The driver keeps the printer's DEVMODE, with its private part, as the sessions read it.
    ASSERT_EQ(Tlmhost({"devmode", "settings", kPrinter, "tlmd-ms-orientation=ms-landscape", "--default"}).exitCode, 0);
  }
  /// "app settings ARGS..." on the sample printer.
  TlmhostRun App(std::string const& action, std::vector<std::string> args) {
    // The fixed words go in front, so "get" with {"copies:int", "--read-only"} becomes app
    // settings get PRINTER copies:int --read-only. The vector is a copy by value, so the caller's
    // list keeps its contents.
    args.insert(args.begin(), {"app", "settings", action, kPrinter});
    return Tlmhost(args);
  }
  /// The output of a run that must succeed.
  std::string Out(std::string const& action, std::vector<std::string> args) {
    TlmhostRun const run = App(action, std::move(args));
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. After a
    // failed run the output is still returned, and the caller's comparison then fails too.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // A run that exits with 0 but prints a warning counts as a failure as well.
    EXPECT_EQ(run.err, "");
    return run.out;
  }
};

// A printer just added, whose only DEVMODE is the one its installation stored: the printing
// preferences and the printing defaults open and read it, and a change is stored.
TEST(AppSettingsOnAFreshPrinter, PreferencesAndDefaultsSessionsReadTheInstalledDevmode) {
  // This is a plain TEST, since the fixture's SetUp would store a DEVMODE and so remove the very
  // state under test. It therefore has to check for the driver package itself.
  if (!std::filesystem::exists(std::filesystem::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
    GTEST_SKIP() << "the driver package is not built";
  tlm::testing::TempRoot root;
  // The lambda holds root by reference, so all runs work in the one temporary root and the later
  // ones see what install and printer add left there.
  auto tlmhost = [&root](std::vector<std::string> args) { return tlm::testing::RunTlmhost(root.Path(), std::move(args)); };
  ASSERT_EQ(tlmhost({"install"}).exitCode, 0);
  ASSERT_EQ(tlmhost({"printer", "add", tlm::testing::kSamplePrinter, "--model", tlm::testing::kSamplePrinter}).exitCode, 0);
  for (char const* session : {"preferences", "defaults"}) {
    SCOPED_TRACE(session);
    // The ":int" asks for the value as a number and is dropped from the output, where each row is
    // the name, the value and a third field, separated by tabs.
    TlmhostRun run = tlmhost({"app", "settings", "get", tlm::testing::kSamplePrinter, "copies:int", "sides", "--session", session});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "copies\t1\tspecified\nsides\tone-sided\tspecified\n");
  }
  // No --session is given here or in the get that follows, so both use the same default session
  // and the stored 3 must come back.
  TlmhostRun set = tlmhost({"app", "settings", "set", tlm::testing::kSamplePrinter, "copies:int=3", "--apply"});
  EXPECT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(tlmhost({"app", "settings", "get", tlm::testing::kSamplePrinter, "copies:int"}).out, "copies\t3\tspecified\n");
}

TEST_F(AppSettingsCommand, ReadsChangesAndStoresTheSessionsSettings) {
  // A name asked for twice gives two rows, in the order asked, with no merging of duplicates.
  EXPECT_EQ(Out("get", {"copies:int", "sides", "copies:int"}),
            "copies\t1\tspecified\nsides\tone-sided\tspecified\ncopies\t1\tspecified\n");
  // A passcode the application reads is never shown.
  EXPECT_EQ(Out("set", {"tlmd-job-accounting-user-id-passcode=8642", "--apply"}), "");
  // Only the start of the row is compared, which leaves the third field open. The search for 8642
  // then covers the whole output, so the passcode may not turn up there either.
  std::string const passcode = Out("get", {"tlmd-job-accounting-user-id-passcode"});
  EXPECT_EQ(passcode.rfind("tlmd-job-accounting-user-id-passcode\t(hidden)\t", 0), 0u) << passcode;
  EXPECT_EQ(passcode.find("8642"), std::string::npos) << passcode;
  // Changes without --apply end with the session.
  EXPECT_EQ(Out("set", {"copies:int=4", "sides=two-sided-long-edge"}), "");
  EXPECT_EQ(Out("get", {"copies:int", "sides"}), "copies\t1\tspecified\nsides\tone-sided\tspecified\n");
  EXPECT_EQ(Out("set", {"copies:int=4", "sides=two-sided-long-edge", "--apply"}), "");
  EXPECT_EQ(Out("get", {"copies:int", "sides"}), "copies\t4\tspecified\nsides\ttwo-sided-long-edge\tspecified\n");
  // The user's printing preferences are not the printer's defaults, which only defaults change.
  EXPECT_EQ(Out("get", {"copies:int", "--session", "defaults"}), "copies\t1\tspecified\n");
  // Here --session stands before the name and in the call above after it, so both orders have to
  // be accepted.
  EXPECT_EQ(Out("set", {"--session", "defaults", "copies:int=2", "--apply"}), "");
  EXPECT_EQ(Out("get", {"--session", "defaults", "copies:int"}), "copies\t2\tspecified\n");
  // The user's preferences restored are the printer's defaults the administrator stored.
  EXPECT_EQ(Out("defaults", {}), "");
  // The user's copies go from 4 to the 2 stored through the defaults session. That session did not
  // touch sides, so two-sided-long-edge falls back to one-sided. The defaults action stores its
  // result without --apply.
  EXPECT_EQ(Out("get", {"copies:int", "sides"}), "copies\t2\tspecified\nsides\tone-sided\tspecified\n");
}

TEST_F(AppSettingsCommand, TheHelpersFollowTheFinishingsAndColourTheProductOffers) {
  // Asked before the document is edited, the helper has no finishings to work on and is refused.
  // The same name answers further down, once the list is there.
  TlmhostRun run = App("get", {"stapling.helper"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tlmhost app settings: cannot read stapling.helper: 0x80580009 (the printer does not support "
                     "the feature)\n");
  // The product's capabilities document given a finishing list and colour effects.
  std::filesystem::path const document = ProductFile("Model31.vcdl");
  ASSERT_FALSE(document.empty());
  std::string text = tlm::testing::ReadWholeFile(document);
  std::string const features = "<value syntax=\"keyword\">copies</value>";
  std::string const values = "    <sides syntax=\"1setOf\" type=\"values\">";
  // These checks come before the edits because replace throws when given npos. A changed document
  // thus fails with a clear assertion and not with an exception.
  ASSERT_NE(text.find(features), std::string::npos);
  ASSERT_NE(text.find(values), std::string::npos);
  text.replace(text.find(features), features.size(),
               features + "<value syntax=\"keyword\">finishings</value><value syntax=\"keyword\">color-effects-type</value>"
                          "<value syntax=\"keyword\">color-supported</value>");
  // A printer with colour effects is a colour device: without colour support the device's own
  // rows keep a PCL job monochrome.
  std::string const defaults = "  </default-settings-attributes>";
  ASSERT_NE(text.find(defaults), std::string::npos);
  // A replaced length of 0 makes this a pure insertion in front of the closing tag.
  text.replace(text.find(defaults), 0, "    <color-supported syntax=\"boolean\">true</color-supported>\n");
  // The position is searched for again, since the insertions above may have moved it.
  text.replace(text.find(values), 0,
               "    <finishings syntax=\"1setOf\" type=\"values\"><value syntax=\"enum\">3</value>"
               "<value syntax=\"enum\">28</value><value syntax=\"enum\">93</value></finishings>\n"
               "    <color-effects-type syntax=\"1setOf\" type=\"values\"><value syntax=\"keyword\">color</value>"
               "<value syntax=\"keyword\">monochrome-grayscale</value></color-effects-type>\n");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the next process reads the document.
  std::ofstream(document, std::ios::binary | std::ios::trunc) << text;

  EXPECT_EQ(Out("get", {"stapling.helper", "output-color.helper"}),
            "stapling.helper\tno-staple\tspecified\noutput-color.helper\tautomatic-color-output\tspecified\n");
  // The order matters: 93 is put in entry 0 first, and the helper must then add its staple value
  // beside it, not over it. The get below shows 93 still in entry 0 and 28 in entry 1.
  EXPECT_EQ(Out("set", {"finishings/0=93", "stapling.helper=two-staple-left", "output-color.helper=force-mono-output",
                        "--apply"}),
            "");
  EXPECT_EQ(Out("get", {"stapling.helper", "finishings/0", "finishings/1", "output-color.helper", "color-effects-type"}),
            "stapling.helper\ttwo-staple-left\tspecified\nfinishings/0\t93\tspecified\nfinishings/1\t28\tspecified\n"
            "output-color.helper\tforce-mono-output\tspecified\ncolor-effects-type\tmonochrome-grayscale\tspecified\n");
  // Refused values change nothing, even beside accepted ones.
  run = App("set", {"copies:int=3", "output-color.helper=custom-color-output", "--apply"});
  // The accepted copies:int=3 comes before the refused helper and --apply is given, yet the last
  // get of this test still has to read 1 copy.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "tlmhost app settings: cannot set output-color.helper: 0x8058000d (a custom colour output "
                     "cannot be chosen here)\n");
  run = App("set", {"stapling.helper=one-staple-left-corner", "--apply"});
  EXPECT_EQ(run.err, "tlmhost app settings: cannot set stapling.helper: 0x8058000b (the printer does not support "
                     "that value)\n");
  EXPECT_EQ(Out("get", {"copies:int", "stapling.helper"}), "copies\t1\tspecified\nstapling.helper\ttwo-staple-left\tspecified\n");
}

TEST_F(AppSettingsCommand, ARefusedCallNamesTheDriversAnswer) {
  // The args follow the printer name on the command line. Each row must hold at least one, because
  // the trace below reads args[0].
  struct Case {
    std::vector<std::string> args;
    std::string action;
    char const* error;  // after "tlmhost app settings: "
  } const cases[] = {
      {{"copies:int=1000"}, "set", "cannot set copies: 0x8058000c (the number is outside the feature's range)"},
      {{"sides=three-sided"}, "set", "cannot set sides: 0x8058000a (the feature has no value of that keyword)"},
      {{"no-such-feature"}, "get", "cannot read no-such-feature: 0x80580008 (no feature has that name)"},
      {{"copies"}, "get", "cannot read copies: 0x8058000e (the feature is neither an option nor a text)"},
      {{"media-type"}, "get", "cannot read media-type: 0x80580009 (the printer does not support the feature)"},
      {{"sides=one-sided", "--read-only", "--apply"}, "set", "cannot set sides: 0x80580006 (the session is read-only)"},
      {{"--read-only"}, "defaults", "cannot restore the defaults: 0x80580006 (the session is read-only)"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.action + " " + c.args[0]);
    TlmhostRun const run = App(c.action, c.args);
    // The driver's refusals end with 1, while wrong use of the command, tested further down, ends
    // with 2.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("tlmhost app settings: ") + c.error + "\n");
  }
  // This calls Tlmhost directly because App would put the sample printer's name in.
  TlmhostRun const run = Tlmhost({"app", "settings", "get", "No Such Printer", "copies:int"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("cannot open a session on printer 'No Such Printer'"), std::string::npos) << run.err;
  // A read-only session still reads.
  EXPECT_EQ(Out("get", {"copies:int", "--read-only", "--session", "properties"}), "copies\t1\tspecified\n");
}

TEST_F(AppSettingsCommand, RefusesWrongUse) {
  // These are refused by the command as wrong use. The number 99999999999 does not fit a 32-bit
  // int and fails here with 2, whereas copies:int=1000 above is a valid number that the driver
  // refuses with 1. A second --session is wrong even if it repeats the same value.
  std::vector<std::vector<std::string>> const wrong = {
      {"app", "settings"},
      {"app", "settings", "get", kPrinter},
      {"app", "settings", "list", kPrinter, "copies"},
      {"app", "settings", "defaults", kPrinter, "copies"},
      {"app", "settings", "get", kPrinter, "copies", "--apply"},
      {"app", "settings", "set", kPrinter, "copies"},
      {"app", "settings", "set", kPrinter, "=4"},
      {"app", "settings", "set", kPrinter, "copies:int=four"},
      {"app", "settings", "set", kPrinter, "copies:int=99999999999"},
      {"app", "settings", "set", kPrinter, "collate:bool=yes"},
      {"app", "settings", "get", kPrinter, ":int"},
      {"app", "settings", "get", kPrinter, "copies", "--session", "job"},
      {"app", "settings", "get", kPrinter, "copies", "--session", "defaults", "--session", "defaults"},
      {"app", "settings", "get", kPrinter, "copies", "--colour"},
  };
  for (auto const& args : wrong) {
    std::string shown;
    for (auto const& arg : args) shown += " " + arg;
    SCOPED_TRACE(shown);
    TlmhostRun const run = Tlmhost(args);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.out, "");
    // Only a piece of the usage text is looked for, so what is printed before it may differ from
    // case to case.
    EXPECT_NE(run.err.find("app settings get PRINTER NAME..."), std::string::npos) << run.err;
  }
}

}  // namespace
