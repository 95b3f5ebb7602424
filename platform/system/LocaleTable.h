// The locales the layer knows: one row of data per locale, looked up by LCID or by name.
#pragma once

#include <string_view>

#include "tlmwin/types.h"

namespace tlm::platform {

/// One locale's answers.
struct LocaleRow {
  LCID lcid;
  const char16_t* name;         // "en-US"
  const char16_t* language;     // ISO 639
  const char16_t* country;      // ISO 3166
  const char16_t* englishLanguage;
  const char16_t* englishCountry;
  DWORD countryCode;            // the telephone country code Windows reports as LOCALE_ICOUNTRY
  DWORD measure;                // 0 metric, 1 US
  DWORD paperSize;              // 1 Letter, 9 A4
  const char16_t* decimal;
  const char16_t* thousand;
  DWORD ansiCodePage;
  DWORD oemCodePage;
};

/// The row of an LCID (its sort bits ignored), or null.
const LocaleRow* FindLocale(LCID lcid);
/// The row of a name ("en-US", without case; "en_US" as well), or null.
const LocaleRow* FindLocale(std::u16string_view name);
/// The row of the invariant locale.
const LocaleRow& InvariantLocale();

}  // namespace tlm::platform
