// The effective media type derived from a media collection's attributes and split back into them.
#include <gtest/gtest.h>

#include "ConstraintEngineMkII.h"

#include <memory>
#include <string>
#include <vector>

#include "ConstraintEngineMkII.h"
#include "IntegerFeatureRef.h"
#include "MediaModel.h"
#include "RangeOfInteger.h"

namespace {

using namespace media_tests;

constexpr LONG kOrder = 176, kHoles = 178, kWeight = 179, kCoating = 180, kTooth = 182, kPrePrinted = 184,
               kRecycled = 185;
constexpr LONG kAttributes[] = {kMediaType, kOrder, kHoles, kWeight, kCoating, kTooth, kPrePrinted, kRecycled};

// A handler whose first feature sync is over, as after the first bundle of the change processing.
class TypeMedia : public MediaHandler {
 public:
  using MediaHandler::MediaHandler;
  void EndFirstSync() { m_bFirstFeatureSync = false; }
};

class TypeModel {
 public:
  // Builds the model and runs the whole population, so a constructed model is ready for use. With
  // dependentAttributes false the device offers just 6800, 6862, 6805, 6821, 6834 and 6839; with
  // true it offers all 23 types of the list.
  explicit TypeModel(bool dependentAttributes)
      : m_application(&m_fixture.loader, false),
        m_media(m_fixture.loader, *m_fixture.manager, &m_application),
        m_source("device", m_trace) {
    // The flag is captured by value because the lambda is stored in m_source and runs later, when
    // PopulateFromSourceData asks the source for its data.
    m_source.integrate = [dependentAttributes](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kMediaCol), F(kEffectiveCol)}, true);
      caps.AddSupportedFeatures(Path({kEffectiveCol}), {F(kMediaCol)}, true);
      std::vector<ValueId> types;
      for (LONG t : {6800, 6862, 6805, 6807, 6820, 6821, 6823, 6833, 6834, 6839, 6851, 6853, 6854, 6855, 6856, 6857,
                     6859, 6860, 6861, 6863, 6864, 6878, 6822})
        if (dependentAttributes || (t != 6822 && t != 6833 && t != 6864 && t != 6856 && t != 6807 && t != 6820 &&
                                    t != 6823 && t != 6851 && t != 6853 && t != 6854 && t != 6855 && t != 6857 &&
                                    t != 6859 && t != 6860 && t != 6861 && t != 6863 && t != 6878))
          types.push_back(V(t));
      // The job's and the effective collection get the same members, values and ranges: the
      // attributes are written in the first, the derived type in the second.
      for (FeatureIdWithContext col : {Path({kMediaCol}), Path({kEffectiveCol, kMediaCol})}) {
        std::vector<FeatureId> members;
        for (LONG f : kAttributes) members.push_back(F(f));
        caps.AddSupportedFeatures(col, members, true);
        auto at = [&col](LONG f) {
          FeatureIdWithContext p(col);
          return p.PushFeature(F(f));
        };
        caps.SetSupportedValues(at(kMediaType), types, false);
        caps.SetSupportedValues(at(kHoles), {V(6920), V(6921)}, false);
        caps.SetSupportedValues(at(kPrePrinted), {V(6890), V(6892)}, false);
        caps.SetSupportedValues(at(kRecycled), {V(6910)}, false);
        caps.SetSupportedValues(at(kCoating), {V(6930), V(6931)}, false);
        caps.SetSupportedValues(at(kTooth), {V(7032)}, false);
        caps.SetListOfRanges(at(kWeight), {RangeOfInteger(40, 400)}, false);
        caps.SetListOfRanges(at(kOrder), {RangeOfInteger(0, 100)}, false);
      }
    };
    std::vector<DataSource*> sources{&m_source, &m_media};
    // The job's media collection leads the effective one here, as the handler's derivation
    // assumes: the model has no defaults that would specify the effective collection first, and
    // the engines' fixed order (which ranks the effective collection first) comes after these.
    m_fixture.manager->GetConstraintsIntegrator();
    ConstraintEngineMkII& engine = *m_fixture.manager->GetConstraintEngineMkII();
    engine.AssignOrderNumber(Path({kMediaCol}));
    engine.AssignOrderNumber(Path({kEffectiveCol, kMediaCol}));
    m_fixture.manager->PopulateFromSourceData(sources, true);
  }

  TypeMedia& Media() { return m_media; }
  /// While it lives, writes reach no observer: the attributes a test sets up for a call it makes.
  std::unique_ptr<DisableSettingsNotifications> Quiet() {
    return std::make_unique<DisableSettingsNotifications>(m_fixture.manager->GetCurrentSettingsRef());
  }
  FeatureIdWithContext A(LONG f) { return Path({kMediaCol, f}); }
  FeatureIdWithContext T() { return Path({kEffectiveCol, kMediaCol, kMediaType}); }
  void SetOption(LONG f, LONG value) { m_fixture.manager->GetOptionFeature(A(f)).SetValue(V(value), true, false); }
  void SetInteger(LONG f, int value) { m_fixture.manager->GetIntegerFeature(A(f)).SetValue(value); }
  // Gives kUnspecified when GetValue reports no value, so a test compares an absent option and a
  // set one with the same EXPECT_EQ.
  LONG Option(FeatureIdWithContext const& path) {
    ValueId v;
    return m_fixture.manager->GetOptionFeature(path).GetValue(v, FeatureRef::UFAE_IGNORE_UNSUPPORTED) ? v.GetValueEnum()
                                                                                                      : kUnspecified;
  }
  // Gives -1 when GetValue reports no value. It cannot be mistaken for a real one, as the device's
  // two integer ranges start at 0 and 40.
  int Integer(LONG f) {
    int v = 0;
    return m_fixture.manager->GetIntegerFeature(A(f)).GetValue(v, FeatureRef::UFAE_IGNORE_UNSUPPORTED) ? v : -1;
  }
  // Unspecifies the eight attributes of the job's collection and the effective type as well.
  // Without the last step a type left by the previous case could satisfy the next check.
  void Clear() {
    for (LONG f : {kMediaType, kHoles, kCoating, kTooth, kPrePrinted, kRecycled})
      m_fixture.manager->GetOptionFeature(A(f)).SetIsSpecified(false);
    for (LONG f : {kOrder, kWeight}) m_fixture.manager->GetIntegerFeature(A(f)).SetIsSpecified(false);
    m_fixture.manager->GetOptionFeature(T()).SetIsSpecified(false);
  }
  // Calls the handler directly with a set that holds just the changed path. The handler is
  // expected to take a path it has dealt with out of the set, hence the check that the set ends up
  // empty.
  void Derive(LONG changedFeature) {
    MediaHandler::PathSet changed{A(changedFeature)};
    m_media.ProcessEffectiveMediaType(A(changedFeature), changed);
    EXPECT_TRUE(changed.empty());
  }
  // The effective type is written before the call, because the handler gets only the path and the
  // set of changes and must find the chosen type in the settings.
  void Choose(LONG type) {
    m_fixture.manager->GetOptionFeature(T()).SetValue(V(type), true, false);
    MediaHandler::PathSet changed{T()};
    m_media.ProcessEffectiveMediaType(T(), changed);
  }

 private:
  // Members are built in this order and destroyed in reverse. m_media uses the fixture's manager
  // and m_application, and m_source is given m_trace, so each has to stand after what it uses.
  tlm::testing::TempRoot m_root;
  ManagerFixture m_fixture;
  ApplicationFeatureServices m_application;
  TypeMedia m_media;
  std::vector<std::string> m_trace;
  TracingDataSource m_source;
};

}  // namespace

TEST(MediaHandlerMediaType, DerivedFromTheAttributes) {
  TypeModel model(true);
  // A 0 in a column leaves that attribute unwritten. The cases sit on both sides of the weight
  // limits: 6800 turns into 6807 at 90 but not at 89, a glossy 300 gives 6860 while 301 stays
  // 6800, and 6862 turns into 6863 at 105 but not at 104.
  struct Case {
    char const* name;
    LONG type;
    int weight;  // 0: unspecified
    LONG coating, holes, tooth, prePrinted;
    LONG expected;
  } const cases[] = {
      {"stationery 90", 6800, 90, 0, 0, 0, 0, 6807},
      {"stationery 89", 6800, 89, 0, 0, 0, 0, 6800},
      {"stationery 300 glossy", 6800, 300, 6931, 0, 0, 0, 6860},
      {"stationery 301", 6800, 301, 0, 0, 0, 0, 6800},
      {"stationery 200", 6800, 200, 0, 0, 0, 0, 6822},
      {"stationery2 104", 6862, 104, 0, 0, 0, 0, 6862},
      {"stationery2 105", 6862, 105, 0, 0, 0, 0, 6863},
      {"labels 220", 6805, 220, 0, 0, 0, 0, 6805},
      {"labels 229", 6805, 229, 0, 0, 0, 0, 6855},
      {"holes before weight", 6800, 200, 0, 6921, 0, 0, 6833},
      {"rough surface", 6800, 0, 0, 0, 7032, 0, 6864},
      {"glossy without weight", 6800, 0, 6931, 0, 0, 0, 6856},
      {"letterhead without a type", kUnspecified, 0, 0, 0, 0, 6892, 6821},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The clearing and the writes stay unseen by the handler, so the type checked below comes
      // from the one Derive call and not from a reaction to a half-written set of attributes.
      auto quiet = model.Quiet();
      model.Clear();
      if (c.type != kUnspecified) model.SetOption(kMediaType, c.type);
      if (c.weight) model.SetInteger(kWeight, c.weight);
      if (c.coating) model.SetOption(kCoating, c.coating);
      if (c.holes) model.SetOption(kHoles, c.holes);
      if (c.tooth) model.SetOption(kTooth, c.tooth);
      if (c.prePrinted) model.SetOption(kPrePrinted, c.prePrinted);
    }
    // The weight is named as the changed attribute even in cases that leave it unspecified. Those
    // still give their type from holes, tooth, coating or pre-printing, so the derivation has to
    // look at the attributes together.
    model.Derive(kWeight);
    EXPECT_EQ(model.Option(model.T()), c.expected);
  }
}

TEST(MediaHandlerMediaType, EachChosenTypeSplitsIntoAttributesThatDeriveItBack) {
  TypeModel model(true);
  model.Media().EndFirstSync();
  for (LONG chosen : {6807, 6822, 6823, 6878, 6820, 6860, 6856, 6833, 6864, 6851, 6853, 6863, 6854, 6855, 6857, 6859,
                      6861, 6821, 6834, 6839, 6800, 6862}) {
    SCOPED_TRACE(chosen);
    model.Clear();
    // An order count is set beforehand so that its clearing by Choose can be seen; Clear alone
    // would already leave it unspecified.
    model.SetInteger(kOrder, 4);
    model.Choose(chosen);
    EXPECT_EQ(model.Integer(kOrder), -1);  // the order count is cleared
    model.Derive(kMediaType);
    EXPECT_EQ(model.Option(model.T()), chosen);
  }
  // Cardstock-heavyweight: stationery of 229 grams, the other attributes cleared.
  model.Clear();
  // Holes and tooth are filled first because either of them would lead the derivation to another
  // type: 6921 gives 6833 and 7032 gives 6864. Splitting 6878 must therefore remove them.
  model.SetOption(kHoles, 6921);
  model.SetOption(kTooth, 7032);
  model.Choose(6878);
  EXPECT_EQ(model.Option(model.A(kMediaType)), 6800);
  EXPECT_EQ(model.Integer(kWeight), 229);
  EXPECT_EQ(model.Option(model.A(kHoles)), kUnspecified);
  EXPECT_EQ(model.Option(model.A(kTooth)), kUnspecified);
}

TEST(MediaHandlerMediaType, AnAttributeThatDoesNotDependOnTheTypeIsNeitherReadNorCleared) {
  TypeModel model(false);
  model.Media().EndFirstSync();
  // The checks below rest on this: if one of the offered types made the weight depend on the type,
  // reading and clearing the weight would be right.
  ASSERT_TRUE(model.Media().IsWeightIndependentFromMediaType());
  model.Clear();
  model.SetOption(kMediaType, 6800);
  model.SetInteger(kWeight, 200);
  // With all types offered, 6800 at a weight of 200 derives 6822, as in the first test. Here the
  // result has to stay 6800.
  model.Derive(kWeight);
  EXPECT_EQ(model.Option(model.T()), 6800);  // the weight was not read
  model.Choose(6800);
  EXPECT_EQ(model.Integer(kWeight), 200);  // nor cleared
}
