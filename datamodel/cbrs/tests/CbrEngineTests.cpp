// Context-based restrictions over a real data model and its MkII engine: a restrictions document
// imported while the model integrates its data, as the device interface does, restricts the user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../datamodeldll/manager/tests/ManagerFixture.h"
#include "ByteBuffer.h"
#include "CbrDataSource.h"
#include "CbrModel.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "IStateInfoManager.h"
#include "InterpretedState.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"

namespace {

using namespace cbr_model;

constexpr LONG kColorEffects = 115, kColor = 5970, kMonochrome = 5971;

std::string UserMayNotPrintInColour() {
  return Head() +
         Element("context-based-restrictions", "1setOf",
                 Element("value", "collection",
                         Element("context", "collection",
                                 Element("user-name", "name", "bob") + Element("user-domain", "name", "office") +
                                     Element("applications", "1setOf", "") +
                                     Element("applications-all-but", "1setOf", "")) +
                             "<restricted syntax=\"collection\"><color-effects-type syntax=\"1setOf\" type=\"values\">"
                             "<value syntax=\"keyword\">color</value></color-effects-type></restricted>" +
                             Element("restricted-all-but", "collection", ""))) +
         Tail();
}

// The value of colour effects after the user chooses colour, in a model whose device sent `xml`
// while the model integrated its data; with `again`, the device's next document replaces the
// restriction list first (the engine keeps the constraints it has, and their restrictions).
LONG ColourAfterTheUserChoosesColour(std::string const& xml, bool again = false) {
  CbrDataSource cbr;  // outlives the model that observes it
  ManagerFixture model;
  std::vector<std::string> trace;
  TracingDataSource device("device", trace);
  device.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    caps.AddSupportedFeature(FeatureIdWithContext(), F(kColorEffects), true);
    caps.SetSupportedValues(FeatureIdWithContext(F(kColorEffects)), {V(kColor), V(kMonochrome)}, false);
    integrator.GetDefaultSettings().GetOptionFeature(F(kColorEffects)).SetValue(V(kMonochrome), true, false);
    ByteBuffer document;
    document.assign(xml.begin(), xml.end());
    integrator.ImportCBRs(document, 0);
  };
  std::vector<DataSource*> sources{&cbr, &device};
  model.manager->PopulateFromSourceData(sources, false);
  if (again) {
    const std::string next = Head() + Tail();
    ByteBuffer document;
    document.assign(next.begin(), next.end());
    model.manager->ImportCBRs(document, 0);
  }
  // The engine explains the colour restriction with the restriction services' message.
  std::vector<InterpretedState> states;
  CXString message;
  model.manager->GetStateInfoManagerPtr()->GetValueStates(FeatureIdWithContext(F(kColorEffects)),
                                                          {V(kColor), V(kMonochrome)}, states, true, nullptr, &message);
  if (xml != Head() + Tail()) {
    EXPECT_FALSE(message.IsEmpty());
  }
  OptionFeatureRef colour = model.manager->GetFeatures().GetOptionFeature(FeatureIdWithContext(F(kColorEffects)));
  EXPECT_EQ(colour.GetValue().GetValueEnum(), kMonochrome);
  colour.SetValue(V(kColor), true, false);
  return model.manager->GetFeatures().GetOptionFeature(FeatureIdWithContext(F(kColorEffects))).GetValue().GetValueEnum();
}

TEST(CbrEngineTest, ARestrictedUserCannotChooseColour) {
  EXPECT_NE(ColourAfterTheUserChoosesColour(UserMayNotPrintInColour()), kColor);
  EXPECT_NE(ColourAfterTheUserChoosesColour(UserMayNotPrintInColour(), true), kColor);
  // Without restrictions the choice stands.
  EXPECT_EQ(ColourAfterTheUserChoosesColour(Head() + Tail()), kColor);
}

}  // namespace
