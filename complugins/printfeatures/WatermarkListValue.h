// WatermarkListValue: the value that stands for one of the user's watermarks in a feature's list,
// shared by the watermark feature and the LAN-fax cover sheet's watermark list.
#pragma once

#include "CXString.h"
#include "ValueId.h"

class FeatureId;
class ICapabilitiesIntegrator;

/// The value of watermark `number` among `feature`'s values (its keyword the number), made on first
/// use. A value found from an earlier list takes the watermark's current name, so a watermark
/// renamed since shows its new one.
ValueId GetOrCreateWatermarkListValue(ICapabilitiesIntegrator& capabilities, FeatureId const& feature, int number,
                                      CXString const& name);
