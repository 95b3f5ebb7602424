// DeviceInterface: the device capabilities and constraints every device gets: the
// administrator-override features 487 and 488, feature 776, and the rules that keep the colour
// settings consistent with the device's colour ability, its driver language, its product data
// and its controller family. The rules are fixed rows; the device's facts select which are added.
#include "DeviceInterfaceCommon.h"

#include <string>
#include <vector>

#include "BooleanFeatureRef.h"
#include "Condition.h"
#include "ConditionOptions.h"
#include "ConstrainableFeature.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "ContextSet.h"
#include "DeviceInterface.h"
#include "DisableCondition.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "IConstraintsIntegratorMkII.h"
#include "ListOfFeaturesRef.h"
#include "ListOfValuesItemId.h"
#include "OptionFeatureRef.h"
#include "ProductData.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"
#include "ValSet.h"
#include "tlmwin/unicode.h"

namespace {

using namespace DataModelIds;

// Turns a handful of facts about a device into constraint definitions. IntegrateSourceDataCommon
// first adds features 487, 488 and 776 with their starting settings, then fills a
// CommonDeviceFacts from the capabilities, the default settings, the product data and the driver
// bits. SelectCommonDeviceConstraintRows maps those facts to row numbers without touching the
// device, and BuildCommonDeviceConstraintRow turns each number into a definition for the
// constraints integrator. The row number is the link between the three: it is the position in
// kRows and part of the definition's origin string. The capabilities and default settings must
// already be filled when the facts are read.
constexpr LONG kJob = 2;                      // "tlmd-job"
constexpr LONG kAdminOverride = 487;          // "tlmd-device-admin-ovr-def"
constexpr LONG kAdminOverrideLocation = 488;  // "tlmd-device-admin-ovr-def-cfg-location"
constexpr LONG kChangeColorOnDoc = 776;       // "tlmd-unidrv-changecolormodeondoc"
constexpr LONG kColorMode = 9;                // "tlmd-ms-color-mode"
constexpr LONG kAdvancedPrinting = 23;        // "tlmd-ms-adv-printing-feat"
constexpr LONG kHalftone = 33;                // "tlmd-ms-uni-halftone"
constexpr LONG kJobType = 36;                 // "tlmd-job-type"
constexpr LONG kSides = 46;                   // "sides"
constexpr LONG kColorEffects = 115;           // "color-effects-type"
constexpr LONG kOutputCorrection = 143;       // "tlmd-color-output-correction"
constexpr LONG kSaveDisposition = 202, kSaveInfo = 203, kForceColorPdl = 600;
constexpr LONG kPageLayout = 215;             // "tlmd-page-layout"
constexpr LONG kDriverPdl = 231;              // "tlmd-driver-pdl"
constexpr LONG kAdjustmentSet = 673;          // "color-adjustment-set"

// 5001 has two uses: here it is the unspecified value that conditions compare with, and in
// CommonDeviceFacts and IntegrateSourceDataCommon it stands for a device of no controller family.
constexpr LONG kUnspecified = 5001, kMsOff = 5150, kOneSided = 5420, kColor = 5970, kMonochrome = 5971;
constexpr LONG kMonochromeCorrection = 6018, kOneUp = 7240, kPostScriptPdl = 7363, kSavedPrint = 7900;
constexpr LONG kOverrideEnabled = 8625, kOverrideDisabled = 8626;

// Tested against m_pdlBits, the same bit set in which the integration step looks for its PCL 5
// bit.
constexpr std::uint64_t kPostScriptBit = 0x200;

// The ids are plain numbers cast to the enumeration here, so the compiler does not notice a number
// that names no feature or value.
FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

/// The feature at job level.
ConstrainableFeature Job(LONG feature) { return ConstrainableFeature(static_cast<tagFeatureEnum>(feature)); }
/// The feature in the job and in every exception.
ConstrainableFeature AnyJobOrException(LONG feature) {
  return ConstrainableFeature(F(feature), ContextSet::AnyJobOrException(), SET_INCLUDE);
}
/// The forced colour PDL of a saved job.
ConstrainableFeature ForcedColorPdl() {
  // This path names no list item under feature 203, whereas the capability question in
  // IntegrateSourceDataCommon asks about item 0.
  FeatureIdWithContext path(F(kSaveDisposition));
  path.PushFeature(F(kSaveInfo)).PushFeature(F(kForceColorPdl));
  return ConstrainableFeature(path);
}

Condition Is(ConstrainableFeature const& feature, tagComparisonEnum comparison, LONG value) {
  return Condition(feature, comparison, static_cast<tagValueEnum>(value), ConditionOptions());
}
// A bare feature number means the job level only. A condition that must also see exceptions has to
// pass AnyJobOrException(...) to the overload above: row 21 triggers on monochrome effects
// anywhere, while row 2 sets them on the job alone.
Condition Is(LONG feature, tagComparisonEnum comparison, LONG value) { return Is(Job(feature), comparison, value); }
/// Feature 776 false.
Condition ColorChangeOff() { return Condition(Job(kChangeColorOnDoc), EQUAL_TO, false, ConditionOptions()); }
/// Every value of the feature disabled.
Condition Disable(LONG feature) { return Condition(DisableCondition(Job(feature), SET_INCLUDE, ValSet())); }

/// The trigger shared by the rows that hold for any driver language.
Condition AnyPdl() { return Is(kDriverPdl, NOT_EQUAL_TO, kUnspecified); }
// The | builds one combined condition object; nothing is evaluated here. The colour effects count
// in any exception too, so a single monochrome exception is enough to trigger it.
Condition SavedOrMonochromeEffects() {
  return Is(kJobType, EQUAL_TO, kSavedPrint) | Is(AnyJobOrException(kColorEffects), EQUAL_TO, kMonochrome);
}

using Options = ConstraintMkIIOptions;

/// One fixed rule: its trigger, its target and its options.
struct Row {
  // Function pointers rather than finished conditions let the table be constexpr: the lambdas
  // capture nothing, and a Condition is created only when BuildCommonDeviceConstraintRow calls
  // them.
  Condition (*trigger)();
  Condition (*target)();
  Options (*options)();
};

// The options are the only difference between some rows: 13 and 16 share trigger and target, as do
// 14 and 17, but the first of each pair uses DisableNothing and the second uses this one.
Options Default() { return Options(); }
Options Hide() { return Options(Options::DBE_DISABLE_CONTROLS_AND_HIDE); }
Options DisableNothing() { return Options(Options::DBE_DISABLE_NOTHING); }

/// The set these rows are named by in their origins ("DeviceCommon#23").
constexpr char16_t kRowSet[] = u"DeviceCommon";

/// The rows, numbered from 1.
constexpr Row kRows[] = {
    /* 1 */ {AnyPdl, [] { return Disable(kHalftone); }, Hide},
    /* 2 */ {[] { return Is(kDriverPdl, NOT_EQUAL_TO, kPostScriptPdl); },
             [] { return Is(kColorEffects, EQUAL_TO, kMonochrome); }, Default},
    /* 3 */ {[] { return Is(kDriverPdl, NOT_EQUAL_TO, kPostScriptPdl); },
             [] { return Is(kColorMode, EQUAL_TO, kMonochrome); }, Default},
    /* 4 */ {AnyPdl, [] { return Is(kColorMode, EQUAL_TO, kColor); }, Default},
    /* 5 */ {AnyPdl, [] { return Disable(kColorEffects); }, Hide},
    /* 6 */ {SavedOrMonochromeEffects, [] { return Is(ForcedColorPdl(), NOT_EQUAL_TO, kUnspecified); }, Default},
    /* 7 */ {[] { return Is(AnyJobOrException(kColorEffects), NOT_EQUAL_TO, kMonochrome); },
             [] { return Is(kColorMode, NOT_EQUAL_TO, kMonochrome); }, Default},
    /* 8 */ {SavedOrMonochromeEffects, [] { return Is(kColorMode, NOT_EQUAL_TO, kColor); }, Default},
    /* 9 */ {[] { return SavedOrMonochromeEffects() | Is(ForcedColorPdl(), EQUAL_TO, kMonochrome); },
             [] { return Is(kColorMode, NOT_EQUAL_TO, kColor); }, Default},
    /* 10 */ {[] { return SavedOrMonochromeEffects() | Is(ForcedColorPdl(), EQUAL_TO, kColor); },
              [] { return Is(kColorMode, NOT_EQUAL_TO, kMonochrome); }, Default},
    /* 11 */ {AnyPdl, [] { return Is(kColorMode, EQUAL_TO, kColor); }, Default},
    /* 12 */ {[] {
                // A saved print triggers this row whatever its colour effects are; any other job
                // needs effects that are not monochrome.
                return Is(kJobType, EQUAL_TO, kSavedPrint) |
                       Is(AnyJobOrException(kColorEffects), NOT_EQUAL_TO, kMonochrome);
              },
              [] { return Is(ForcedColorPdl(), EQUAL_TO, kColor); }, Default},
    /* 13 */ {[] { return Is(kOutputCorrection, EQUAL_TO, kMonochromeCorrection); },
              [] { return Is(kColorMode, EQUAL_TO, kMonochrome); }, DisableNothing},
    /* 14 */ {[] { return Is(kOutputCorrection, NOT_EQUAL_TO, kMonochromeCorrection); },
              [] { return Is(kColorMode, EQUAL_TO, kColor); }, DisableNothing},
    /* 15 */ {AnyPdl, [] { return Is(kColorMode, EQUAL_TO, kColor); }, Default},
    /* 16 */ {[] { return Is(kOutputCorrection, EQUAL_TO, kMonochromeCorrection); },
              [] { return Is(kColorMode, EQUAL_TO, kMonochrome); }, Default},
    /* 17 */ {[] { return Is(kOutputCorrection, NOT_EQUAL_TO, kMonochromeCorrection); },
              [] { return Is(kColorMode, EQUAL_TO, kColor); }, Default},
    /* 18 */ {AnyPdl, [] { return Is(kColorMode, EQUAL_TO, kColor); }, Default},
    /* 19 */ {[] { return Is(AnyJobOrException(kColorEffects), EQUAL_TO, kUnspecified); },
              [] { return Is(kColorMode, EQUAL_TO, kColor); }, Default},
    /* 20 */ {[] { return Is(AnyJobOrException(kColorEffects), EQUAL_TO, kColor); },
              [] { return Is(kColorMode, EQUAL_TO, kColor); }, Default},
    /* 21 */ {[] { return Is(AnyJobOrException(kColorEffects), EQUAL_TO, kMonochrome); },
              [] { return Is(kColorMode, EQUAL_TO, kMonochrome); }, Default},
    /* 22 */ {AnyPdl, [] { return Is(kColorMode, EQUAL_TO, kColor); }, Default},
    /* 23 */ {AnyPdl, ColorChangeOff, Default},
    /* 24 */ {[] { return Is(kAdvancedPrinting, EQUAL_TO, kMsOff); }, ColorChangeOff, Default},
    /* 25 */ {[] { return Is(kPageLayout, NOT_EQUAL_TO, kOneUp); }, ColorChangeOff, Default},
    /* 26 */ {[] { return Is(AnyJobOrException(kSides), NOT_EQUAL_TO, kOneSided); }, ColorChangeOff, Default},
};
// The row numbers in the selection are positions in the table, so a row inserted in the middle
// renumbers those after it. This check notices a changed count but not a changed order; the
// selection has to be adapted by hand.
static_assert(sizeof kRows / sizeof kRows[0] == 26);

}  // namespace

// Each fact picks one branch, and the numbers come out in ascending order. A colour device with
// colour effects, a forced colour PDL, monochrome allowed and the colour change allowed gets 1, 6,
// 7, 8, 9, 10, 12, 24, 25, 26. A device with the default facts gets just 24, 25, 26.
std::vector<int> SelectCommonDeviceConstraintRows(CommonDeviceFacts const& facts) {
  std::vector<int> rows;
  auto add = [&rows](std::initializer_list<int> numbers) { rows.insert(rows.end(), numbers); };
  // These are the numbers the integration step calls Sorvik, Cavrel and Olvarin; 8430 below is
  // Pendra. The family is read only in the branch without a forced colour PDL, which is why the
  // caller leaves it at 5001 otherwise.
  bool const familyWithAdjustments = facts.family == 8434 || facts.family == 8431 || facts.family == 8433;
  if (facts.colorDevice) {
    add({1});
    if (facts.colorEffects && facts.forcedColorPdl) {
      add({6});
      // Where monochrome is not allowed, a single row that holds the colour mode at colour
      // replaces the rows that follow the job's settings. Rows 4, 11, 15, 18 and 22 are identical
      // in content; their separate numbers show in the origin which branch added them.
      facts.monochromeAllowed ? add({7, 8, 9, 10}) : add({11});
      add({12});
    } else if (facts.colorEffects) {
      // With adjustment sets, these families tie the colour mode to the output correction (feature
      // 143) instead of the colour effects. Without them they fall through to rows 19 to 22.
      if (facts.adjustmentSets && familyWithAdjustments) {
        facts.monochromeAllowed ? add({13, 14}) : add({15});
      } else if (facts.postScript && facts.family == 8430) {
        // A PostScript driver of family 8430 without adjustment sets gets no colour-mode row at
        // all: its list is 1, 24, 25, 26 when the colour change is allowed.
        if (facts.adjustmentSets) facts.monochromeAllowed ? add({16, 17}) : add({18});
      } else {
        facts.monochromeAllowed ? add({19, 20, 21}) : add({22});
      }
    }
  } else if (facts.colorEffects) {
    // On a device without colour, rows 2 and 3 leave a PostScript driver alone, while 4 and 5
    // apply to any specified driver language.
    add({2});
    facts.monochromeAllowed ? add({3}) : add({4});
    add({5});
  }
  // Row 23 holds feature 776 off for any specified driver language. Rows 24 to 26 turn it off only
  // for particular jobs, such as a page layout other than one-up, so they are added for every
  // device.
  if (!facts.colorChangeOnDocAllowed) add({23});
  add({24, 25, 26});
  return rows;
}

SharedPtr<ConstraintMkIIDefinition> BuildCommonDeviceConstraintRow(int row) {
  // Rows count from 1 and the array from 0, so row 6 reads kRows[5]. The number must lie in 1 to
  // 26, as those from the selection do.
  Row const& rule = kRows[row - 1];
  SharedPtr<ConstraintMkIIDefinition> definition(
      new ConstraintMkIIDefinition(rule.trigger(), rule.target(), rule.options()));
  // Named as the generated rows are, set#label, so that a message or a listing can say where a
  // constraint of these rules comes from.
  std::u16string const origin = std::u16string(kRowSet) + u"#" + tlm::platform::Utf8ToUtf16(std::to_string(row));
  definition->SetDebugOriginLocationString(CXString(origin.c_str()));
  return definition;
}

void DeviceInterface::IntegrateSourceDataCommon(SourceDataIntegratorInterfaces& integrator) {
  ICapabilitiesIntegrator& capabilities = integrator.GetCapabilitiesIntegrator();
  capabilities.AddSupportedFeatures(FeatureIdWithContext(F(kJob)),
                                    {F(kAdminOverride), F(kAdminOverrideLocation), F(kChangeColorOnDoc)}, true);
  capabilities.SetSupportedValues(FeatureIdWithContext(F(kAdminOverride)), {V(kOverrideDisabled), V(kOverrideEnabled)},
                                  true);
  ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
  defaults.GetOptionFeature(F(kAdminOverride)).SetValue(V(kOverrideDisabled), true, false);
  defaults.GetStringFeature(F(kAdminOverrideLocation)).SetValue(CXString());
  // This is only the starting value; UpdateCurrentSettings later writes the product data's answer
  // into the current settings.
  defaults.GetBooleanFeature(F(kChangeColorOnDoc)).SetValue(true);

  CommonDeviceFacts facts;
  // The answers depend on what earlier integration steps put into the capabilities, so asking
  // before the capabilities document is imported would select different rows.
  facts.colorEffects = capabilities.IsFeatureSupported(FeatureIdWithContext(F(kColorEffects)), true, true);
  FeatureIdWithContext forcedColorPdl(F(kSaveDisposition));
  forcedColorPdl.PushFeature(F(kSaveInfo), ListOfValuesItemId(0)).PushFeature(F(kForceColorPdl));
  facts.forcedColorPdl = capabilities.IsFeatureSupported(forcedColorPdl, true, true);
  facts.adjustmentSets = capabilities.IsFeatureSupported(FeatureIdWithContext(F(kAdjustmentSet)), true, true);
  facts.colorDevice = IsColorDevice(integrator);
  // Without product data the device counts as allowing monochrome and the colour change, and as
  // of no family, as the rest of integration counts it.
  facts.monochromeAllowed = !m_pProductData || m_pProductData->AllowMonochromeDevmode();
  facts.colorChangeOnDocAllowed = !m_pProductData || m_pProductData->AllowColorChangeOnDoc();
  // The family matters only to a colour device with colour effects and no forced colour PDL.
  if (facts.colorDevice && facts.colorEffects && !facts.forcedColorPdl)
    facts.family = m_pProductData ? m_pProductData->GetControllerFamily() : kUnspecified;
  facts.postScript = (m_pdlBits & kPostScriptBit) != 0;

  IConstraintsIntegratorMkII& constraints = integrator.GetConstraintsIntegrator();
  // The definitions are added in the order of the selection, each newly built for this device.
  for (int row : SelectCommonDeviceConstraintRows(facts))
    constraints.AddConstraintDefinition(BuildCommonDeviceConstraintRow(row));
}
