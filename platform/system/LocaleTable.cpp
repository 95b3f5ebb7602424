// The locales the layer knows, as data: the locales of the driver's text libraries and a few more.
#include "system/LocaleTable.h"

#include "tlmwin/unicode.h"

namespace tlm::platform {
namespace {

// lcid, name, ISO 639, ISO 3166, English language, English country, country code, measure,
// paper, decimal, thousand, ANSI and OEM code pages.
constexpr LocaleRow kLocales[] = {
    {1033, u"en-US", u"en", u"US", u"English", u"United States", 1, 1, 1, u".", u",", 1252, 437},
    {2057, u"en-GB", u"en", u"GB", u"English", u"United Kingdom", 44, 0, 9, u".", u",", 1252, 850},
    {4105, u"en-CA", u"en", u"CA", u"English", u"Canada", 2, 0, 1, u".", u",", 1252, 850},
    {3081, u"en-AU", u"en", u"AU", u"English", u"Australia", 61, 0, 9, u".", u",", 1252, 850},
    {1031, u"de-DE", u"de", u"DE", u"German", u"Germany", 49, 0, 9, u",", u".", 1252, 850},
    {3079, u"de-AT", u"de", u"AT", u"German", u"Austria", 43, 0, 9, u",", u"\u00A0", 1252, 850},
    {2055, u"de-CH", u"de", u"CH", u"German", u"Switzerland", 41, 0, 9, u".", u"'", 1252, 850},
    {1036, u"fr-FR", u"fr", u"FR", u"French", u"France", 33, 0, 9, u",", u"\u00A0", 1252, 850},
    {3084, u"fr-CA", u"fr", u"CA", u"French", u"Canada", 2, 0, 1, u",", u"\u00A0", 1252, 850},
    {2060, u"fr-BE", u"fr", u"BE", u"French", u"Belgium", 32, 0, 9, u",", u".", 1252, 850},
    {1040, u"it-IT", u"it", u"IT", u"Italian", u"Italy", 39, 0, 9, u",", u".", 1252, 850},
    {3082, u"es-ES", u"es", u"ES", u"Spanish", u"Spain", 34, 0, 9, u",", u".", 1252, 850},
    {2058, u"es-MX", u"es", u"MX", u"Spanish", u"Mexico", 52, 0, 1, u".", u",", 1252, 850},
    {1041, u"ja-JP", u"ja", u"JP", u"Japanese", u"Japan", 81, 0, 9, u".", u",", 932, 932},
    {1042, u"ko-KR", u"ko", u"KR", u"Korean", u"Korea", 82, 0, 9, u".", u",", 949, 949},
    {2052, u"zh-CN", u"zh", u"CN", u"Chinese", u"China", 86, 0, 9, u".", u",", 936, 936},
    {1028, u"zh-TW", u"zh", u"TW", u"Chinese", u"Taiwan", 886, 0, 9, u".", u",", 950, 950},
    {1043, u"nl-NL", u"nl", u"NL", u"Dutch", u"Netherlands", 31, 0, 9, u",", u".", 1252, 850},
    {2067, u"nl-BE", u"nl", u"BE", u"Dutch", u"Belgium", 32, 0, 9, u",", u".", 1252, 850},
    {1046, u"pt-BR", u"pt", u"BR", u"Portuguese", u"Brazil", 55, 0, 9, u",", u".", 1252, 850},
    {2070, u"pt-PT", u"pt", u"PT", u"Portuguese", u"Portugal", 351, 0, 9, u",", u"\u00A0", 1252, 850},
    {1053, u"sv-SE", u"sv", u"SE", u"Swedish", u"Sweden", 46, 0, 9, u",", u"\u00A0", 1252, 850},
    {1030, u"da-DK", u"da", u"DK", u"Danish", u"Denmark", 45, 0, 9, u",", u".", 1252, 850},
    {1044, u"nb-NO", u"nb", u"NO", u"Norwegian Bokm\u00E5l", u"Norway", 47, 0, 9, u",", u"\u00A0", 1252, 850},
    {1035, u"fi-FI", u"fi", u"FI", u"Finnish", u"Finland", 358, 0, 9, u",", u"\u00A0", 1252, 850},
    {1045, u"pl-PL", u"pl", u"PL", u"Polish", u"Poland", 48, 0, 9, u",", u"\u00A0", 1250, 852},
    {1029, u"cs-CZ", u"cs", u"CZ", u"Czech", u"Czechia", 420, 0, 9, u",", u"\u00A0", 1250, 852},
    {1038, u"hu-HU", u"hu", u"HU", u"Hungarian", u"Hungary", 36, 0, 9, u",", u"\u00A0", 1250, 852},
    {1049, u"ru-RU", u"ru", u"RU", u"Russian", u"Russia", 7, 0, 9, u",", u"\u00A0", 1251, 866},
    {1055, u"tr-TR", u"tr", u"TR", u"Turkish", u"Turkey", 90, 0, 9, u",", u".", 1254, 857},
};

constexpr LocaleRow kInvariant = {127, u"", u"iv", u"IV", u"Invariant Language", u"Invariant Country",
                                  1, 0, 9, u".", u",", 1252, 437};

}  // namespace

const LocaleRow* FindLocale(LCID lcid) {
  LCID language = lcid & 0xFFFF;
  if (language == kInvariant.lcid) return &kInvariant;
  for (const auto& row : kLocales)
    if (row.lcid == language) return &row;
  return nullptr;
}

const LocaleRow* FindLocale(std::u16string_view name) {
  std::u16string dashed(name);
  for (auto& c : dashed)
    if (c == u'_') c = u'-';
  for (const auto& row : kLocales)
    if (EqualsNoCase(dashed, row.name)) return &row;
  return nullptr;
}

const LocaleRow& InvariantLocale() { return kInvariant; }

}  // namespace tlm::platform
