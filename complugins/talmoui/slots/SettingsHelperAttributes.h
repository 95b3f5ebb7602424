// SettingsHelperAttributes: the two helper attributes applications read and set in place of the
// features behind them: "stapling.helper" over the finishing list and "output-color.helper"
// over the colour feature the printer offers.
#pragma once

#include "CXString.h"
#include "tlmwin/types.h"

class FeatureServices;

class SettingsHelperAttributes {
 public:
  explicit SettingsHelperAttributes(FeatureServices& services) : services_(services) {}

  /// Whether `name` is one of the helper attributes served here.
  static bool IsServed(CXString const& name);
  /// The helper's text into `text`; the interface's answer for an unsupported feature.
  HRESULT Get(CXString const& name, CXString& text) const;
  /// Sets the features behind the helper from its text; S_OK or the interface's refusal.
  HRESULT Set(CXString const& name, CXString const& text);

 private:
  HRESULT GetStapling(CXString& text) const;
  HRESULT GetColourOutput(CXString& text) const;
  HRESULT SetStapling(CXString const& text);
  HRESULT SetColourOutput(CXString const& text);

  FeatureServices& services_;
};
