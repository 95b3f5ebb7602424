// Locale answers for a few host profiles, the size protocol, names and per-thread settings.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/system.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::platform::HostProfile;
using tlm::platform::Utf16ToUtf8;

std::string Item(LCID lcid, DWORD type) {
  WCHAR text[80];
  return GetLocaleInfoW(lcid, type, text, 80) ? Utf16ToUtf8(text) : "<fail>";
}

DWORD Number(LCID lcid, DWORD type) {
  DWORD value = 0xDEAD;
  EXPECT_EQ(GetLocaleInfoW(lcid, type | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&value), 2), 2);
  return value;
}

void UseProfile(const char* lcid, const char* measurement, const char* paper) {
  HostProfile::Set("locale", "user_lcid", lcid);
  HostProfile::Set("locale", "measurement", measurement);
  HostProfile::Set("locale", "paper", paper);
}

TEST(Locale, UserLocaleCarriesTheProfilesUnitsAndPaper) {
  tlm::testing::TempRoot root;
  struct Case {
    const char* lcid;
    const char* measurement;
    const char* paper;
    const char* name;
    const char* measure;
    DWORD paperSize;
    const char* decimal;
    const char* ansi;
    const char* country;
  } cases[] = {
      {"1033", "imperial", "Letter", "en-US", "1", 1, ".", "1252", "1"},
      {"1033", "metric", "A4", "en-US", "0", 9, ".", "1252", "1"},
      {"1031", "metric", "A4", "de-DE", "0", 9, ",", "1252", "49"},
      {"1041", "metric", "A4", "ja-JP", "0", 9, ".", "932", "81"},
      {"2057", "metric", "Letter", "en-GB", "0", 1, ".", "1252", "44"},
  };
  for (const auto& c : cases) {
    UseProfile(c.lcid, c.measurement, c.paper);
    EXPECT_EQ(GetUserDefaultLCID(), static_cast<LCID>(std::stoul(c.lcid)));
    EXPECT_EQ(Item(LOCALE_USER_DEFAULT, LOCALE_SNAME), c.name);
    EXPECT_EQ(Item(LOCALE_USER_DEFAULT, LOCALE_IMEASURE), c.measure) << c.name << " " << c.measurement;
    EXPECT_EQ(Number(LOCALE_USER_DEFAULT, LOCALE_IPAPERSIZE), c.paperSize) << c.name << " " << c.paper;
    EXPECT_EQ(Item(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), c.decimal);
    EXPECT_EQ(Item(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE), c.ansi);
    EXPECT_EQ(Item(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY), c.country);
    EXPECT_EQ(Item(GetUserDefaultLCID(), LOCALE_IMEASURE), c.measure);  // the user's locale by number
    std::string name(c.name);
    EXPECT_EQ(Item(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME), name.substr(0, 2));
    EXPECT_EQ(Item(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME), name.substr(3));
  }
  // The locale's own defaults, without the user's settings.
  UseProfile("1033", "metric", "A4");
  EXPECT_EQ(Item(LOCALE_USER_DEFAULT, LOCALE_IMEASURE | LOCALE_NOUSEROVERRIDE), "1");
  EXPECT_EQ(Item(1036, LOCALE_IMEASURE), "0");
  EXPECT_EQ(Item(1036, LOCALE_SENGLANGUAGE), "French");
  EXPECT_EQ(Item(1036, LOCALE_ILANGUAGE), "040c");
  EXPECT_EQ(Number(1036, LOCALE_ILANGUAGE), 1036u);
  EXPECT_EQ(Item(LOCALE_INVARIANT, LOCALE_SNAME), "");
}

TEST(Locale, SizeProtocolAndErrors) {
  tlm::testing::TempRoot root;
  UseProfile("1031", "metric", "A4");
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SNAME, nullptr, 0), 6);
  WCHAR small[5];
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SNAME, small, 5), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(GetLocaleInfoW(0x9999, LOCALE_SNAME, small, 5), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DWORD value;
  EXPECT_EQ(GetLocaleInfoW(1033, LOCALE_SNAME | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&value), 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  EXPECT_EQ(GetLocaleInfoW(1033, 0x7777, small, 5), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  WCHAR text[16];
  EXPECT_EQ(GetLocaleInfoEx(u"fr-FR", LOCALE_SDECIMAL, text, 16), 2);
  EXPECT_EQ(Utf16ToUtf8(text), ",");
  EXPECT_EQ(GetLocaleInfoEx(nullptr, LOCALE_SNAME, text, 16), 6);
  EXPECT_EQ(Utf16ToUtf8(text), "de-DE");
  EXPECT_EQ(GetUserDefaultLocaleName(text, 16), 6);
  EXPECT_EQ(GetUserDefaultLocaleName(text, 3), 0);
}

TEST(Locale, NamesAndNumbersConvertBothWays) {
  tlm::testing::TempRoot root;
  struct Case {
    LCID lcid;
    const char16_t* name;
  } cases[] = {{1033, u"en-US"}, {2057, u"en-GB"}, {1031, u"de-DE"}, {1036, u"fr-FR"}, {1040, u"it-IT"},
               {3082, u"es-ES"}, {1041, u"ja-JP"}, {1042, u"ko-KR"}, {2052, u"zh-CN"}, {1028, u"zh-TW"},
               {1043, u"nl-NL"}, {1046, u"pt-BR"}};
  for (const auto& c : cases) {
    WCHAR name[LOCALE_NAME_MAX_LENGTH];
    ASSERT_EQ(LCIDToLocaleName(c.lcid, name, LOCALE_NAME_MAX_LENGTH, 0), 6);
    EXPECT_EQ(std::u16string(name), c.name);
    EXPECT_EQ(LocaleNameToLCID(c.name, 0), c.lcid);
  }
  EXPECT_EQ(LocaleNameToLCID(u"EN-us", 0), 1033u);
  EXPECT_EQ(LocaleNameToLCID(u"xx-YY", 0), 0u);
  EXPECT_EQ(LocaleNameToLCID(u"", 0), static_cast<LCID>(LOCALE_INVARIANT));
}

TEST(Locale, ThreadSettingsBelongToTheirThread) {
  tlm::testing::TempRoot root;
  UseProfile("1033", "imperial", "Letter");
  HostProfile::Set("locale", "ui_language", "1033");
  EXPECT_EQ(GetThreadUILanguage(), 1033);
  EXPECT_EQ(SetThreadUILanguage(1031), 1031);
  ASSERT_TRUE(SetThreadLocale(1036));
  EXPECT_EQ(GetThreadLocale(), 1036u);
  std::thread([] {
    EXPECT_EQ(GetThreadUILanguage(), 1033);
    EXPECT_EQ(GetThreadLocale(), 1033u);
  }).join();
  EXPECT_EQ(GetThreadUILanguage(), 1031);
  EXPECT_EQ(SetThreadUILanguage(0), 1033);
  EXPECT_FALSE(SetThreadLocale(0x9999));
  ASSERT_TRUE(SetThreadLocale(LOCALE_USER_DEFAULT));
  EXPECT_EQ(GetThreadLocale(), 1033u);
  EXPECT_EQ(GetUserDefaultLangID(), 1033);
  EXPECT_EQ(GetSystemDefaultUILanguage(), 1033);
}

}  // namespace

TEST(Locale, ClockFormatFollowsTheLocaleUnlessTheUserSetsOne) {
  tlm::testing::TempRoot root;
  struct Case {
    const char* lcid;
    const char* clock;  // the profile's clock setting; "" for none
    const char* user;   // LOCALE_ITIME of the user's locale
    const char* own;    // the same without the user's settings
  } cases[] = {
      {"1033", "", "0", "0"},    // en-US: 12 hours
      {"1031", "", "1", "1"},    // de-DE: 24 hours
      {"1033", "24", "1", "0"},  // the user's setting wins over the locale's
      {"1031", "12", "0", "1"},
  };
  for (const Case& c : cases) {
    HostProfile::Set("locale", "user_lcid", c.lcid);
    HostProfile::Set("locale", "clock", c.clock);
    EXPECT_EQ(Item(LOCALE_USER_DEFAULT, LOCALE_ITIME), c.user) << c.lcid << " " << c.clock;
    EXPECT_EQ(Item(LOCALE_USER_DEFAULT, LOCALE_ITIME | LOCALE_NOUSEROVERRIDE), c.own) << c.lcid << " " << c.clock;
  }
  // Three characters hold the answer with its terminator, as callers size it.
  WCHAR text[3];
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, text, 3), 2);
}
