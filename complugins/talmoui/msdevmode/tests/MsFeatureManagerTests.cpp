// The DEVMODE value mapping: where the paper is looked for and which page size wins, the paper
// written into the DEVMODE and what it refuses, the copies range made safe, the settings list and
// its hash (the same in another process), and the colour modes kept together.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <vector>

#include "../../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "ConstraintDefinitionText.h"
#include "ConstraintEngineMkII.h"
#include "ExceptionClasses.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "MsFeatureManager.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TempRoot.h"
#include "XDevmode.h"

namespace {

constexpr std::uint64_t kPcl = 0x40, kPostScript = 0x200;

std::vector<BYTE> Devmode(WORD extra = 64) {
  std::vector<BYTE> bytes(sizeof(DEVMODEW) + extra, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = extra;
  dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLLATE | DM_DUPLEX | DM_COLOR;
  dm->dmOrientation = DMORIENT_PORTRAIT;
  dm->dmPaperSize = DMPAPER_A4;
  dm->dmDuplex = DMDUP_SIMPLEX;
  dm->dmCopies = 1;
  dm->dmScale = 100;
  dm->dmCollate = DMCOLLATE_TRUE;
  dm->dmPrintQuality = 600;
  dm->dmColor = DMCOLOR_MONOCHROME;
  dm->dmTTOption = 2;
  dm->dmICMMethod = 1;
  dm->dmICMIntent = 1;
  BYTE* part = bytes.data() + sizeof(DEVMODEW);
  part[26] = 3;  // PostScript level 3
  return bytes;
}

// A manager over the DEVMODE's bytes for a driver of `pdl` kind.
struct Fixture {
  explicit Fixture(std::uint64_t pdl, std::vector<BYTE> dm = Devmode()) : bytes(std::move(dm)), xdevmode() {
    xdevmode.AttachDevmode(Dm());
    manager = std::make_unique<MsFeatureManager>(
        nullptr,
        std::make_unique<MsDevmodeUsingReverseEngineering>(nullptr, Dm(), MsDevmodeBase::DriverWords{pdl, 0, 0}, 5),
        &xdevmode, nullptr);
  }
  DEVMODEW* Dm() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
  std::vector<BYTE> bytes;
  XDevmode xdevmode;
  std::unique_ptr<MsFeatureManager> manager;
};

TEST(MsFeatureManagerTest, ThePaperIsLookedForByTheFieldsTheDevmodeMarks) {
  using L = MsFeatureManager::PaperLookup;
  DWORD const all = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
  struct Case {
    DWORD fields;
    int size;
    L lookup;
  } const cases[] = {
      {DM_PAPERSIZE, 9, L::ById},
      {DM_PAPERSIZE, 119, L::ById},  // the size alone is the id, whatever it is
      {DM_PAPERSIZE, 0, L::ById},
      {all, 119, L::ByDimensions},  // no id of a standard paper: the dimensions
      {all, 118, L::ById},
      {all, 10000, L::ById},
      {all, 0, L::ByDimensions},
      {DM_PAPERWIDTH | DM_PAPERLENGTH, 9, L::ByDimensions},
      {DM_FORMNAME, 9, L::ByFormName},
      {DM_FORMNAME | DM_PAPERSIZE, 300, L::ByFormName},
      {0, 9, L::ByFormNameUnscored},
  };
  for (auto const& c : cases)
    EXPECT_EQ(MsFeatureManager::ChoosePaperLookup(c.fields, c.size), c.lookup) << std::hex << c.fields << " " << c.size;
}

TEST(MsFeatureManagerTest, TheBestScoringCandidateWinsAndTheFirstOfEquals) {
  using C = MsFeatureManager::Candidate;
  std::vector<C> const candidates = {{9, 210, 297, CXString(u"A4")},
                                     {9, 210, 297, CXString(u"A4 Copy")},
                                     {0, 210, 297, CXString(u"Custom")},
                                     {11, 148, 210, CXString(u"A5")}};
  struct Case {
    int size, width, length;
    char16_t const* form;
    bool formCounts;
    std::optional<std::size_t> best;
  } const cases[] = {
      {9, 2100, 2970, u"", false, 0},         // two of equal score: the first
      {9, 2100, 2970, u"A4 Copy", true, 1},   // the form name decides
      {0, 2100, 2970, u"", false, 2},         // id and dimensions
      {11, 1480, 2100, u"", false, 3},
      {99, 1000, 1000, u"", false, std::nullopt},  // nothing scores
      {99, 2104, 1000, u"", false, 0},        // the width alone, to the millimetre
  };
  for (auto const& c : cases)
    EXPECT_EQ(MsFeatureManager::BestCandidate(candidates, c.size, c.width, c.length, CXString(c.form), c.formCounts),
              c.best)
        << c.size << " " << c.width;
}

TEST(MsFeatureManagerTest, ThePaperIsWrittenAsItsTypeAsksAndNonsenseIsRefused) {
  Fixture f(kPcl);
  f.manager->SetMsPaperSizeFeaturesCurrentValues(25007, 9, 1000, 2000, CXString(u"Own"), false);
  EXPECT_EQ(f.Dm()->dmPaperSize, 256);
  EXPECT_EQ(f.Dm()->dmPaperWidth, 1000);
  EXPECT_EQ(f.Dm()->dmPaperLength, 2000);
  EXPECT_EQ(f.Dm()->dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH), DM_PAPERWIDTH | DM_PAPERLENGTH);
  EXPECT_EQ(std::u16string(f.Dm()->dmFormName), u"Own");

  f.manager->SetMsPaperSize(25001, 11, 1480, 2100, CXString(u"A5"));
  EXPECT_EQ(f.Dm()->dmPaperSize, 11);
  EXPECT_TRUE(f.Dm()->dmFields & DM_PAPERSIZE);
  EXPECT_FALSE(f.Dm()->dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH | DM_FORMNAME));
  EXPECT_EQ(std::u16string(f.Dm()->dmFormName), u"A5");

  struct Bad {
    int size, width, length;
    char16_t const* form;
  } const refused[] = {{0, 2100, 0, u""}, {0, 0, 2970, u""}, {9, 0, 2970, u""}, {9, 2100, 0, u""}};
  for (auto const& c : refused)
    EXPECT_THROW(f.manager->SetMsPaperSizeFeaturesCurrentValues(25001, c.size, c.width, c.length, CXString(c.form), false),
                 ExceptionInvalidPaperSizeData)
        << c.size << " " << c.width << " " << c.length;
  EXPECT_THROW(f.manager->SetMsPaperSizeFeaturesCurrentValues(25001, 9, 2100, 2970,
                                                              CXString(u"12345678901234567890123456789012"), false),
               ExceptionInvalidFormName);
  EXPECT_NO_THROW(f.manager->SetMsPaperSizeFeaturesCurrentValues(25001, 9, 0, 0, CXString(u""), false));
}

TEST(MsFeatureManagerTest, TheCopiesRangeIsMadeSafe) {
  using R = std::optional<std::pair<int, int>>;
  struct Case {
    R read;
    std::pair<int, int> range;
  } const cases[] = {
      {std::pair{0, 20000}, {1, 9999}}, {std::pair{5, 100}, {5, 100}}, {std::pair{-3, 0}, {1, 9999}},
      {std::pair{1, 9999}, {1, 9999}},  {std::nullopt, {1, 9999}},      {std::pair{2, 10000}, {2, 9999}},
  };
  for (auto const& c : cases) EXPECT_EQ(MsFeatureManager::CopiesRange(c.read), c.range);
}

// The list keys merged DEVMODEs kept for later requests: what an application sets per job
// (orientation, copies, the TrueType option, and scale where the driver maps it) is in it, so that
// a kept merge answers only a request that asked for the same; collation only with copies.
TEST(MsFeatureManagerTest, TheSettingsListHoldsWhatTheApplicationSetsPerJob) {
  for (std::uint64_t pdl : {kPcl, kPostScript}) {
    for (short copies : {short{1}, short{2}}) {
      std::vector<BYTE> dm = Devmode();
      reinterpret_cast<DEVMODEW*>(dm.data())->dmCopies = copies;
      Fixture f(pdl, dm);
      std::vector<MsDevmodeValueMapper::Setting> const settings = f.manager->CollectMsDmSettings(nullptr);
      std::set<int> features;
      for (auto const& [feature, value] : settings) features.insert(feature);
      for (int perJob : {3, 5, 11}) EXPECT_EQ(features.count(perJob), 1u) << pdl << " feature " << perJob;
      EXPECT_EQ(features.count(6) == 1, copies != 1) << pdl;
      auto const copiesPair = std::find(settings.begin(), settings.end(), MsDevmodeValueMapper::Setting{5, copies});
      EXPECT_NE(copiesPair, settings.end()) << pdl;
    }
  }
}

TEST(MsFeatureManagerTest, TheSettingsHashIsTheSameInAnotherProcessAndFollowsTheSettings) {
  Fixture f(kPostScript);
  std::uint32_t const here = f.manager->GetMsDmSettingsHash(nullptr);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A fresh manager of another process over a copy of the same bytes.
    Fixture other(kPostScript);
    std::uint32_t const there = other.manager->GetMsDmSettingsHash(nullptr);
    ssize_t const written = write(pipeEnds[1], &there, sizeof there);
    _exit(written == sizeof there ? 0 : 1);
  }
  close(pipeEnds[1]);
  std::uint32_t there = 0;
  ASSERT_EQ(read(pipeEnds[0], &there, sizeof there), static_cast<ssize_t>(sizeof there));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(there, here);
  f.manager->SetMsFeatureEnumValue(27, 5191);  // mirroring on
  EXPECT_NE(f.manager->GetMsDmSettingsHash(nullptr), here);
  std::uint32_t const mirrored = f.manager->GetMsDmSettingsHash(nullptr);
  f.manager->SetMsFeatureEnumValue(3, 5011);  // landscape: another request
  EXPECT_NE(f.manager->GetMsDmSettingsHash(nullptr), mirrored);
  f.manager->SetMsFeatureEnumValue(3, 5010);
  EXPECT_EQ(f.manager->GetMsDmSettingsHash(nullptr), mirrored);
}

TEST(MsFeatureManagerTest, TheColourModesMoveTogether) {
  Fixture f(kPcl);
  f.manager->SetMsFeatureEnumValue(9, 5970);
  EXPECT_EQ(f.manager->GetMsFeatureEnumValue(34), 5970);
  EXPECT_EQ(f.Dm()->dmColor, DMCOLOR_COLOR);
  f.manager->SetMsFeatureEnumValue(34, 5971);
  EXPECT_EQ(f.manager->GetMsFeatureEnumValue(9), 5971);
  EXPECT_EQ(f.Dm()->dmColor, DMCOLOR_MONOCHROME);
  Fixture ps(kPostScript);  // no colour printing mode on PostScript
  ps.manager->SetMsFeatureEnumValue(9, 5970);
  EXPECT_EQ(ps.Dm()->dmColor, DMCOLOR_COLOR);
}

TEST(MsFeatureManagerTest, AnUnknownBinBecomesTheFormSource) {
  tlm::testing::TempRoot root;
  Fixture f(kPcl);
  f.Dm()->dmDefaultSource = 15;
  EXPECT_TRUE(f.manager->ValidateDefaultSource());
  f.Dm()->dmDefaultSource = 4711;
  EXPECT_FALSE(f.manager->ValidateDefaultSource());
  EXPECT_EQ(f.Dm()->dmDefaultSource, 15);
}

// The copies range a device gives feature 43 reaches the copies feature of the model the manager
// serves, made safe, through the model's change notifications; scale, where the driver has it,
// takes its fixed range.
TEST(MsFeatureManagerTest, TheModelsCopiesRangeBecomesTheCopiesAndScaleRanges) {
  struct Case {
    std::pair<int, int> device;
    std::pair<int, int> copies;
  } const cases[] = {
      {{0, 20000}, {1, 9999}},
      {{2, 50}, {2, 50}},
      {{-3, 0}, {1, 9999}},
  };
  auto path = [](LONG feature) { return FeatureIdWithContext(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature))); };
  for (std::uint64_t pdl : {kPcl, kPostScript}) {
    for (auto const& c : cases) {
      SCOPED_TRACE(testing::Message() << pdl << " " << c.device.first << ".." << c.device.second);
      tlm::testing::TempRoot root;
      Fixture f(pdl);
      ManagerFixture model;
      std::vector<std::string> trace;
      TracingDataSource device("device", trace);
      device.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddSupportedFeatures(FeatureIdWithContext(), {FeatureId(static_cast<DataModelIds::tagFeatureEnum>(43))}, true);
        caps.SetIntegerRange(path(43), c.device.first, c.device.second);
      };
      device.update = [](FeatureServices&) {};
      // The device integrates first, as the workflow lists it.
      std::vector<DataSource*> sources{&device, f.manager.get()};
      model.manager->PopulateFromSourceData(sources, false);
      ICapabilitiesIntegrator& caps = model.manager->GetCapabilitiesIntegrator();
      int low = 0, high = 0;
      ASSERT_TRUE(caps.GetIntegerRange(path(5), low, high));
      EXPECT_EQ(std::make_pair(low, high), c.copies);
      if (pdl == kPostScript) {
        ASSERT_TRUE(caps.GetIntegerRange(path(4), low, high));
        EXPECT_EQ(std::make_pair(low, high), std::make_pair(10, 400));
      }
    }
  }
}

// Booklet printing constrains the negative image on a model that has it (the PostScript driver's
// feature), and on no other.
TEST(MsFeatureManagerTest, BookletPrintingIsConstrainedAgainstTheNegativeImage) {
  for (std::uint64_t pdl : {kPostScript, kPcl}) {
    SCOPED_TRACE(pdl);
    tlm::testing::TempRoot root;
    Fixture f(pdl);
    ManagerFixture model;
    std::vector<std::string> trace;
    TracingDataSource device("device", trace);
    device.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
      integrator.GetCapabilitiesIntegrator().AddSupportedFeatures(
          FeatureIdWithContext(), {FeatureId(static_cast<DataModelIds::tagFeatureEnum>(216))}, true);
    };
    device.update = [](FeatureServices&) {};
    std::vector<DataSource*> sources{&device, f.manager.get()};
    model.manager->PopulateFromSourceData(sources, false);
    // A model without any constraint definition has no engine.
    ConstraintEngineMkII* engine = model.manager->GetConstraintEngineMkII();
    std::vector<std::string> found;
    for (auto const& definition : engine ? engine->GetDefinitions() : std::vector<SharedPtr<ConstraintMkIIDefinition>>{}) {
      ConstraintDefinitionFieldTexts const fields = ConstraintDefinitionFields(*definition.Get());
      if (fields.target.find("tlmd-ms-ps-negative-image") != std::string::npos)
        found.push_back(fields.trigger + " -> " + fields.target);
    }
    if (pdl == kPostScript)
      EXPECT_EQ(found, std::vector<std::string>{"tlmd-booklet = true [-,-,-] -> tlmd-ms-ps-negative-image = 5200 [-,-,-]"});
    else
      EXPECT_TRUE(found.empty());
  }
}

}  // namespace
