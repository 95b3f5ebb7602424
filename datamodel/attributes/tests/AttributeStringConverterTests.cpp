// Attribute strings of the settings interface: the grammar of names and item indexes that
// becomes a feature path, the refusals that leave the path empty, and helper attributes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "AttributeStringConverter.h"
#include "FeatureIdWithContext.h"
#include "ModelFixture.h"

namespace {

using namespace model_fixture;

/// One expected element: a feature enum, or an item index when `item` is set.
struct Element {
  bool item;
  std::uint32_t number;
};
constexpr Element Feat(std::uint32_t n) { return {false, n}; }
constexpr Element Item(std::uint32_t n) { return {true, n}; }

FeatureIdWithContext PathOf(std::vector<Element> const& elements) {
  FeatureIdWithContext path;
  for (Element const& e : elements) {
    if (e.item) {
      path.PushListOfValuesItemId(ListOfValuesItemId(e.number));
    } else {
      path.PushSetting(FeatureId(Feature(static_cast<LONG>(e.number))));
    }
  }
  return path;
}

TEST(AttributeStringConverterTest, ParsesNamesAndIndexesOrRefusesWithAnEmptyPath) {
  ModelFixture model;
  struct Case {
    char16_t const* text;
    bool ok;
    std::vector<Element> path;
  };
  const Case cases[] = {
      {u"media-col/0/media-type", true, {Feat(kMediaCol), Item(0), Feat(kMediaType)}},
      {u"copies", true, {Feat(kCopies)}},
      {u"12", true, {Item(12)}},
      {u"media-col/4294967295", true, {Feat(kMediaCol), Item(4294967295u)}},  // the largest index
      {u"media-col/007", true, {Feat(kMediaCol), Item(7)}},
      // Empty segments: the empty text, leading, trailing and double separators.
      {u"", false, {}},
      {u"/copies", false, {}},
      {u"copies/", false, {}},
      {u"media-col//media-type", false, {}},
      // Index segments are digits only and fit an item index.
      {u"media-col/+1", false, {}},
      {u"media-col/-1", false, {}},
      {u"media-col/ 1", false, {}},
      {u"media-col/1 ", false, {}},
      {u"media-col/1.5", false, {}},
      {u"media-col/4294967296", false, {}},
      {u"media-col/12345678901234567890", false, {}},
      // Names are matched exactly; an unknown middle segment undoes the valid ones before it.
      {u"Copies", false, {}},
      {u"copies ", false, {}},
      {u"media-col/0/no-such-feature", false, {}},
      {u"media-col/no-such-feature/0", false, {}},
  };
  AttributeStringConverter converter;
  for (Case const& c : cases) {
    SCOPED_TRACE(std::u16string(c.text).size());
    FeatureIdWithContext path = PathOf({Feat(kCopies), Item(3)});  // replaced in every case
    EXPECT_EQ(converter.CreateFeatureIdWithContextFromAttributeString(CXString(c.text), path), c.ok);
    EXPECT_TRUE(path.IsEqual(PathOf(c.path)));
    EXPECT_EQ(path.IsFeatJob(), c.path.empty());
  }
}

TEST(AttributeStringConverterTest, HelperAttributesAndAliases) {
  struct Case {
    char16_t const* text;
    bool helper;
  };
  const Case cases[] = {
      {u"stapling.helper", true},  {u"output-color.helper", true}, {u"a.b.helper", true},
      {u".helper", false},         {u"stapling.helper.x", false},  {u"stapling.Helper", false},
      {u"stapling", false},        {u"stapling.", false},          {u"", false},
  };
  AttributeStringConverter converter;
  for (Case const& c : cases) {
    EXPECT_EQ(converter.IsHelperAttribute(CXString(c.text)), c.helper) << std::u16string(c.text).size();
  }
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(converter.ExpandAliases(CXString(u"media-col/0")))), u"media-col/0");
}

}  // namespace
