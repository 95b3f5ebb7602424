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
#include "OperatingSystem.h"
#include "ProductData.h"
#include "SourceDataIntegratorInterfaces.h"
#include "tlmwin/unicode.h"

namespace {
constexpr LONG kColorSupported = 247;  // "color-supported"
}

DeviceRowGuards::DeviceRowGuards(ProductData* productData, std::uint64_t pdlBits,
                                 SourceDataIntegratorInterfaces* interfaces, ICapabilitiesIntegrator* capabilities,
                                 IConstraintsIntegratorMkII& constraints, DeviceRowFacts const* facts)
    : m_pFacts(facts),
      m_pProductData(facts && facts->noProductData ? nullptr : productData),
      m_pdlBits(pdlBits),
      m_pInterfaces(interfaces),
      m_pCapabilities(capabilities),
      m_constraints(constraints) {}

namespace {
std::string Narrow(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }
std::string YesNo(bool answer) { return answer ? "yes" : "no"; }
}  // namespace

void DeviceRowGuards::Log(char const* fact, std::string const& answer) {
  if (m_pFacts && m_pFacts->queries) m_pFacts->queries->push_back(std::string(fact) + "\t" + answer);
}

CXString DeviceRowGuards::GetProductUniqueId() {
  CXString id;
  if (m_pFacts && m_pFacts->productUniqueId)
    id = *m_pFacts->productUniqueId;
  else if (ProductData* product = Product())
    id = product->GetPrinterProductUniqueId();
  Log("id", Narrow(id));
  return id;
}

CXString DeviceRowGuards::GetModelName() {
  CXString name;
  if (m_pFacts && m_pFacts->modelName)
    name = *m_pFacts->modelName;
  else if (ProductData* product = Product())
    name = product->GetModelName();
  Log("model", Narrow(name));
  return name;
}

std::uint64_t DeviceRowGuards::GetPdlBits() {
  std::uint64_t const bits = m_pFacts && m_pFacts->pdlBits ? *m_pFacts->pdlBits : m_pdlBits;
  Log("pdl", std::to_string(bits));
  return bits;
}

ProductData* DeviceRowGuards::Product() const {
  return m_pFacts && m_pFacts->noProductData ? nullptr : m_pProductData;
}

ICapabilitiesIntegrator& DeviceRowGuards::Capabilities() {
  if (!m_pCapabilities) throw std::logic_error("device constraint rows built outside the device's integration");
  return *m_pCapabilities;
}

SourceDataIntegratorInterfaces& DeviceRowGuards::Interfaces() {
  if (!m_pInterfaces) throw std::logic_error("device constraint rows built outside the device's integration");
  return *m_pInterfaces;
}

// The default of "color-supported", as DeviceInterface::IsColorDevice reads it.
bool DeviceRowGuards::IsColorDevice() {
  if (m_pFacts && m_pFacts->colour) return Log("colour", YesNo(*m_pFacts->colour)), *m_pFacts->colour;
  bool colour = false;
  Interfaces()
      .GetDefaultSettings()
      .GetBooleanFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kColorSupported)))
      .GetValue(colour, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  Log("colour", YesNo(colour));
  return colour;
}

bool DeviceRowGuards::IsMkIIEngineInUse() {
  bool const inUse = m_pFacts && m_pFacts->mkII ? *m_pFacts->mkII : m_constraints.IsMkIIEngineInUse();
  Log("mkii", YesNo(inUse));
  return inUse;
}

bool DeviceRowGuards::IsFeatureSupported(DataModelIds::tagFeatureEnum feature) {
  bool supported = false;
  if (auto const given = m_pFacts ? m_pFacts->supported.find(feature) : std::map<LONG, bool>::const_iterator();
      m_pFacts && given != m_pFacts->supported.end()) {
    supported = given->second;
  } else {
    supported = Capabilities().IsFeatureSupported(FeatureIdWithContext(FeatureId(feature)), true, true);
  }
  Log("supported", Narrow(FeatureId(feature).GetUniqueName()) + "=" + YesNo(supported));
  return supported;
}

bool DeviceRowGuards::IsFeatureSupported(std::span<LONG const> path) {
  if (path.size() == 1) return IsFeatureSupported(static_cast<DataModelIds::tagFeatureEnum>(path[0]));
  std::vector<LONG> const key(path.begin(), path.end());
  std::string name;
  for (LONG step : path)
    name += (name.empty() ? "" : "/") + Narrow(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(step)).GetUniqueName());
  bool supported = false;
  auto const given = m_pFacts ? m_pFacts->supportedPaths.find(key) : std::map<std::vector<LONG>, bool>::const_iterator();
  if (m_pFacts && given != m_pFacts->supportedPaths.end()) {
    supported = given->second;
  } else {
    if (!m_pCapabilities || path.empty())
      throw std::logic_error("device constraint rows built outside the device's integration");
    FeatureIdWithContext context(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(path[0])));
    for (LONG step : path.subspan(1)) context.PushSetting(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(step)));
    supported = m_pCapabilities->IsFeatureSupported(context, true, true);
  }
  Log("supported", name + "=" + YesNo(supported));
  return supported;
}

bool DeviceRowGuards::HasAutoConfigurationFile() {
  bool named = false;
  if (m_pFacts && m_pFacts->autoConfiguration) {
    named = *m_pFacts->autoConfiguration;
  } else if (ProductData* product = Product()) {
    CXString path;
    named = product->GetPath(ProductData::INFO_AUTO, path);
  }
  Log("autoconfig", YesNo(named));
  return named;
}

CXString DeviceRowGuards::GetProductInfo(CXString const& key) {
  CXString info;
  auto const given = m_pFacts ? m_pFacts->productInfo.find(Narrow(key)) : std::map<std::string, CXString>::const_iterator();
  if (m_pFacts && given != m_pFacts->productInfo.end())
    info = given->second;
  else if (ProductData* product = Product())
    info = product->GetInfo(key);
  Log("info", Narrow(key) + "=" + Narrow(info));
  return info;
}

MediaHandler& DeviceRowGuards::GetMediaHandler() { return Interfaces().GetMediaHandler(); }

bool DeviceRowGuards::IsFeatureRequired(DataModelIds::tagFeatureEnum feature) {
  bool required = false;
  if (auto const given = m_pFacts ? m_pFacts->required.find(feature) : std::map<LONG, bool>::const_iterator();
      m_pFacts && given != m_pFacts->required.end())
    required = given->second;
  else
    required = Capabilities().IsFeatureRequired(FeatureIdWithContext(FeatureId(feature)));
  Log("required", Narrow(FeatureId(feature).GetUniqueName()) + "=" + YesNo(required));
  return required;
}

bool DeviceRowGuards::IsMetric() {
  bool const metric = m_pFacts && m_pFacts->metric ? *m_pFacts->metric : OperatingSystem().IsMetricCountry();
  Log("measurement", metric ? "metric" : "inch");
  return metric;
}
