// WatermarkListValue: the keyword of a watermark's value is its number in the watermark file.
#include "WatermarkListValue.h"

#include <string>

#include "DataModelIds.h"
#include "FeatureId.h"
#include "ICapabilitiesIntegrator.h"

// Uses the decimal digits of the number as the value's keyword, so watermark 12 is found again
// under "12" and the number can be parsed back from it. The display string is changed only when it
// differs from the given name.
ValueId GetOrCreateWatermarkListValue(ICapabilitiesIntegrator& capabilities, FeatureId const& feature, int number,
                                      CXString const& name) {
  std::string const digits = std::to_string(number);
  CXString const keyword(std::u16string(digits.begin(), digits.end()).c_str());
  ValueId const value =
      capabilities.GetOrCreateValue(feature, keyword, static_cast<DataModelIds::tagValueEnum>(ValueId::kWildcardValue), &name);
  if (value.GetDisplayString() != name) capabilities.ChangeValueDisplayString(value, name);
  return value;
}
