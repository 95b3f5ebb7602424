// The media handler's automatic scale, the proposed name of a new custom size, and one media
// collection's size option and dimensions kept consistent after either changed.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ICapabilitiesIntegrator.h"
#include "IntegerFeatureRef.h"
#include "ListOfFeaturesRef.h"
#include "MediaModel.h"
#include "PageSizeDictionary.h"
#include "TextResourceLoader.h"
#include "tlmwin/unicode.h"

namespace {

using namespace media_tests;

constexpr LONG kA3 = 6435, kA5 = 6437, kB5 = 6455, kB5Envelope = 6446, kCustomEntry = 6730;

// Passes the length along with the characters, so the conversion does not search for a terminator.
// The tests then compare with plain char literals and get readable failure messages.
std::string Utf8(CXString const& s) { return tlm::platform::Utf16ToUtf8(std::u16string_view(s, s.GetLength())); }

class ScaleModel : public MediaModel {
 public:
  explicit ScaleModel(Device const& device) : MediaModel(device) {}
  // The application's size first: while the output size is not honoured, the effective size
  // follows each change of the application's.
  void Sizes(LONG effective, LONG application) {
    Model().GetOptionFeature(Path({kApplicationCol, kMediaCol, kSizeOption})).SetValue(V(application), true, false);
    Model().GetOptionFeature(Path({kEffectiveCol, kMediaCol, kSizeOption})).SetValue(V(effective), true, false);
  }
  int Scale() {
    int scale = 0;
    Model().GetIntegerFeature(Path({kScale})).GetValue(scale, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return scale;
  }
};

}  // namespace

TEST(MediaHandlerScale, AutoScaleOfTheApplicationsPageOntoTheEffectiveSize) {
  // A size a form made at run time: one side of zero.
  Device device{.sizes = {kLetter, kA4, kA3, kA5, kMixed}};
  // This first model only finds out which value the form gets. The table needs that number before
  // the model of each case exists.
  ScaleModel probe(device);
  CXString form(u"Strip");
  LONG const strip =
      probe.Application().AddNewMsForm(In(0), In(4), V(7492), true, 0, form).GetValueId().GetValueEnum();
  // With two usable sizes the scale agrees with the smaller of the two side ratios, cut to whole
  // percent. Letter onto A4 gives 210 / 215.9 = 97 % for the width and 297 / 279.4 = 106 % for the
  // length, so 97. An unspecified or mixed size, or a form with a zero side, gives 100.
  struct Case {
    LONG effective, application;
    int scale;
  } const cases[] = {
      {kA4, kLetter, 97}, {kA3, kA4, 141},   {kA5, kA4, 70},          {kMixed, kA4, 100},
      {kUnspecified, kA4, 100}, {kA4, kMixed, 100}, {kA4, strip, 100},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.effective) + " on " + std::to_string(c.application));
    // The form's value has to be among the device's sizes before the model is built from it. The
    // copy keeps the shared device as it was for the updates further down.
    Device withStrip = device;
    withStrip.sizes.push_back(strip);
    ScaleModel model(withStrip);
    CXString name(u"Strip");
    // Each model has its own application services, so the form is added again. The table is only
    // valid if it gets the same value as in the probe, and a different one ends the test here.
    ASSERT_EQ(model.Application().AddNewMsForm(In(0), In(4), V(7492), true, 0, name).GetValueId().GetValueEnum(), strip);
    model.Populate();
    model.Sizes(c.effective, c.application);
    EXPECT_EQ(model.Media().CalculateAutoScale(), c.scale);
  }
  // The scale is written only with automatic scaling and two single sizes.
  struct Update {
    // The scale is set to 55 before each call, so an expected 55 means that nothing was written.
    // Only 7260 with two single sizes replaces it, by the same 97 as in the table above.
    LONG fit, effective, application;
    int scale;
  } const updates[] = {
      {7260, kA4, kLetter, 97}, {7261, kA4, kLetter, 55}, {7262, kA4, kLetter, 55},
      {7260, kUnspecified, kLetter, 55}, {7260, kA4, kMixed, 55},
  };
  for (Update const& u : updates) {
    SCOPED_TRACE(u.fit);
    ScaleModel model(device);
    model.Populate();
    model.Sizes(u.effective, u.application);
    model.Model().GetOptionFeature(Path({kFitToPage})).SetValue(V(u.fit), true, false);
    model.Model().GetIntegerFeature(Path({kScale})).SetValue(55);
    // The fit option is named as the changed feature in each row; the sizes and the fit value are
    // read from the settings written just before.
    model.Media().UpdateScaleToValue(Path({kFitToPage}));
    EXPECT_EQ(model.Scale(), u.scale);
  }
}

// Pages far smaller or larger than the paper: the scale is worked out in 64 bits and kept within
// the range the device offers (25 to 400 here), as is the value written.
TEST(MediaHandlerScale, AutoScaleAtTheExtremesStaysWithinTheOfferedRange) {
  auto mm = [](double value) { return Dimension(Number(value), Dimension::MMs); };
  // Forms made at run time, given by name because their values are only known once a model has
  // added them.
  struct Form {
    char const* name;
    double width, length;  // millimetres
  } const forms[] = {
      {"Speck", 0.001, 0.001}, {"Mote", 0.01, 0.01}, {"Field", 100000, 100000}, {"Nothing", 0, 0}, {"Dot", 1, 1},
  };
  struct Case {
    char const* what;
    // Names instead of values, for the same reason; the map filled in the loop below translates
    // them. It is seeded with A4 and Letter, which have fixed values.
    std::string effective, application;  // a form's name, or "A4"/"Letter"
    int scale;
  } const cases[] = {
      {"a thousandth of a millimetre onto 100 m", "Field", "Speck", 400},  // 10^10 %: no 32-bit MulDiv
      {"A4 onto a hundredth of a millimetre", "A4", "Mote", 400},          // 2,100,000 %
      {"onto a size of 0 x 0", "Nothing", "A4", 25},                       // 0 %
      {"onto 1 x 1 mm", "Dot", "A4", 25},                                  // 0.48 %
      {"100 m onto a thousandth of a millimetre", "Speck", "Field", 25},
      {"within the range", "A4", "Letter", 97},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // The device is built anew for each case, since the loop appends the forms to its sizes. The
    // range set through extra is the one the expected 25 and 400 come from.
    Device device{.sizes = {kLetter, kA4},
                  .extra = [](ICapabilitiesIntegrator& caps) { caps.SetIntegerRange(Path({kScale}), 25, 400); }};
    ScaleModel probe(device);
    std::map<std::string, LONG> values{{"A4", kA4}, {"Letter", kLetter}};
    for (Form const& form : forms) {
      CXString name(tlm::platform::Utf8ToUtf16(form.name).c_str());
      values[form.name] = probe.Application()
                              .AddNewMsForm(mm(form.width), mm(form.length), V(7491), true, 0, name)
                              .GetValueId()
                              .GetValueEnum();
    }
    // The sizes are appended only after the probe has added all forms, and before the model is
    // built from the device that lists them.
    for (Form const& form : forms) device.sizes.push_back(values[form.name]);
    ScaleModel model(device);
    // The forms are added in the same order as in the probe, and each must get the same value
    // again; otherwise the device's sizes would point at the wrong forms.
    for (Form const& form : forms) {
      CXString name(tlm::platform::Utf8ToUtf16(form.name).c_str());
      ASSERT_EQ(model.Application()
                    .AddNewMsForm(mm(form.width), mm(form.length), V(7491), true, 0, name)
                    .GetValueId()
                    .GetValueEnum(),
                values[form.name]);
    }
    model.Populate();
    model.Sizes(values[c.effective], values[c.application]);
    EXPECT_EQ(model.Media().CalculateAutoScale(), c.scale);
    // The scale is written only while the fit option is 7260, so it is set before checking that
    // the written value is kept within the range too.
    model.Model().GetOptionFeature(Path({kFitToPage})).SetValue(V(7260), true, false);
    model.Media().UpdateScaleToValue(Path({kFitToPage}));
    EXPECT_EQ(model.Scale(), c.scale);
  }
}

TEST(MediaHandlerScale, DefaultCustomSizeNames) {
  tlm::testing::TempRoot root;
  // The expected names are English text, which has to be loaded before the handler can form them.
  ASSERT_TRUE(TextResourceLoader::InitializeEnglishFromCurrentModulePath());
  struct Case {
    char const* name;
    std::vector<std::string> saved;  // a leading "-" flags the size for deletion
    char const* expected;
  } const cases[] = {
      {"none saved", {}, "Custom Size 1"},
      {"1 and 2 saved", {"Custom Size 1", "Custom Size 2"}, "Custom Size 3"},
      {"only 2 saved", {"Custom Size 2"}, "Custom Size 1"},
      {"1 flagged for deletion", {"-Custom Size 1"}, "Custom Size 1"},
      {"other names do not count", {"Custom Size", "custom size 1"}, "Custom Size 1"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // The model is not populated: the proposed name depends on the page size dictionary and the
    // loaded text, not on the capabilities.
    MediaModel model(Device{});
    PageSizeDictionary& dictionary = model.Application().GetPageSizeDictionary();
    // The name is taken by value because the leading "-" is cut from it, while the table is const.
    for (std::string name : c.saved) {
      bool const flagged = name.front() == '-';
      if (flagged) name.erase(0, 1);
      std::u16string const wide = tlm::platform::Utf8ToUtf16(name);
      ASSERT_TRUE(dictionary.AddCustomSize(CXString(wide.c_str()), In(4), In(6), VE_DRV_UNITS_INCHES_7492, 0));
      if (flagged) {
        ValueId const value(FeatureId(FE_TLMD_MEDIA_SIZE_OPTION),
                            PageSizeDictionary::CreateCustomSizeValueString(CXString(wide.c_str())));
        // The dictionary hands out a const reference, so the flag is set on a copy which then
        // replaces the stored entry. AddCustomSize takes no such flag, hence the second step.
        PageSizeDictionaryEntry const& stored = dictionary.GetPageSizeEntryRef(value);
        PageSizeDictionaryEntry copy(stored);
        copy.SetFlagForDeletion(true);
        dictionary.ReplaceEntry(stored, copy);
      }
    }
    EXPECT_EQ(Utf8(model.Media().GetDefaultCustomPaperSizeName()), c.expected);
  }
}

TEST(MediaHandlerScale, WithoutATextLibraryTheNameIsABlankAndTheNumber) {
  tlm::testing::TempRoot root;
  ProductData product;
  ProductStringLoader loader(product);
  ApplicationFeatureServices application(&loader, false);
  ManagerFixture fixture;
  MediaHandler media(loader, *fixture.manager, &application);
  CXString const name = media.GetDefaultCustomPaperSizeName();
  // Without a text library the stem is empty: the number follows a blank.
  EXPECT_EQ(Utf8(name), Utf8(loader.LoadStringW(34603)) + " 1");
}

// A stem holding format directives stays text: the number is appended, nothing is read for them.
TEST(MediaHandlerScale, AStemHoldingAPercentSignStaysText) {
  tlm::testing::TempRoot root;
  // Replaces the text of the one id the name's stem is loaded from; other ids still go to the base
  // loader.
  struct PercentStem : ProductStringLoader {
    using ProductStringLoader::ProductStringLoader;
    CXString LoadStringW(UINT id) const override {
      return id == 34603 ? CXString(u"%s %u 100%") : ProductStringLoader::LoadStringW(id);
    }
  };
  ProductData product;
  PercentStem loader(product);
  ApplicationFeatureServices application(&loader, false);
  ManagerFixture fixture;
  MediaHandler media(loader, *fixture.manager, &application);
  // Used as a format, the stem would have its %s and %u replaced or would read arguments that were
  // never passed. The expected result holds them literally, with " 1" behind.
  EXPECT_EQ(Utf8(media.GetDefaultCustomPaperSizeName()), "%s %u 100% 1");
  // With the first name saved, the search has to find it under exactly the same literal text; only
  // then does the number move on to 2.
  ASSERT_TRUE(application.GetPageSizeDictionary().AddCustomSize(CXString(u"%s %u 100% 1"), In(4), In(6),
                                                                VE_DRV_UNITS_INCHES_7492, 0));
  EXPECT_EQ(Utf8(media.GetDefaultCustomPaperSizeName()), "%s %u 100% 2");
}

namespace {

// Which of the two sides of a media collection is reported to the handler as changed.
enum class Changed { Option, Dimensions };

class ChangeModel : public MediaModel {
 public:
  // Chooses the collection once: the paths of the size and the size option both lie in the
  // effective collection or both in the job's. The other helpers go through these two paths,
  // except Supported, which reads the job's.
  ChangeModel(Device const& device, bool effective)
      : MediaModel(device),
        m_mediaSize(effective ? Path({kEffectiveCol, kMediaCol, kMediaSize}) : Path({kMediaCol, kMediaSize})),
        m_sizeOption(effective ? Path({kEffectiveCol, kMediaCol, kSizeOption}) : Path({kMediaCol, kSizeOption})) {}

  OptionFeatureRef Option() { return Model().GetOptionFeature(m_sizeOption); }
  ListOfFeaturesRef Size() { return Model().GetListOfFeatures(m_mediaSize); }
  // Works on a copy of the size's path, so pushing the side does not alter the member that later
  // calls use.
  DimensionFeatureRef Side(LONG feature) {
    FeatureIdWithContext path(m_mediaSize);
    path.PushFeature(F(feature));
    return Model().GetDimensionFeature(path);
  }
  void SetSides(Dimension const& width, Dimension const& length) {
    Side(kX).SetValue(width);
    Side(kY).SetValue(length);
  }
  // The first argument is the path that changed and points to one of the two paths that follow, so
  // the handler can tell which side leads and which has to be adjusted.
  void Change(Changed which) {
    Media().ProcessPageSizeChange(which == Changed::Option ? &m_sizeOption : &m_mediaSize, &m_mediaSize, &m_sizeOption);
  }
  std::vector<LONG> Supported() {
    std::vector<ValueId> values;
    Model().GetCapabilitiesIntegrator().GetSupportedValues(Path({kMediaCol, kSizeOption}), values);
    std::vector<LONG> enums;
    for (ValueId const& v : values) enums.push_back(v.GetValueEnum());
    return enums;
  }

 private:
  FeatureIdWithContext m_mediaSize, m_sizeOption;
};

}  // namespace

TEST(MediaHandlerScale, PageSizeChangeKeepsOptionAndDimensionsConsistent) {
  ProductData product;
  ProductStringLoader loader(product);
  // A dictionary of its own, so the sides of the standard sizes are available while the table is
  // built, before any model exists.
  PageSizeDictionary sizes(nullptr, false);
  auto sidesOf = [&sizes](LONG value) {
    PageSizeDictionaryEntry const& e = sizes.GetPageSizeEntryRef(V(value));
    return std::make_pair(e.GetWidth(), e.GetLength());
  };
  struct Case {
    char const* name;
    Device device;
    bool effective;
    std::function<void(ChangeModel&)> setup;
    Changed changed;
    LONG expectedOption;  // 5001: unspecified
    // Whether the size collection is expected to be specified afterwards, which is independent of
    // the option: with Mixed_Sizes the option is set while the size stays empty.
    bool sizeSpecified;
    LONG expectedSides;  // the size whose sides the collection holds; 0: not checked
  };
  // Makes a setup step. The value is captured by copy because the returned function runs long
  // after this call has ended.
  auto option = [](LONG value) { return [value](ChangeModel& m) { m.Option().SetValue(V(value), true, false); }; };
  // Writes the option current first, unless it is 0, and then the sides of value, so the two
  // disagree and the handler has something to settle. sidesOf is captured by reference, which
  // holds because the cases are used only inside this test.
  auto sides = [&](LONG value, LONG current) {
    return [&sidesOf, value, current](ChangeModel& m) {
      if (current != 0) m.Option().SetValue(V(current), true, false);
      auto [w, l] = sidesOf(value);
      m.SetSides(w, l);
    };
  };
  // B5 and the B5 envelope share their sides, so sides(kB5, ...) fits both. With the envelope as
  // the current option it stays; with Letter as the current option, which does not fit, kB5 is
  // chosen.
  std::vector<Case> const cases{
      {"an option fills the dimensions", {}, false, option(kA4), Changed::Option, kA4, true, kA4},
      {"an unspecified option empties the size",
       {},
       false,
       [&](ChangeModel& m) {
         sides(kA4, 0)(m);
         // The sides of A4 stay behind while the option is unspecified; the change of the option
         // has to empty them.
         m.Option().SetIsSpecified(false);
       },
       Changed::Option,
       kUnspecified,
       false,
       0},
      {"dimensions of one size select it", {}, false, sides(kLetter, kA4), Changed::Dimensions, kLetter, true, kLetter},
      {"the current one of several fitting sizes stays",
       {.sizes = {kLetter, kA4, kB5, kB5Envelope}},
       false,
       sides(kB5, kB5Envelope),
       Changed::Dimensions,
       kB5Envelope,
       true,
       kB5},
      {"of several fitting sizes the standard one for plain paper",
       {.sizes = {kLetter, kA4, kB5, kB5Envelope}},
       false,
       sides(kB5, kLetter),
       Changed::Dimensions,
       kB5,
       true,
       kB5},
      {"no dimensions: an optional option becomes unspecified",
       {},
       false,
       [&](ChangeModel& m) {
         option(kA4)(m);
         m.Size().SetIsSpecified(false);
       },
       Changed::Dimensions,
       kUnspecified,
       false,
       0},
      {"no dimensions: a required option becomes Mixed_Sizes",
       {.sizes = {kLetter, kA4, kMixed}},
       true,
       [&](ChangeModel& m) {
         option(kA4)(m);
         // The setup is the same as in the case before, but the effective collection's option may
         // not be left unspecified, so it falls to the mixed entry the device offers here.
         m.Size().SetIsSpecified(false);
       },
       Changed::Dimensions,
       kMixed,
       false,
       0},
      {"the custom-size entry writes its own dimensions back",
       {.sizes = {kLetter, kA4, kCustomEntry}},
       false,
       sides(kA4, kCustomEntry),
       Changed::Dimensions,
       kCustomEntry,
       true,
       kCustomEntry},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeModel model(c.device, c.effective);
    model.Populate();
    {
      // Setup writes must not reach the handler: it would bring option and dimensions into line at
      // once, and the Change call below would find nothing left to do.
      auto quiet = model.Quiet();
      c.setup(model);
    }
    model.Change(c.changed);
    ValueId value;
    bool const specified = model.Option().GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    EXPECT_EQ(specified ? value.GetValueEnum() : kUnspecified, c.expectedOption);
    EXPECT_EQ(model.Size().IsSpecified(), c.sizeSpecified);
    if (c.expectedSides != 0) {
      // The sides are compared with the model's own dictionary. For the custom-size entry this
      // shows that the sides of A4 written by the setup were replaced by those the entry holds.
      PageSizeDictionaryEntry const& e =
          model.Application().GetPageSizeDictionary().GetPageSizeEntryRef(V(c.expectedSides));
      Dimension w, l;
      model.Side(kX).GetValue(w, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      model.Side(kY).GetValue(l, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      EXPECT_EQ(w, e.GetWidth());
      EXPECT_EQ(l, e.GetLength());
    }
  }
}

TEST(MediaHandlerScale, AnUnsupportedStandardSizeTurnsCustomAndJoinsTheSupportedSizes) {
  // The default device does not offer kA5; the test depends on that.
  ChangeModel model(Device{}, false);
  model.Populate();
  {
    auto quiet = model.Quiet();
    model.Option().SetValue(V(kA5), true, false);
  }
  model.Change(Changed::Option);
  // The entry is fetched only after the change, since turning the size custom alters what the
  // dictionary holds for it. The size is still found under its old value, now with an id in the
  // range of the custom forms.
  PageSizeDictionaryEntry const& a5 = model.Application().GetPageSizeDictionary().GetPageSizeEntryRef(V(kA5));
  EXPECT_EQ(a5.GetType(), PSTE_STANDARD_TURNED_CUSTOM);
  EXPECT_GE(a5.GetMsId(), PageSizeDictionary::kFirstCustomFormId);
  std::vector<LONG> const supported = model.Supported();
  EXPECT_NE(std::find(supported.begin(), supported.end(), kA5), supported.end());
  EXPECT_TRUE(model.Size().IsSpecified());

  // A user's custom size that is not supported is selected but not added.
  PageSizeDictionary& dictionary = model.Application().GetPageSizeDictionary();
  ASSERT_TRUE(dictionary.AddCustomSize(CXString(u"Card"), In(4), In(6), VE_DRV_UNITS_INCHES_7492, 0));
  ValueId const card(FeatureId(FE_TLMD_MEDIA_SIZE_OPTION), PageSizeDictionary::CreateCustomSizeValueString(CXString(u"Card")));
  {
    auto quiet = model.Quiet();
    // Writing the option is quiet again, so the selection reaches the handler only through the
    // Change call.
    model.Option().SetValue(card, true, false);
  }
  model.Change(Changed::Option);
  // The selection survives although the device does not list the size, and the list stays without
  // it. That is the difference from the standard size above, which joins the list.
  EXPECT_EQ(model.Option().GetValue().GetValueEnum(), card.GetValueEnum());
  std::vector<LONG> const after = model.Supported();
  EXPECT_EQ(std::find(after.begin(), after.end(), card.GetValueEnum()), after.end());
}
