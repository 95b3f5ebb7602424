// FilterFeatureList: the look-up of a filter kind's fixed feature list (the saved-settings,
// default-settings and DEVMODE kinds keep one). Only the filter kinds include it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "SettingIdWithContext.h"

/// Whether the feature of the setting's leaf is one of `features`.
template <std::size_t N>
bool IsLeafFeatureInList(SettingIdWithContext const& setting, LONG const (&features)[N]) {
  return std::find(std::begin(features), std::end(features), setting.GetSetting().GetFeatureEnum()) !=
         std::end(features);
}
