// DeviceInterface: integration of the device's data into the data model's capabilities: the
// device's capabilities document, the device-identity and device-connection features with their
// values and defaults, the common constraints, then the constraint set of the device's controller
// family.
#include "DeviceInterface.h"

#include "DeviceRowGuards.h"

#include <memory>
#include <vector>

#include "BasicExecutionContext.h"
#include "BooleanFeatureRef.h"
#include "CurrentBuildDriverVersion.h"
#include "ExecutionContextLifetime.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "IntegerFeatureRef.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "Printer.h"
#include "ProductData.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"
#include "TextResourceLoader.h"
#include "ValueId.h"
#include "VcdlTranslator.h"

namespace {

using namespace DataModelIds;

// Fills the data model from one device, in a fixed sequence run by IntegrateSourceData under the
// device's lock. The capabilities document goes in first, because later steps ask the capabilities
// what is supported and adapt to the answer. A DeviceIdentity is then read once and passed to the
// helpers that add features, supported values and defaults. Constraints follow from general to
// specific: common ones, those of the controller family found by SelectFamilyIntegration, and last
// those of one product. The integrator pointers stored on the way are used again when the current
// settings are updated.
constexpr LONG kJob = 2;                  // "tlmd-job"
constexpr LONG kColorSupported = 247;     // "color-supported"
constexpr LONG kControllerFamily = 285;  // "tlmd-printer-controller-family"
constexpr LONG kPrintQuality = 52, kInputTraysCol = 192, kInputTray = 193, kTrayName = 710;
constexpr LONG kPrintRate = 249, kPrintRatePpm = 250, kPrintRateUnit = 251;
constexpr LONG kDeviceConnection = 421, kSeparator = 490, kModelId = 542, kProductUid = 543, kModelVersion = 544;
constexpr LONG kDriverVersionHigh = 594, kDriverVersionLow = 595, kDriverFileChars = 596, kCompanyName = 607;
constexpr LONG kTrueGrayGraphics = 663, kJobSheets = 706, kJobNotification = 750, kBindingEdge = 840;
constexpr LONG kJobObjectAttributes = 866, kJobObjectAttributesContext = 871, kJobIdentification = 931;
constexpr LONG kMediaColumn = 210, kMediaType = 175, kMediaSizeOption = 168;
/// The wildcard root of the context members' paths.
constexpr LONG kAnyLevel = 1;

constexpr LONG kStandardQuality = 5471, kPagesPerMinute = 7700;
constexpr LONG kConnectionNone = 8200, kConnected = 8201, kConnectedWithData = 8202, kDisconnected = 8203;
constexpr LONG kCompanyTalmo = 8725, kCompanyVessani = 8726, kCompanyCorvey = 8727;
constexpr LONG kTrueGrayOff = 9470, kTrueGrayOn = 9471;
constexpr LONG kNotificationOn = 9680, kNotificationOff = 9681;
constexpr LONG kBindAutomatic = 9841, kBindLongEdge = 9842, kBindShortEdge = 9843;
constexpr LONG kIdBannerSheet = 10184, kIdFirstPage = 10185, kIdAllPages = 10186;

// Also the starting value for the company in DeviceIdentity, where CompanyValue turns it into the
// Talmo value.
constexpr int kNoFamily = 5001;
// Each number serves both as the family reported by the product data and as the value published
// for feature 285, so the two numberings must stay the same.
constexpr int kPendra = 8430, kCavrel = 8431, kMorvane = 8432, kOlvarin = 8433, kSorvik = 8434;
/// The product that has a constraint set of its own, after its family's.
constexpr WCHAR kQuellisProduct[] = u"QLIS";
/// The Pendra product whose PCL 5 driver defaults to standard quality.
constexpr WCHAR kStandardQualityProduct[] = u"QKBN";
// Tested against the driver's m_pdlBits when the print-quality default is chosen.
constexpr std::uint64_t kPcl5Bit = 0x80;
/// The products that offer true-gray graphics.
constexpr WCHAR const* kTrueGrayProducts[] = {u"QKAL", u"QKAB", u"QKAF", u"QKAQ"};
/// The traced operation of the capabilities document's import.
constexpr int kIntegrateContextId = 31577;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }
// The first number becomes the root and the rest are pushed below it in order, so {192, 193} gives
// feature 193 inside 192. The list must not be empty, because its first element is read
// unconditionally.
FeatureIdWithContext Path(std::initializer_list<LONG> features) {
  auto it = features.begin();
  FeatureIdWithContext path(F(*it));
  for (++it; it != features.end(); ++it) path.PushFeature(F(*it));
  return path;
}

/// What integration reads of the device's identity once, at its start.
struct DeviceIdentity {
  // The initial values are what a device without product data keeps: no family, no company and
  // neither optional feature.
  int family = kNoFamily;
  int company = kNoFamily;
  CXString modelName;
  CXString productUniqueId;
  DWORD modelVersion = 1;
  bool bindingEdge = false;  // "ZVTK_SUPPORT" given, or the Olvarin family
  bool trueGray = false;     // one of the true-gray products
};

// Only the model version comes from the printer handle; everything else needs product data. With a
// null product the family stays 5001 and the names stay as constructed, and callers go on without
// a check of their own.
DeviceIdentity ReadIdentity(ProductData* product, HANDLE printer) {
  DeviceIdentity identity;
  identity.modelVersion = Printer(printer).GetPrinterModelVersion();
  if (product) {
    identity.family = product->GetControllerFamily();
    identity.company = product->GetCompanyName();
    identity.modelName = product->GetModelName();
    identity.productUniqueId = product->GetPrinterProductUniqueId();
    // A mapping file cannot hold a blank value: blank reads as absent.
    identity.bindingEdge = !product->GetInfo(CXString(u"ZVTK_SUPPORT")).IsBlank();
  }
  // Has to follow the reading of the family. An Olvarin device gets the binding edge even when its
  // product data has no such entry.
  identity.bindingEdge = identity.bindingEdge || identity.family == kOlvarin;
  for (WCHAR const* id : kTrueGrayProducts) identity.trueGray = identity.trueGray || identity.productUniqueId.Compare(id) == 0;
  return identity;
}

// Two companies pass through and everything else becomes Talmo: 8726 stays 8726, while 5001, the
// value without product data, gives 8725. The published company is thus one of three known values.
LONG CompanyValue(int company) {
  if (company == kCompanyVessani || company == kCompanyCorvey) return company;
  return kCompanyTalmo;
}

/// The device's capabilities document into the capabilities, when there is one; `document` keeps it.
void ImportCapabilitiesDocument(DevCapInterface& devCap, ByteBuffer& document,
                                SourceDataIntegratorInterfaces& integrator) {
  CXString path;
  // The buffer is the device's own member, so the document stays available after the import.
  devCap.GetVcdl(document, path);
  // No document, no translator.
  if (document.empty()) return;
  std::unique_ptr<VcdlTranslator> translator = integrator.GetVcdlTranslator(VcdlTranslator::EVCDL_DRIVER);
  // The context must be a named variable: it lasts until the end of the function and so covers the
  // import below, whereas an unnamed temporary would be gone before the import began.
  ExecutionContextLifetime const context(std::make_unique<BasicExecutionContext>(
      kIntegrateContextId, CXString(u"DeviceInterfaceIntegration.cpp"), CXString(u"DeviceInterface::IntegrateSourceData"),
      __LINE__, false, CXString()));
  // Imported with the replace action, which is why this runs before the steps that add features of
  // their own.
  translator->ImportFromBuffer(document, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                               AttributeTranslator::E_ACTION_REPLACE);
}

/// The device-identity, device-connection and job features, and their supported values.
void IntegrateDeviceFeatures(ICapabilitiesIntegrator& caps, DeviceIdentity const& identity) {
  FeatureIdWithContext const job(F(kJob));
  // These features are made both supported and required, from the same list. The two optional ones
  // are pushed before either call, so neither call can miss them. The groups added after that are
  // supported but not required.
  std::vector<FeatureId> features{F(kDeviceConnection), F(kJobNotification),  F(kModelId),
                                  F(kProductUid),       F(kModelVersion),     F(kDriverVersionHigh),
                                  F(kDriverVersionLow), F(kDriverFileChars),  F(kControllerFamily),
                                  F(kCompanyName)};
  if (identity.bindingEdge) features.push_back(F(kBindingEdge));
  if (identity.trueGray) features.push_back(F(kTrueGrayGraphics));
  caps.AddSupportedFeatures(job, features, true);
  caps.SetRequiredFeatures(job, features, true);
  caps.AddSupportedFeatures(job, {F(kJobObjectAttributesContext), F(kJobObjectAttributes)}, true);
  caps.AddSupportedFeatures(job, {F(kPrintRate), F(kPrintRatePpm), F(kPrintRateUnit)}, true);

  caps.SetSupportedValues(FeatureIdWithContext(F(kPrintRateUnit)), {V(kPagesPerMinute)}, true);
  caps.SetSupportedValues(FeatureIdWithContext(F(kDeviceConnection)),
                          {V(kConnectionNone), V(kConnected), V(kConnectedWithData), V(kDisconnected)}, true);
  caps.SetSupportedValues(FeatureIdWithContext(F(kJobNotification)), {V(kNotificationOn), V(kNotificationOff)}, true);
  // Asks the capabilities rather than the identity, so a binding edge that arrived with the
  // capabilities document also gets its values. True gray below goes by the product alone.
  if (caps.IsFeatureSupported(FeatureIdWithContext(F(kBindingEdge)), true, true))
    caps.SetSupportedValues(FeatureIdWithContext(F(kBindingEdge)),
                            {V(kBindAutomatic), V(kBindLongEdge), V(kBindShortEdge)}, true);
  if (identity.trueGray)
    caps.SetSupportedValues(FeatureIdWithContext(F(kTrueGrayGraphics)), {V(kTrueGrayOn), V(kTrueGrayOff)}, true);
  caps.AddSupportedFeature(job, F(kJobIdentification), true);
  std::vector<ValueId> identification;
  // A banner sheet can carry the identification only where job sheets exist. Without feature 706
  // the values are just 10185 and 10186.
  if (caps.IsFeatureSupported(FeatureIdWithContext(F(kJobSheets)), true, true))
    identification.push_back(V(kIdBannerSheet));
  identification.push_back(V(kIdFirstPage));
  identification.push_back(V(kIdAllPages));
  caps.SetSupportedValues(FeatureIdWithContext(F(kJobIdentification)), identification, true);
}

/// The defaults of those features; `pdlBits` are the driver's page-description-language bits.
void IntegrateDeviceDefaults(SourceDataIntegratorInterfaces& integrator, DeviceIdentity const& identity,
                             std::uint64_t pdlBits) {
  // Runs after IntegrateDeviceFeatures, since the supported() questions below must see the
  // features added there.
  ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
  ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
  auto supported = [&](LONG feature) { return caps.IsFeatureSupported(FeatureIdWithContext(F(feature)), true, true); };
  auto option = [&](LONG feature, LONG value) { defaults.GetOptionFeature(F(feature)).SetValue(V(value), true, false); };

  // Uses the same test as the list of supported values, so the default is never a value missing
  // from that list. Without job sheets no default is set here.
  if (supported(kJobSheets)) option(kJobIdentification, kIdBannerSheet);
  if (supported(kBindingEdge)) option(kBindingEdge, kBindAutomatic);
  if (identity.trueGray) option(kTrueGrayGraphics, kTrueGrayOff);
  // Family, product and driver language must all match; with any of them different, the print
  // quality keeps the default it already has.
  if (identity.family == kPendra && identity.productUniqueId.Compare(kStandardQualityProduct) == 0 &&
      (pdlBits & kPcl5Bit) != 0)
    option(kPrintQuality, kStandardQuality);

  // The company is a fact, not a choice, so its one supported value is also its default.
  LONG const companyValue = CompanyValue(identity.company);
  caps.SetSupportedValues(FeatureIdWithContext(F(kCompanyName)), {V(companyValue)}, false);
  option(kCompanyName, companyValue);

  defaults.GetStringFeature(F(kModelId)).SetValue(identity.modelName);
  defaults.GetStringFeature(F(kProductUid)).SetValue(identity.productUniqueId);
  defaults.GetIntegerFeature(F(kModelVersion)).SetValue(static_cast<int>(identity.modelVersion));
  // The driver version is published as two integer features, one for each half that
  // GetLongComponents fills in.
  DWORD high = 0, low = 0;
  gkoCurrentBuildDriverVersion.GetLongComponents(high, low);
  defaults.GetIntegerFeature(F(kDriverVersionHigh)).SetValue(static_cast<int>(high));
  defaults.GetIntegerFeature(F(kDriverVersionLow)).SetValue(static_cast<int>(low));
  defaults.GetStringFeature(F(kDriverFileChars)).SetValue(CXString(u"tlm") + u"Kq");
  // A placeholder until UpdateCurrentSettings asks the printer whether it names a separator file.
  defaults.GetBooleanFeature(F(kSeparator)).SetValue(false);
  // UpdateCurrentSettings moves on from this value: an identified device becomes connected (8201)
  // unless it already stands at connected with data (8202).
  option(kDeviceConnection, kConnectionNone);
  option(kJobNotification, kNotificationOn);
}

}  // namespace

// The order of the steps matters throughout: import, identity, features, defaults, then
// constraints. The lock is held until the method returns, so it also covers the family and product
// steps.
void DeviceInterface::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
  OwnedCriticalResource lock(m_lock, __FILE__, __LINE__);
  // Plain pointers, not owned. UpdateCurrentSettings hands the capabilities integrator to the
  // download objects later, so it must still exist then.
  m_pIntegratorInterfaces = &integrator;
  m_pCapabilitiesIntegrator = &integrator.GetCapabilitiesIntegrator();
  if (Printer::IsValidHandle(m_hPrinter)) TextResourceLoader::Initialize(m_hPrinter, false);

  ImportCapabilitiesDocument(m_devCap, m_deviceCapabilitiesDocument, integrator);

  // The colour modes start here, not in the constructor: they need the capabilities integrator.
  if (m_deviceState != DEVICE_STATE_IDENTIFIED)
    m_colorModes.UpdateDatamodelOverrideStrings(m_pProductData, m_pCapabilitiesIntegrator);
  else if (m_bidiFlag == BIDI_FULL)
    m_colorModes.InitializeWithCapabilities(ThreadedBidi::TERMINATION_MODE_3, m_port, m_pProductData,
                                            m_pCapabilitiesIntegrator);
  else if (m_bidiFlag == BIDI_REDUCED)
    m_colorModes.InitializeWithCapabilities(ThreadedBidi::TERMINATION_MODE_2, m_port, m_pProductData,
                                            m_pCapabilitiesIntegrator);

  // Read once here so that the features, the defaults and the choice of family all work from the
  // same values.
  DeviceIdentity const identity = ReadIdentity(m_pProductData, m_hPrinter);
  ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
  // A tray's name takes the values of its input tray.
  if (caps.IsFeatureSupported(Path({kInputTraysCol, kInputTray}), true, true))
    caps.LinkCapabilities(Path({kInputTraysCol, kTrayName}), Path({kInputTraysCol, kInputTray}));

  IntegrateDeviceFeatures(caps, identity);
  IntegrateDeviceDefaults(integrator, identity, m_pdlBits);

  // Kept as members, these paths give the media type and media size below the media column at any
  // level.
  m_mediaTypeContext = Path({kAnyLevel, kMediaColumn, kMediaType});
  m_mediaSizeContext = Path({kAnyLevel, kMediaColumn, kMediaSizeOption});

  AddCommonConstraints(integrator.GetConstraintsIntegrator());
  // Reads the capabilities and the default settings to choose its rows, so it must stay behind the
  // import and the two steps above.
  IntegrateSourceDataCommon(integrator);

  // The controller family, its only value and its default.
  FeatureId const familyFeature = F(kControllerFamily);
  // Published from the identity, before the row facts are looked at. Those facts change which
  // constraint sets are added, not the family the data model reports.
  ValueId const familyValue = V(identity.family);
  caps.AddSupportedFeature(FeatureIdWithContext(), familyFeature, true);
  caps.SetSupportedValues(FeatureIdWithContext(familyFeature), {familyValue}, false);
  integrator.GetDefaultSettings().GetOptionFeature(familyFeature).SetValue(familyValue, true, false);

  int family = identity.family;
  CXString productUniqueId = identity.productUniqueId;
  // A listing's device without product data is of no family and has no id, as one made so is.
  if (m_pRowFacts && m_pRowFacts->noProductData) family = 5001, productUniqueId = CXString();
  // Comes after the noProductData case so that an explicit family wins over it: with both given
  // and the family 8430, the Pendra set is added. The product id below follows the same order.
  if (m_pRowFacts && m_pRowFacts->family) family = *m_pRowFacts->family;
  if (m_pRowFacts && m_pRowFacts->productUniqueId) productUniqueId = *m_pRowFacts->productUniqueId;
  // A null pointer means the family has no set of its own, as with 5001, and the step is skipped.
  if (FamilyIntegration integration = SelectFamilyIntegration(family)) (this->*integration)(integrator);
  // Whatever the family, the Quellis product's own rows come last.
  if (productUniqueId.Compare(kQuellisProduct) == 0) IntegrateSourceDataQuellis(integrator);
}

// Reads the default setting of feature 247, not a current one, so the defaults must be filled
// before the call. The flag starts as false, and unsupported features are ignored rather than
// reported.
bool DeviceInterface::IsColorDevice(SourceDataIntegratorInterfaces& integrator) {
  bool colour = false;
  integrator.GetDefaultSettings().GetBooleanFeature(F(kColorSupported)).GetValue(colour, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  return colour;
}

// Every case must return a method that takes just the integrator. The thin methods below exist to
// give the families' differing constraint methods that one signature; AddOlvarinConstraints
// already has it.
DeviceInterface::FamilyIntegration DeviceInterface::SelectFamilyIntegration(int family) {
  switch (family) {
    case kPendra: return &DeviceInterface::IntegrateSourceDataPendra;
    case kCavrel: return &DeviceInterface::IntegrateSourceDataCavrel;
    case kMorvane: return &DeviceInterface::IntegrateSourceDataMorvane;
    // The Olvarin set is called directly; its integration step does the same.
    case kOlvarin: return &DeviceInterface::AddOlvarinConstraints;
    case kSorvik: return &DeviceInterface::IntegrateSourceDataSorvik;
    default: return nullptr;
  }
}

// The only family step here that adds two sets: its own, then the new colour UI constraints.
void DeviceInterface::IntegrateSourceDataPendra(SourceDataIntegratorInterfaces& integrator) {
  AddPendraConstraints(integrator);
  AddNewColorUIConstraints(integrator.GetConstraintsIntegrator());
}

void DeviceInterface::IntegrateSourceDataCavrel(SourceDataIntegratorInterfaces& integrator) {
  AddCavrelConstraints(integrator, integrator.GetConstraintsIntegrator());
}

void DeviceInterface::IntegrateSourceDataMorvane(SourceDataIntegratorInterfaces& integrator) {
  AddMorvaneConstraints(integrator.GetConstraintsIntegrator());
}

void DeviceInterface::IntegrateSourceDataOlvarin(SourceDataIntegratorInterfaces& integrator) {
  AddOlvarinConstraints(integrator);
}

void DeviceInterface::IntegrateSourceDataSorvik(SourceDataIntegratorInterfaces& integrator) {
  AddSorvikConstraints(integrator, integrator.GetConstraintsIntegrator());
}

// Chosen by product id and not by family, so it is absent from SelectFamilyIntegration and its
// rows can join those of a family.
void DeviceInterface::IntegrateSourceDataQuellis(SourceDataIntegratorInterfaces& integrator) {
  AddQuellisConstraints(integrator.GetConstraintsIntegrator());
}
