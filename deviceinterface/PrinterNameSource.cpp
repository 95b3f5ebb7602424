// PrinterNameSource: the printer's queue name as the model's `tlmd-printer-name`.
#include "PrinterNameSource.h"

#include <vector>

#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "ValueId.h"

namespace {
constexpr LONG kPrinterName = 255;  // "tlmd-printer-name"
}  // namespace

void PrinterNameSource::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
  if (m_printerName.IsEmpty()) return;
  ICapabilitiesIntegrator& capabilities = integrator.GetCapabilitiesIntegrator();
  FeatureId const feature(static_cast<DataModelIds::tagFeatureEnum>(kPrinterName));
  // The name is the value's keyword and the text it shows.
  ValueId const name = capabilities.GetValueIdForStringValue(feature, m_printerName, m_printerName);
  capabilities.AddSupportedFeatures(FeatureIdWithContext(), {feature}, true);
  capabilities.SetSupportedValues(FeatureIdWithContext(feature), {name}, false);
  integrator.GetDefaultSettings().GetOptionFeature(feature).SetValue(name, true, false);
}
