// DeviceInterface: integration of the device's data into the data model's capabilities: the
// common constraints, then the constraint set of the device's controller family.
#include "DeviceInterface.h"

#include "BooleanFeatureRef.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "Printer.h"
#include "ProductData.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TextResourceLoader.h"
#include "ValueId.h"

namespace {

constexpr LONG kColorSupported = 247;     // "color-supported"
constexpr LONG kControllerFamily = 285;  // "tlmd-printer-controller-family"
constexpr int kNoFamily = 5001;
constexpr int kPendra = 8430, kCavrel = 8431, kMorvane = 8432, kOlvarin = 8433, kSorvik = 8434;
/// The product whose family is none of the table's but that has a constraint set of its own.
constexpr WCHAR kQuellisProduct[] = u"QLIS";

}  // namespace

void DeviceInterface::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
  OwnedCriticalResource lock(m_lock, __FILE__, __LINE__);
  m_pIntegratorInterfaces = &integrator;
  m_pCapabilitiesIntegrator = &integrator.GetCapabilitiesIntegrator();
  if (Printer::IsValidHandle(m_hPrinter)) TextResourceLoader::Initialize(m_hPrinter, false);

  // The colour modes start here, not in the constructor: they need the capabilities integrator.
  if (m_deviceState != DEVICE_STATE_IDENTIFIED)
    m_colorModes.UpdateDatamodelOverrideStrings(m_pProductData, m_pCapabilitiesIntegrator);
  else if (m_bidiFlag == BIDI_FULL)
    m_colorModes.InitializeWithCapabilities(ThreadedBidi::TERMINATION_MODE_3, m_port, m_pProductData,
                                            m_pCapabilitiesIntegrator);
  else if (m_bidiFlag == BIDI_REDUCED)
    m_colorModes.InitializeWithCapabilities(ThreadedBidi::TERMINATION_MODE_2, m_port, m_pProductData,
                                            m_pCapabilitiesIntegrator);

  int family = m_pProductData ? m_pProductData->GetControllerFamily() : kNoFamily;
  CXString productUniqueId = m_pProductData ? m_pProductData->GetPrinterProductUniqueId() : CXString();

  AddCommonConstraints(integrator.GetConstraintsIntegrator());
  IntegrateSourceDataCommon(integrator);

  // The controller family, its only value and its default.
  FeatureId const familyFeature(static_cast<DataModelIds::tagFeatureEnum>(kControllerFamily));
  ValueId const familyValue(static_cast<DataModelIds::tagValueEnum>(family));
  ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
  caps.AddSupportedFeature(FeatureIdWithContext(), familyFeature, true);
  caps.SetSupportedValues(FeatureIdWithContext(familyFeature), {familyValue}, false);
  integrator.GetDefaultSettings().GetOptionFeature(familyFeature).SetValue(familyValue, true, false);

  if (FamilyIntegration integration = SelectFamilyIntegration(family, productUniqueId))
    (this->*integration)(integrator);
}

bool DeviceInterface::IsColorDevice(SourceDataIntegratorInterfaces& integrator) {
  bool colour = false;
  integrator.GetDefaultSettings()
      .GetBooleanFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kColorSupported)))
      .GetValue(colour, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  return colour;
}

DeviceInterface::FamilyIntegration DeviceInterface::SelectFamilyIntegration(int family,
                                                                            CXString const& productUniqueId) {
  switch (family) {
    case kPendra: return &DeviceInterface::IntegrateSourceDataPendra;
    case kCavrel: return &DeviceInterface::IntegrateSourceDataCavrel;
    case kMorvane: return &DeviceInterface::IntegrateSourceDataMorvane;
    // The Olvarin set is called directly; its integration step does the same.
    case kOlvarin: return &DeviceInterface::AddOlvarinConstraints;
    case kSorvik: return &DeviceInterface::IntegrateSourceDataSorvik;
    default:
      return productUniqueId.Compare(kQuellisProduct) == 0 ? &DeviceInterface::IntegrateSourceDataQuellis : nullptr;
  }
}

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

void DeviceInterface::IntegrateSourceDataQuellis(SourceDataIntegratorInterfaces& integrator) {
  AddQuellisConstraints(integrator.GetConstraintsIntegrator());
}
