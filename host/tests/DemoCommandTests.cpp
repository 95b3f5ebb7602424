// tlmhost demo, the package's main job, run as its own process on a fresh temporary root.
#include <gtest/gtest.h>

#include "TempRoot.h"
#include "TlmhostRun.h"

TEST(DemoCommand, RunsTheMainJobAndLeavesNothingBehind) {
  tlm::testing::TempRoot root;  // where the run's output goes; the demo makes its own root
  tlm::testing::TlmhostRun run = tlm::testing::RunTlmhost(root.Path(), {"demo"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* line : {"read back through HKLM\\software\\TALMO\\demo, value MODEL: Talmo Demo Printer",
                           "read 20 back through c:\\WINDOWS\\temp\\DEMO.TXT: printed by the demo",
                           "IP_192.0.2.10\tStandard TCP/IP Port", "Talmo Demo\tIP_192.0.2.10\tTalmo Universal Driver",
                           "xProdUID\tREG_SZ\tQKAV", "xModelVersion\tREG_SZ\t3",
                           "$ tlmhost model settings \"Talmo Model 31\" | head -5",
                           "copies\tAVTE_INTEGER\tspecified\t1\t", "$ tlmhost model jotf \"Talmo Model 31\" | head -6",
                           "<jotf version=\"1.0\" cpss-version=\"2.07\" xml:lang=\"en-US\">\n"
                           "\t<job-template-attributes>\n",
                           "$ tlmhost model set \"Talmo Model 31\" tlmd-booklet=true | head -2\n"
                           "sides\tAVTE_OPTION\tspecified\ttwo-sided-short-edge\t2-Sided Printing\n"
                           "tlmd-booklet\tAVTE_BOOLEAN\tspecified\ttrue\t\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  auto at = run.out.find("a fresh system root at ");
  ASSERT_NE(at, std::string::npos);
  std::string demoRoot = run.out.substr(at + 23, run.out.find('\n', at) - at - 23);
  EXPECT_FALSE(std::filesystem::exists(demoRoot)) << demoRoot;
  EXPECT_EQ(tlm::testing::RunTlmhost(root.Path(), {"demo", "--bogus"}).exitCode, 2);
}
