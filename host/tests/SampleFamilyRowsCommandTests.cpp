// tlmhost model set on the Sorvik and the Pendra sample printers: the family's own rows act on
// what the sample product data offers, refusing a change (named with the row that took it away)
// or repairing the settings around it, and the other family's rows do not.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "SamplePrinterTest.h"
#include "TlmhostRun.h"

namespace {

using tlm::testing::Lines;
using tlm::testing::TlmhostRun;

constexpr char kSorvik[] = "Talmo Model 31";  // QKAV, PCL XL driver
constexpr char kPendra[] = "Talmo Model 24";  // QKBN, PostScript driver
constexpr char kPrefix[] = "tlmhost model set: ";
constexpr char kUndone[] = "tlmhost model set: the change was undone; the settings are as they were\n";

class SampleFamilyRowsCommand : public tlm::testing::SamplePrinterTest {
 protected:
  void SetUp() override {
    SamplePrinterTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(Tlmhost({"printer", "add", kPendra, "--model", kPendra}).exitCode, 0);
  }
};

/// The error output with the engine's constraint numbers left out: they count every constraint
/// of the model, the row's own name ("set#label") is what says which one it was.
std::string WithoutConstraintNumbers(std::string const& text) {
  return std::regex_replace(text, std::regex("Constraint #[0-9]+ "), "Constraint ");
}

}  // namespace

TEST_F(SampleFamilyRowsCommand, EachSamplePrinterGetsItsFamilysRowsOverItsProductData) {
  struct Case {
    char const* printer;
    std::vector<std::string> assignments;
    int exitCode;
    std::vector<std::string> out;  // the settings the change left different
    std::string err;               // without the constraint numbers
  } const cases[] = {
      // One copy is always collated (the first row of each family): asking for one uncollated
      // copy is refused with the row's name; asking for uncollated alone moves the copies to two.
      {kSorvik, {"tlmd-ms-copies=1", "tlmd-ms-collation=uncollated"}, 3, {},
       std::string(kPrefix) + "tlmd-ms-copies=1 did not stand: Constraint (sorvik#1) set it to 2\n" + kUndone},
      {kSorvik, {"tlmd-ms-collation=uncollated"}, 0,
       {"tlmd-ms-collation\tAVTE_OPTION\tspecified\tuncollated\t", "tlmd-ms-copies\tAVTE_INTEGER\tspecified\t2\t"}, ""},
      {kPendra, {"tlmd-ms-copies=1", "tlmd-ms-collation=uncollated"}, 3, {},
       std::string(kPrefix) + "tlmd-ms-copies=1 did not stand: Constraint (pendra#1) set it to 2\n" + kUndone},
      {kPendra, {"tlmd-ms-collation=uncollated"}, 0,
       {"tlmd-ms-collation\tAVTE_OPTION\tspecified\tuncollated\t", "tlmd-ms-copies\tAVTE_INTEGER\tspecified\t2\t"}, ""},
      // A Sorvik cover needs collated sets; a Pendra cover does not.
      {kSorvik, {"tlmd-ms-copies=3", "tlmd-ms-collation=uncollated", "tlmd-cover-options=cover-front-only"}, 3, {},
       std::string(kPrefix) + "tlmd-ms-collation=uncollated did not stand: Constraint (sorvik#4) set it to collated\n" +
           kUndone},
      {kPendra,
       {"tlmd-ms-copies=3", "tlmd-ms-collation=uncollated", "tlmd-cover-options=cover-front-only"},
       0,
       {"cover-front\tAVTE_LISTOFATTRIBUTES\tspecified\t\t", "cover-front/cover-type\tAVTE_OPTION\tspecified\tprint-none\t",
        "tlmd-cover-options\tAVTE_OPTION\tspecified\tcover-front-only\t",
        "tlmd-ms-collation\tAVTE_OPTION\tspecified\tuncollated\t", "tlmd-ms-copies\tAVTE_INTEGER\tspecified\t3\t"},
       ""},
      // The Pendra driver (its PDL fixed) never prints a back cover alone or covers that differ:
      // those cover options leave its capabilities; a Sorvik printer keeps them.
      {kPendra, {"tlmd-cover-options=cover-back-only"}, 1, {},
       std::string(kPrefix) +
           "tlmd-cover-options does not offer 'cover-back-only': the printer offers cover-none, cover-front-only, "
           "cover-both-same\n"},
      {kSorvik, {"tlmd-cover-options=cover-back-only"}, 0,
       {"cover-back\tAVTE_LISTOFATTRIBUTES\tspecified\t\t", "cover-back/cover-type\tAVTE_OPTION\tspecified\tprint-none\t",
        "tlmd-cover-options\tAVTE_OPTION\tspecified\tcover-back-only\t"},
       ""},
      // The Sorvik PCL XL driver leaves print quality without a value, its control disabled and
      // hidden: the feature its table lists is not offered; the Pendra PostScript driver offers it.
      {kSorvik, {"print-quality-level=enhanced"}, 1, {},
       std::string(kPrefix) + "the printer does not offer print-quality-level with its settings\n"},
      {kPendra, {"print-quality-level=enhanced"}, 0,
       {"print-quality-level\tAVTE_OPTION\tspecified\tenhanced\tEnhanced"}, ""},
      // The Pendra PostScript driver prints neither the lowest nor the highest resolution its
      // table lists: they leave the capabilities; the others are offered.
      {kPendra, {"tlmd-printer-resolution-option=300 x 300 x 3"}, 1, {},
       std::string(kPrefix) +
           "tlmd-printer-resolution-option does not offer '300 x 300 x 3': the printer offers 600 x 600 x 3, "
           "1200 x 1200 x 3\n"},
      {kPendra, {"tlmd-printer-resolution-option=2400 x 2400 x 3"}, 1, {},
       std::string(kPrefix) +
           "tlmd-printer-resolution-option does not offer '2400 x 2400 x 3': the printer offers 600 x 600 x 3, "
           "1200 x 1200 x 3\n"},
      {kPendra, {"tlmd-printer-resolution-option=1200 x 1200 x 3"}, 0,
       {"tlmd-printer-resolution-option\tAVTE_OPTION\tspecified\t1200 x 1200 x 3\t"}, ""},
      // Outside proofs a Pendra job takes the document's name: a job without it is a proof, which
      // the printer prints.
      {kPendra, {"tlmd-doc-name-as-job-name=false"}, 0,
       {"job-save-disposition\tAVTE_LISTOFATTRIBUTES\tunspecified\t\t", "proof-print\tAVTE_LISTOFATTRIBUTES\tspecified\t\t", "proof-print/proof-print-copies\tAVTE_INTEGER\tspecified\t1\t",
        "tlmd-doc-name-as-job-name\tAVTE_BOOLEAN\tspecified\tfalse\t",
        "tlmd-job-type\tAVTE_OPTION\tspecified\tproof-print\tSample Print"},
       ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.printer) + ": " + c.assignments.back());
    std::vector<std::string> args{"model", "set", c.printer};
    args.insert(args.end(), c.assignments.begin(), c.assignments.end());
    TlmhostRun const run = Tlmhost(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(Lines(run.out), c.out);
    EXPECT_EQ(WithoutConstraintNumbers(run.err), c.err);
  }
  TlmhostRun const sorvik = Tlmhost({"model", "states", kSorvik, "print-quality-level"});
  ASSERT_EQ(sorvik.exitCode, 0) << sorvik.err;
  EXPECT_EQ(Lines(sorvik.out), (std::vector<std::string>{"print-quality-level\t-\tdisabled\tcleared\thidden\t\t"}));
}
