// DeviceRowGuards: the device facts the constraint rows' guards ask, answered from a device
// interface's product data, driver PDL bits and the data model being populated.
#include "DeviceRowGuards.h"

#include <stdexcept>

#include "BooleanFeatureRef.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "IConstraintsIntegratorMkII.h"
#include "ListOfFeaturesRef.h"
#include "ProductData.h"
#include "SourceDataIntegratorInterfaces.h"

namespace {
constexpr LONG kColorSupported = 247;  // "color-supported"
}

DeviceRowGuards::DeviceRowGuards(ProductData* productData, std::uint64_t pdlBits,
                                 SourceDataIntegratorInterfaces* interfaces, ICapabilitiesIntegrator* capabilities,
                                 IConstraintsIntegratorMkII& constraints)
    : m_pProductData(productData),
      m_pdlBits(pdlBits),
      m_pInterfaces(interfaces),
      m_pCapabilities(capabilities),
      m_constraints(constraints) {}

CXString DeviceRowGuards::GetProductUniqueId() {
  return m_pProductData ? m_pProductData->GetPrinterProductUniqueId() : CXString();
}

CXString DeviceRowGuards::GetModelName() { return m_pProductData ? m_pProductData->GetModelName() : CXString(); }

SourceDataIntegratorInterfaces& DeviceRowGuards::Interfaces() {
  if (!m_pInterfaces) throw std::logic_error("device constraint rows built outside the device's integration");
  return *m_pInterfaces;
}

// The default of "color-supported", as DeviceInterface::IsColorDevice reads it.
bool DeviceRowGuards::IsColorDevice() {
  bool colour = false;
  Interfaces()
      .GetDefaultSettings()
      .GetBooleanFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kColorSupported)))
      .GetValue(colour, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  return colour;
}

bool DeviceRowGuards::IsMkIIEngineInUse() { return m_constraints.IsMkIIEngineInUse(); }

bool DeviceRowGuards::IsFeatureSupported(DataModelIds::tagFeatureEnum feature) {
  if (!m_pCapabilities) throw std::logic_error("device constraint rows built outside the device's integration");
  return m_pCapabilities->IsFeatureSupported(FeatureIdWithContext(FeatureId(feature)), true, true);
}

MediaHandler& DeviceRowGuards::GetMediaHandler() { return Interfaces().GetMediaHandler(); }
