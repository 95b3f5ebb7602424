// The DEVMODE's paper set into a real data model with page sizes and the effective and the
// application's media collections: the model's own custom size or the best match when no page
// size scores, the dimensions left unspecified for mixed sizes, and the effective collection
// following the application's when the page is forced onto the paper.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "../../../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "MsFeatureManager.h"
#include "PageSizeDictionary.h"
#include "XDevmode.h"

namespace {

using namespace media_tests;

constexpr std::uint64_t kPcl = 0x40;
constexpr LONG kA5 = 6437, kForceToPage = 7261, kAutoFit = 7260;

// A DEVMODE that names its paper by form only, with no paper field marked: its page sizes are
// looked for by the form name and none of them scores.
std::vector<BYTE> FormOnlyDevmode(char16_t const* form, short width, short length) {
  std::vector<BYTE> bytes(sizeof(DEVMODEW) + 64, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = 64;
  dm->dmFields = DM_ORIENTATION | DM_COPIES;
  dm->dmOrientation = DMORIENT_PORTRAIT;
  dm->dmCopies = 1;
  dm->dmPaperSize = 0;
  dm->dmPaperWidth = width;
  dm->dmPaperLength = length;
  std::memcpy(dm->dmFormName, form, std::char_traits<char16_t>::length(form) * sizeof(char16_t));
  return bytes;
}

// A media model with A5 besides Letter and A4, and a manager over the DEVMODE's bytes.
struct PaperFixture {
  explicit PaperFixture(std::vector<BYTE> dm)
      : model(Device{.sizes = {kLetter, kA4, kA5, kMixed},
                     .extra = [](ICapabilitiesIntegrator& caps) {
                       for (LONG col : {kEffectiveCol, kApplicationCol}) {
                         caps.AddSupportedFeatures(Path({col, kMediaCol, kMediaSize}), {F(kX), F(kY)}, true);
                         caps.SetDimensionRange(Path({col, kMediaCol, kMediaSize, kX}), In(0.5), In(100));
                         caps.SetDimensionRange(Path({col, kMediaCol, kMediaSize, kY}), In(0.5), In(100));
                       }
                     }}),
        bytes(std::move(dm)) {
    xdevmode.AttachDevmode(Dm());
    manager = std::make_unique<MsFeatureManager>(
        nullptr, std::make_unique<MsDevmodeUsingReverseEngineering>(nullptr, Dm(), MsDevmodeBase::DriverWords{kPcl, 0, 0}, 5),
        &xdevmode, nullptr);
    model.Populate();
    // The spooler's form of A4, as the forms of a printer name its page sizes.
    PageSizeDictionary& dictionary = model.Application().GetPageSizeDictionary();
    dictionary.SetMsFormName(dictionary.GetPageSizeEntryRef(V(kA4)), CXString(u"A4"));
  }
  DEVMODEW* Dm() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
  OptionFeatureRef Option(LONG col) { return model.Model().GetOptionFeature(Path({col, kMediaCol, kSizeOption})); }
  DimensionFeatureRef Side(LONG col, LONG side) {
    return model.Model().GetDimensionFeature(Path({col, kMediaCol, kMediaSize, side}));
  }
  LONG OptionValue(LONG col) {
    ValueId value;
    return Option(col).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED) ? value.GetValueEnum() : kUnspecified;
  }
  double SideMm(LONG col, LONG side) {
    Dimension value;
    Side(col, side).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return value.GetDoubleValue(Dimension::MMs, 1, 0.499999);
  }
  bool SizeSpecified(LONG col) { return model.Model().GetFeature(Path({col, kMediaCol, kMediaSize}))->IsSpecified(); }
  void Run() { manager->SetCurrentMsPublicAndPrivateDmSettingsInDataModel(model.Model()); }

  MediaModel model;
  std::vector<BYTE> bytes;
  XDevmode xdevmode;
  std::unique_ptr<MsFeatureManager> manager;
};

Dimension Mm(double mm) { return Dimension(Number(mm), Dimension::MMs); }

struct Outcome {
  LONG option;  ///< 478's size option; 0: a size of the DEVMODE's dimensions other than A4
  double width, length;  ///< 478's dimensions, millimetres
  bool specified;        ///< 478's dimension group
};

// When the DEVMODE's form names a page size that scores nothing, the model's own custom size
// decides: its current option when it has the DEVMODE's dimensions, else the best match of them.
TEST(MsFeatureManagerPaperTest, AnUnscoredPaperIsTheModelsOwnSizeOrTheBestMatch) {
  struct Case {
    char const* what;
    std::function<void(PaperFixture&)> setup;
    Outcome expected;
  } const cases[] = {
      {"the custom size has the dimensions, to the millimetre: the current option",
       [](PaperFixture& f) {
         f.Option(kApplicationCol).SetValue(V(kA5), true, false);
         f.Side(kApplicationCol, kX).SetValue(Mm(100.4));
         f.Side(kApplicationCol, kY).SetValue(Mm(150));
       },
       {kA5, 148, 210, true}},
      {"the custom size differs: the best match of the dimensions", [](PaperFixture&) {}, {0, 100, 150, true}},
      {"the custom size differs by a millimetre",
       [](PaperFixture& f) {
         f.Option(kApplicationCol).SetValue(V(kA5), true, false);
         f.Side(kApplicationCol, kX).SetValue(Mm(101));
         f.Side(kApplicationCol, kY).SetValue(Mm(150));
       },
       {0, 100, 150, true}},
      {"mixed sizes keep their option, with no one size",
       [](PaperFixture& f) { f.Option(kApplicationCol).SetValue(V(kMixed), true, false); },
       {kMixed, 100, 150, false}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    PaperFixture f(FormOnlyDevmode(u"A4", 1000, 1500));
    auto quiet = f.model.Quiet();  // the manager's own writes, without the media handler's answers
    c.setup(f);
    f.Run();
    LONG const option = f.OptionValue(kApplicationCol);
    if (c.expected.option == 0) {
      EXPECT_NE(option, kA4);
      PageSize const page = f.model.Media().GetPageSize(V(option));
      EXPECT_NEAR(page.GetWidth().GetDoubleValue(Dimension::MMs, 1, 0.499999), 100, 0.05);
      EXPECT_NEAR(page.GetLength().GetDoubleValue(Dimension::MMs, 1, 0.499999), 150, 0.05);
    } else {
      EXPECT_EQ(option, c.expected.option);
    }
    EXPECT_NEAR(f.SideMm(kApplicationCol, kX), c.expected.width, 0.05);
    EXPECT_NEAR(f.SideMm(kApplicationCol, kY), c.expected.length, 0.05);
    EXPECT_EQ(f.SizeSpecified(kApplicationCol), c.expected.specified);
  }
}

// A page forced onto the paper with the effective size open: the effective collection takes the
// application's option, dimensions and their specified state; otherwise it keeps its own.
TEST(MsFeatureManagerPaperTest, AForcedPageGivesAnOpenEffectiveSizeTheApplicationsPaper) {
  struct Case {
    char const* what;
    LONG fit, effective, application;  // effective 5001: open
    bool follows;
  } const cases[] = {
      {"forced, open", kForceToPage, kUnspecified, kA5, true},
      {"forced, open, mixed sizes", kForceToPage, kUnspecified, kMixed, true},
      {"scaled automatically", kAutoFit, kUnspecified, kA5, false},
      {"forced onto a size of its own", kForceToPage, kLetter, kA5, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    PaperFixture f(FormOnlyDevmode(u"A4", 1000, 1500));
    auto quiet = f.model.Quiet();
    f.model.Model().GetOptionFeature(Path({kFitToPage})).SetValue(V(c.fit), true, false);
    if (c.effective == kUnspecified)
      f.Option(kEffectiveCol).SetIsSpecified(false);
    else
      f.Option(kEffectiveCol).SetValue(V(c.effective), true, false);
    f.Option(kApplicationCol).SetValue(V(c.application), true, false);
    f.Run();
    if (c.follows) {
      EXPECT_EQ(f.OptionValue(kEffectiveCol), f.OptionValue(kApplicationCol));
      EXPECT_NEAR(f.SideMm(kEffectiveCol, kX), 100, 0.05);
      EXPECT_NEAR(f.SideMm(kEffectiveCol, kY), 150, 0.05);
      EXPECT_EQ(f.SizeSpecified(kEffectiveCol), f.SizeSpecified(kApplicationCol));
      EXPECT_EQ(f.SizeSpecified(kEffectiveCol), c.application != kMixed);
    } else {
      EXPECT_EQ(f.OptionValue(kEffectiveCol), c.effective);
      EXPECT_NEAR(f.SideMm(kEffectiveCol, kX), 215.9, 0.05);  // the model's Letter, untouched
    }
  }
}

}  // namespace
