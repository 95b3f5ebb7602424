// DriverVersionAttributes: which features are driver-version attributes.
#include "DriverVersionAttributes.h"

bool DriverVersionAttributes::IsDriverVersionAttributeFeature(SettingId const&, KindOfDriverDataEnum) { return false; }
