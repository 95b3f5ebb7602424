// Locales and languages of the host profile: the user's and system's LCIDs and UI languages,
// per-thread locale and UI language, GetLocaleInfoW/Ex and the LCID and name conversions. The
// user's measurement system and paper size are the profile's own settings.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "system/LocaleTable.h"
#include "system/Profile.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/system.h"
#include "tlmwin/unicode.h"

using namespace tlm::platform;

namespace {

thread_local std::optional<LCID> t_threadLocale;
thread_local std::optional<LANGID> t_threadUiLanguage;

LCID ProfileLcid(std::string_view key) {
  LCID lcid = ProfileNumber("locale", key, 0);
  if (FindLocale(lcid)) return lcid;
  if (const LocaleRow* row = FindLocale(Utf8ToUtf16(HostProfile::Get("locale", "language", "en-US")))) return row->lcid;
  return 1033;
}

LCID UserLcid() { return ProfileLcid("user_lcid"); }
LCID SystemLcid() { return ProfileLcid("system_lcid"); }

// The LCID a caller's value stands for; 0 for one the layer does not know.
LCID Resolve(LCID lcid) {
  switch (lcid) {
    case LOCALE_USER_DEFAULT:
    case LOCALE_NEUTRAL:
      return UserLcid();
    case LOCALE_SYSTEM_DEFAULT:
      return SystemLcid();
    default:
      return FindLocale(lcid) ? (lcid & 0xFFFF) : 0;
  }
}

// Locales whose clock shows 12 hours with AM and PM; every other locale of the table shows 24.
bool HasTwelveHourClock(const LocaleRow& row) {
  static constexpr const char16_t* kTwelveHour[] = {u"en-US", u"en-CA", u"en-AU", u"en-NZ", u"en-PH", u"en-IN"};
  for (const char16_t* name : kTwelveHour)
    if (std::u16string_view(row.name) == name) return true;
  return false;
}

// Numbers are written in decimal except the language id, which Windows writes as four hex digits.
std::u16string NumberText(DWORD item, DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, item == LOCALE_ILANGUAGE ? "%04x" : "%u", value);
  return Utf8ToUtf16(text);
}

// The numeric items of a locale; nothing for a text item. The user's own locale carries the
// profile's measurement and paper unless the caller asks for the locale's defaults.
std::optional<DWORD> NumberItem(const LocaleRow& row, DWORD item, bool userOverrides) {
  switch (item) {
    case LOCALE_ILANGUAGE:
      return row.lcid;
    case LOCALE_ICOUNTRY:
      return row.countryCode;
    case LOCALE_IMEASURE:
      if (userOverrides) return ProfileWord("locale", "measurement", row.measure ? "imperial" : "metric") == "metric" ? 0u : 1u;
      return row.measure;
    case LOCALE_IPAPERSIZE:
      if (userOverrides) return ProfileWord("locale", "paper", row.paperSize == 1 ? "letter" : "a4") == "letter" ? 1u : 9u;
      return row.paperSize;
    case LOCALE_ITIME: {
      // 1 for a 24-hour clock, 0 for a 12-hour one; the user's clock setting overrides the locale's.
      DWORD own = HasTwelveHourClock(row) ? 0u : 1u;
      if (!userOverrides) return own;
      std::string clock = ProfileWord("locale", "clock", "");
      return clock == "12" ? 0u : clock == "24" ? 1u : own;
    }
    case LOCALE_IDEFAULTANSICODEPAGE:
      return row.ansiCodePage;
    case LOCALE_IDEFAULTCODEPAGE:
      return row.oemCodePage;
    default:
      return std::nullopt;
  }
}

std::optional<std::u16string> TextItem(const LocaleRow& row, DWORD item) {
  switch (item) {
    case LOCALE_SENGLANGUAGE:
      return std::u16string(row.englishLanguage);
    case LOCALE_SENGCOUNTRY:
      return std::u16string(row.englishCountry);
    case LOCALE_SDECIMAL:
      return std::u16string(row.decimal);
    case LOCALE_STHOUSAND:
      return std::u16string(row.thousand);
    case LOCALE_SISO639LANGNAME:
      return std::u16string(row.language);
    case LOCALE_SISO3166CTRYNAME:
      return std::u16string(row.country);
    case LOCALE_SNAME:
      return std::u16string(row.name);
    default:
      return std::nullopt;
  }
}

// Copies a text with its terminator; the size protocol of the locale calls (characters).
int CopyOut(const std::u16string& text, LPWSTR buffer, int room) {
  int needed = static_cast<int>(text.size() + 1);
  if (room == 0) return needed;
  if (!buffer || room < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return needed;
}

int LocaleInfo(const LocaleRow& row, bool isUsers, DWORD type, LPWSTR data, int room) {
  if (room < 0 || (room > 0 && !data)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD item = type & ~(LOCALE_NOUSEROVERRIDE | LOCALE_RETURN_NUMBER);
  bool overrides = isUsers && !(type & LOCALE_NOUSEROVERRIDE);
  if (auto number = NumberItem(row, item, overrides)) {
    if (!(type & LOCALE_RETURN_NUMBER)) return CopyOut(NumberText(item, *number), data, room);
    constexpr int kUnits = sizeof(DWORD) / sizeof(WCHAR);
    if (room == 0) return kUnits;
    if (room < kUnits) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(data, &*number, sizeof(DWORD));
    return kUnits;
  }
  auto text = TextItem(row, item);
  if (!text || (type & LOCALE_RETURN_NUMBER)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  return CopyOut(*text, data, room);
}

}  // namespace

LCID GetUserDefaultLCID() { return UserLcid(); }
LCID GetSystemDefaultLCID() { return SystemLcid(); }
LANGID GetUserDefaultLangID() { return static_cast<LANGID>(UserLcid()); }
LANGID GetSystemDefaultLangID() { return static_cast<LANGID>(SystemLcid()); }

LANGID GetUserDefaultUILanguage() {
  DWORD language = ProfileNumber("locale", "ui_language", 0);
  return language && language <= 0xFFFF ? static_cast<LANGID>(language) : GetUserDefaultLangID();
}

LANGID GetSystemDefaultUILanguage() { return GetUserDefaultUILanguage(); }

LANGID GetThreadUILanguage() { return t_threadUiLanguage.value_or(GetUserDefaultUILanguage()); }

LANGID SetThreadUILanguage(LANGID LangId) {
  if (LangId == 0) {
    t_threadUiLanguage.reset();
    return GetThreadUILanguage();
  }
  if (!FindLocale(static_cast<LCID>(LangId))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  t_threadUiLanguage = LangId;
  return LangId;
}

LCID GetThreadLocale() { return t_threadLocale.value_or(UserLcid()); }

BOOL SetThreadLocale(LCID Locale) {
  LCID lcid = Resolve(Locale);
  if (!lcid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t_threadLocale = lcid;
  return TRUE;
}

int GetLocaleInfoW(LCID Locale, DWORD LCType, LPWSTR lpLCData, int cchData) {
  LCID lcid = Resolve(Locale);
  const LocaleRow* row = lcid ? FindLocale(lcid) : nullptr;
  if (!row) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return LocaleInfo(*row, lcid == UserLcid(), LCType, lpLCData, cchData);
}

int GetLocaleInfoEx(LPCWSTR lpLocaleName, DWORD LCType, LPWSTR lpLCData, int cchData) {
  if (!lpLocaleName) return GetLocaleInfoW(LOCALE_USER_DEFAULT, LCType, lpLCData, cchData);
  std::u16string_view name = View16(lpLocaleName);
  if (name.empty()) return LocaleInfo(InvariantLocale(), false, LCType, lpLCData, cchData);
  if (name == LOCALE_NAME_SYSTEM_DEFAULT) return GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LCType, lpLCData, cchData);
  const LocaleRow* row = FindLocale(name);
  if (!row) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return LocaleInfo(*row, row->lcid == UserLcid(), LCType, lpLCData, cchData);
}

int LCIDToLocaleName(LCID Locale, LPWSTR lpName, int cchName, DWORD dwFlags) {
  LCID lcid = Resolve(Locale);
  const LocaleRow* row = lcid ? FindLocale(lcid) : nullptr;
  if (!row || cchName < 0 || (cchName > 0 && !lpName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return CopyOut(row->name, lpName, cchName);
}

LCID LocaleNameToLCID(LPCWSTR lpName, DWORD dwFlags) {
  if (!lpName) return UserLcid();
  std::u16string_view name = View16(lpName);
  if (name.empty()) return LOCALE_INVARIANT;
  if (name == LOCALE_NAME_SYSTEM_DEFAULT) return SystemLcid();
  const LocaleRow* row = FindLocale(name);
  if (!row) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return row->lcid;
}

int GetUserDefaultLocaleName(LPWSTR lpLocaleName, int cchLocaleName) {
  if (!lpLocaleName || cchLocaleName <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return CopyOut(FindLocale(UserLcid())->name, lpLocaleName, cchLocaleName);
}
