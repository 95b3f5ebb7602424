// The LAN-fax feature's step for a fax-capable device: the fax features' capability links and
// supported lists, the cover-sheet watermark list from the fax watermark file, the private
// interface features with their values, the family's constraint set, the job-type rows and the
// fax defaults.
#include <memory>
#include <string>
#include <vector>

#include "BooleanFeatureRef.h"
#include "CpssSyntax.h"
#include "DriverLoadedContext.h"
#include "FeatureId.h"
#include "FeatureIdList.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "IntegerFeatureRef.h"
#include "LanFaxVerticalFeature.h"
#include "ListOfFeaturesRef.h"
#include "OperatingSystem.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"
#include "TalmoException.h"
#include "TextResourceLoader.h"
#include "ValueId.h"
#include "WatermarkListValue.h"
#include "WatermarkStore.h"

namespace {

using namespace DataModelIds;

/// A path of dictionary names, outermost first, separated by '/'.
FeatureIdWithContext Path(std::u16string_view names) {
  // The text is cut at each slash and the names are pushed in turn: "a/b" pushes a (start 0, end
  // 1), then b (start 2, end 3), and stops when start reaches 4. Because the test is `<=`, empty
  // text still pushes one empty name, and so does a trailing slash. The job itself is therefore
  // given as a default-constructed path, not as Path(u"").
  FeatureIdWithContext path;
  std::size_t start = 0;
  while (start <= names.size()) {
    std::size_t end = names.find(u'/', start);
    if (end == std::u16string_view::npos) end = names.size();
    // A view need not end in a null character, so each piece is copied into a string before its
    // c_str() is taken.
    std::u16string const name(names.substr(start, end - start));
    path.PushSetting(FeatureId(CXString(name.c_str())));
    start = end + 1;
  }
  return path;
}

// A keyword is looked up among the values of the feature the path ends in; the outer names play no
// part in the lookup.
ValueId Value(FeatureIdWithContext const& path, std::u16string_view keyword) {
  return ValueId::GetValueIdForStringValue(path.GetFeatureId(), CXString(std::u16string(keyword).c_str()));
}

std::vector<ValueId> Values(FeatureIdWithContext const& path, std::initializer_list<std::u16string_view> keywords) {
  std::vector<ValueId> values;
  for (std::u16string_view keyword : keywords) values.push_back(Value(path, keyword));
  return values;
}

// Each entry is one dictionary name, not a slash-separated path; the collection it belongs to is
// passed separately to AddSupportedFeatures.
std::vector<FeatureId> Features(std::initializer_list<std::u16string_view> names) {
  std::vector<FeatureId> features;
  for (std::u16string_view name : names) features.push_back(FeatureId(CXString(std::u16string(name).c_str())));
  return features;
}

// A value to be created with a fixed name and number. Both must stay stable: the name of a
// default-phonebook value is what StorePreference writes to the registry, and ReadPreferenceOption
// accepts only numbers 20239 to 20241 when reading it back.
struct PrivateValue {
  WCHAR const* name;
  LONG number;
};

// One row of the tables below, from which MakeFeatures creates a feature. The preferences code
// addresses some of these features by number alone (2298, 2302 and 2304), so a number changed here
// must change there too.
struct PrivateFeature {
  WCHAR const* name;
  LONG number;
  AttributeValue::AttributeValueEnum syntax;
  WCHAR const* memberIf;  // the job holds it only when this path is supported (null: always)
  // Filled only for option features; MakeFeatures sets no supported values for a row where this is
  // empty.
  std::vector<PrivateValue> values;
};

/// The private features of the job, in the order they are made.
std::vector<PrivateFeature> const& JobFeatures() {
  // Built at the first call and kept for the life of the module, so the returned reference stays
  // valid. The two rows with a condition are Booleans without values.
  static std::vector<PrivateFeature> const features = {
      {u"tlmd-priv-ui-lanfax-personal-phonebook", 2301, AttributeValue::AVTE_STRING, nullptr, {}},
      {u"tlmd-priv-ui-lanfax-shared-phonebook", 2302, AttributeValue::AVTE_STRING, nullptr, {}},
      {u"tlmd-priv-ui-lanfax-usecreditcard", 2300, AttributeValue::AVTE_BOOLEAN, u"fax-out-col/sender-col/charge-number", {}},
      {u"tlmd-priv-ui-lanfax-useprefix", 2299, AttributeValue::AVTE_BOOLEAN, u"tlmd-lanfax-prefix", {}},
      {u"tlmd-priv-ui-lanfax-default-phonebook-options", 2304, AttributeValue::AVTE_OPTION, nullptr,
       {{u"tlmd-priv-ui-default-phonebook-ldap", 20239},
        {u"tlmd-priv-ui-default-phonebook-personal", 20240},
        {u"tlmd-priv-ui-default-phonebook-shared", 20241}}},
      {u"tlmd-priv-ui-lanfax-phonebook-options", 2303, AttributeValue::AVTE_OPTION, nullptr,
       {{u"tlmd-priv-ui-phonebook-ldap", 20236}, {u"tlmd-priv-ui-phonebook-personal", 20237}, {u"tlmd-priv-ui-phonebook-shared", 20238}}},
  };
  return features;
}

/// The private members of each recipient.
std::vector<PrivateFeature> const& RecipientFeatures() {
  static std::vector<PrivateFeature> const features = {
      {u"tlmd-priv-ui-lanfax-recipient-id", 2316, AttributeValue::AVTE_INTEGER, nullptr, {}},
      {u"tlmd-priv-ui-lanfax-recipient-type", 2317, AttributeValue::AVTE_OPTION, nullptr,
       {{u"tlmd-priv-ui-lanfax-recipient-personal-group", 20248},
        {u"tlmd-priv-ui-lanfax-recipient-personal-entry", 20249},
        {u"tlmd-priv-ui-lanfax-recipient-shared-group", 20250},
        {u"tlmd-priv-ui-lanfax-recipient-shared-entry", 20251},
        {u"tlmd-priv-ui-lanfax-recipient-ldap-entry", 20252}}},
  };
  return features;
}

/// The LDAP status and the two cover-sheet watermark buttons, each added to the job on its own.
std::vector<PrivateFeature> const& LateJobFeatures() {
  static std::vector<PrivateFeature> const features = {
      {u"tlmd-priv-ui-lanfax-ldap-status", 2298, AttributeValue::AVTE_OPTION, nullptr,
       {{u"tlmd-priv-ui-lanfax-ldap-status-disabled", 20245},
        {u"tlmd-priv-ui-lanfax-ldap-status-enabled", 20246},
        {u"tlmd-priv-ui-lanfax-ldap-status-unavailable", 20247}}},
      {u"tlmd-priv-ui-lanfax-cs-watermark-edit", 2150, AttributeValue::AVTE_BOOLEAN, nullptr, {}},
      {u"tlmd-priv-ui-lanfax-cs-watermark-delete", 2151, AttributeValue::AVTE_BOOLEAN, nullptr, {}},
  };
  return features;
}

/// One policy set for every LAN-fax private feature: kept by the feature, never in a DEVMODE,
/// saved settings or defaults.
FeatureId Create(ICapabilitiesIntegrator& caps, PrivateFeature const& feature) {
  // Rows differ only in name, number and syntax. A feature that must be saved or carried in a
  // DEVMODE cannot be made through this function without changing the policy of the others.
  return caps.GetOrCreateFeature(
      CXString(feature.name), static_cast<tagFeatureEnum>(feature.number), feature.syntax, RE_MAY_BE_REQUIRED,
      ME_ALWAYS_MUTABLE, CDE_NOT_CODE_DRIVEN, SIDE_OMIT_FROM_DEVMODE, LDE_LOAD_DEVMODE_IGNORES,
      SSSE_OMIT_FROM_SAVED_SETTINGS, LSSE_LOAD_SETTINGS_IGNORES, SDSE_OMIT_FROM_DEFAULT_SETTINGS,
      LDSE_LOAD_DEFAULT_SETTINGS_IGNORES, DDSE_DRIVER_DEFAULTS_IGNORES, SLPE_NOT_IN_STOCK_LIST, VCE_FULLY_VALIDATED,
      PFE_NOT_A_PARENT, MPE_NOT_A_PARENT, DNE_NO_DEFAULT_NAME, CpssSyntax(CpssSyntax::ECPSS_INVALID), FeatureIdList(),
      DM_MODE_DOCUMENT);
}

/// Makes the features, each member of `context` (conditionally where it says), then their values.
void MakeFeatures(ICapabilitiesIntegrator& caps, std::vector<PrivateFeature> const& features,
                  FeatureIdWithContext const& context, bool oneByOne) {
  // `made` runs parallel to `features`, index for index, and the second loop relies on that.
  // `members` holds only the rows whose condition is met, so its indexes must not be used that
  // way.
  std::vector<FeatureId> made, members;
  for (PrivateFeature const& feature : features) {
    FeatureId const id = Create(caps, feature);
    made.push_back(id);
    // The null test has to come first, since Path would otherwise build a view from a null
    // pointer. The feature has been created by this point either way; the condition decides only
    // its membership.
    if (!feature.memberIf || caps.IsFeatureSupported(Path(feature.memberIf), true, true)) {
      if (oneByOne) caps.AddSupportedFeature(context, id, true);
      else members.push_back(id);
    }
  }
  if (!members.empty()) caps.AddSupportedFeatures(context, members, true);
  // Values are set in a second pass, after the features have been made members of the context.
  // This pass does not look at memberIf, so an option feature given a condition would get its
  // values even where it was not made a member.
  for (std::size_t i = 0; i < features.size(); ++i) {
    if (features[i].values.empty()) continue;
    std::vector<ValueId> values;
    for (PrivateValue const& value : features[i].values)
      values.push_back(caps.GetOrCreateValue(made[i], CXString(value.name), static_cast<tagValueEnum>(value.number), nullptr));
    // The context is copied for each feature; pushing onto one shared path would nest each feature
    // below the one before it.
    FeatureIdWithContext path = context;
    path.PushSetting(made[i]);
    caps.SetSupportedValues(path, values, false);
  }
}

bool InSpooler() { return DriverLoadedContext().IsSpoolerContext(); }

constexpr WCHAR kCoversheetWatermark[] = u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-watermark";
/// The text of the no-watermark value in the plug-in's language table.
constexpr ULONGLONG kNoWatermarkText = 201;
// Used both as the buffer's size and as the limit passed to xWmFindWatermark, counted in
// characters, not bytes.
constexpr int kWatermarkNameCharacters = 1024;
/// The mailbox number of a recipient without a mailbox.
constexpr int kNoMailbox = 5001;

}  // namespace

// Works from the outside in: the device's fax features and the watermark list first, then
// collection members and their values, then the private features, and last the constraints and
// defaults. Only the first block catches TalmoException; one thrown later reaches the caller.
void LanFaxVerticalFeature::AddPrivateFeatures() {
  if (!m_pIntegratorInterfaces) return;
  ICapabilitiesIntegrator& caps = m_pIntegratorInterfaces->GetCapabilitiesIntegrator();
  FeatureIdWithContext const job;
  // One try covers all three steps, so a failure in the first link also skips the second link and
  // the media sizes.
  try {
    caps.LinkCapabilities(Path(u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-watermark-drawmode"),
                          Path(u"tlmd-watermark-drawmode"));
    caps.LinkCapabilities(Path(u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-watermark-type"),
                          Path(u"tlmd-watermark-type"));
    FeatureIdWithContext const mediaSize = Path(u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-media-size");
    caps.SetSupportedValues(mediaSize, Values(mediaSize, {u"na-letter", u"iso-a4"}), false);
  } catch (TalmoException const&) {
    // A dictionary without these fax features leaves their capabilities as the device gave them.
  }
  // The spooler has no user whose watermark file it could read.
  RefreshCoversheetWatermarkValues(false, !InSpooler(), 0);

  // This must come before MakeFeatures, because the row for tlmd-priv-ui-lanfax-useprefix joins
  // the job only if tlmd-lanfax-prefix is already supported.
  caps.AddSupportedFeatures(job,
                            Features({u"tlmd-lanfax-prefix", u"tlmd-lanfax-add-duplicate-recipients-prompt",
                                      u"tlmd-lanfax-remove-recipient-prompt", u"tlmd-lanfax-persist-recipients",
                                      u"tlmd-lanfax-persist-coversheet-notes"}),
                            true);
  // The cover-sheet collection becomes a member of fax-out-col here, before the next call adds
  // members to the collection itself.
  caps.AddSupportedFeatures(Path(u"fax-out-col"),
                            Features({u"tlmd-lanfax-firsttime", u"tlmd-lanfax-recipientinfo", u"tlmd-lanfax-senderinfo",
                                      u"tlmd-lanfax-coversheet", u"tlmd-lanfax-coversheet-col", u"tlmd-media-size-option"}),
                            true);
  caps.AddSupportedFeatures(
      Path(u"fax-out-col/tlmd-lanfax-coversheet-col"),
      Features({u"tlmd-lanfax-coversheet-text", u"tlmd-lanfax-coversheet-name", u"tlmd-lanfax-coversheet-organization",
                u"tlmd-lanfax-coversheet-voicenumber", u"tlmd-lanfax-coversheet-faxnumber", u"tlmd-lanfax-coversheet-email",
                u"tlmd-lanfax-coversheet-watermark", u"tlmd-lanfax-coversheet-notes", u"tlmd-lanfax-coversheet-media-size-x",
                u"tlmd-lanfax-coversheet-media-size-y", u"tlmd-lanfax-coversheet-watermark-drawmode",
                u"tlmd-lanfax-coversheet-watermark-type", u"tlmd-lanfax-coversheet-media-size"}),
      true);

  // The braced lists live as long as the local array, because aggregate initialization extends the
  // life of their backing storage. With a constructor added to this struct, that storage would be
  // gone before the loop below reads it.
  struct Replaced {
    WCHAR const* path;
    std::initializer_list<std::u16string_view> values;
  } const replaced[] = {
      {u"fax-out-col/tlmd-lanfax-recipientinfo",
       {u"lanfax-recipientinfo-show", u"lanfax-recipientinfo-hide", u"lanfax-recipientinfo-custom"}},
      {u"fax-out-col/tlmd-lanfax-senderinfo", {u"lanfax-senderinfo-show", u"lanfax-senderinfo-hide", u"lanfax-senderinfo-custom"}},
      {u"fax-out-col/tlmd-lanfax-coversheet", {u"lanfax-coversheet-off", u"lanfax-coversheet-on"}},
      // These three start at the cover-sheet collection.
      {u"tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-watermark-drawmode", {u"background", u"foreground", u"blended"}},
      {u"tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-watermark-type", {u"wm-type-none", u"wm-type-bitmap", u"wm-type-text"}},
      {u"tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-media-size",
       {u"iso-a4", u"iso-a3", u"iso-a5", u"iso-b4", u"iso-b5", u"invoice", u"na-letter", u"folio", u"na-legal", u"ledger",
        u"unspecified"}},
  };
  for (Replaced const& r : replaced) {
    FeatureIdWithContext const path = Path(r.path);
    std::vector<ValueId> values;
    // "unspecified" is not looked up as a keyword but becomes a default-constructed ValueId; the
    // other keywords are resolved against the feature the row's path ends in.
    for (std::u16string_view keyword : r.values)
      values.push_back(keyword == u"unspecified" ? ValueId() : Value(path, keyword));
    caps.SetSupportedValues(path, values, false);
  }

  // The three tables differ in context and manner: job members added in one call, members of each
  // recipient, and job members added one at a time.
  MakeFeatures(caps, JobFeatures(), job, false);
  MakeFeatures(caps, RecipientFeatures(), Path(u"fax-out-col/recipients-col"), false);
  MakeFeatures(caps, LateJobFeatures(), job, true);

  AddLanFaxConstraintSets();
  AddJobTypeConstraints();
  // Defaults come last since they find values by keyword, among them private ones such as
  // tlmd-priv-ui-phonebook-personal that MakeFeatures has only just created.
  SetLanFaxDefaults();
}

// Fills the default settings through small helpers that each take a slash-separated path. The
// option helper uses the same path to resolve the keyword and to reach the setting, so a keyword
// must belong to the feature its path ends in.
void LanFaxVerticalFeature::SetLanFaxDefaults() {
  if (!m_pIntegratorInterfaces) return;
  ListOfFeaturesRef defaults = m_pIntegratorInterfaces->GetDefaultSettings();
  auto option = [&](WCHAR const* path, WCHAR const* keyword) {
    FeatureIdWithContext const p = Path(path);
    defaults.GetOptionFeature(p).SetValue(Value(p, keyword), true, false);
  };
  auto boolean = [&](WCHAR const* path, bool value) { defaults.GetBooleanFeature(Path(path)).SetValue(value); };
  auto text = [&](WCHAR const* path) { defaults.GetStringFeature(Path(path)).SetValue(CXString()); };
  auto integer = [&](WCHAR const* path, int value) { defaults.GetIntegerFeature(Path(path)).SetValue(value); };

  option(u"fax-out-col/tlmd-lanfax-coversheet", u"lanfax-coversheet-off");
  option(u"fax-out-col/tlmd-lanfax-recipientinfo", u"lanfax-recipientinfo-show");
  option(u"fax-out-col/tlmd-lanfax-senderinfo", u"lanfax-senderinfo-show");
  boolean(u"tlmd-priv-ui-lanfax-useprefix", false);
  boolean(u"tlmd-priv-ui-lanfax-usecreditcard", false);
  option(u"fax-out-col/confirmation-sheet", u"after-all-recipients");
  option(u"fax-out-col/output-quality", u"fine");
  option(u"fax-out-col/send-speed", u"g3-auto");
  boolean(u"tlmd-lanfax-add-duplicate-recipients-prompt", true);
  boolean(u"tlmd-lanfax-remove-recipient-prompt", true);
  boolean(u"tlmd-lanfax-persist-recipients", false);
  boolean(u"tlmd-lanfax-persist-coversheet-notes", false);
  // LoadPreferences replaces this value only when the registry holds the keyword of one of the
  // feature's three values; an empty or foreign keyword leaves it alone.
  option(u"tlmd-priv-ui-lanfax-default-phonebook-options", u"tlmd-priv-ui-default-phonebook-personal");
  option(u"tlmd-priv-ui-lanfax-phonebook-options", u"tlmd-priv-ui-phonebook-personal");
  text(u"tlmd-priv-ui-lanfax-personal-phonebook");
  text(u"tlmd-priv-ui-lanfax-shared-phonebook");
  // A new recipient: no phonebook entry behind it, empty fields, and no mailbox (5001, since 0
  // names a mailbox).
  FeatureIdWithContext const recipients = Path(u"fax-out-col/recipients-col");
  // The defaults decide which path stands for a recipient's default entry. Members are then set
  // through `entry` and named relative to it, without the leading fax-out-col/recipients-col.
  std::unique_ptr<FeatureIdWithContext> const entryPath = defaults.GetAppropriateFeatureForDefaults(recipients);
  ListOfFeaturesRef entry = defaults.GetListOfFeatures(*entryPath);
  entry.GetIntegerFeature(Path(u"tlmd-priv-ui-lanfax-recipient-id")).SetValue(-1);
  for (WCHAR const* member : {u"recipient-name", u"destination-uri", u"recipient-organization",
                              u"recipient-voice-phone-number", u"recipient-email-address"})
    entry.GetStringFeature(Path(member)).SetValue(CXString());
  entry.GetIntegerFeature(Path(u"recipient-mailbox-number")).SetValue(kNoMailbox);
  FeatureIdWithContext const recipientType = Path(u"tlmd-priv-ui-lanfax-recipient-type");
  entry.GetOptionFeature(recipientType)
      .SetValue(Value(recipientType, u"tlmd-priv-ui-lanfax-recipient-personal-entry"), true, false);
  // A metric country gets iso-a4 and others na-letter, the two sizes AddPrivateFeatures lists for
  // this same path.
  option(u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-media-size",
         OperatingSystem().IsMetricCountry() ? u"iso-a4" : u"na-letter");
  UpdateCoversheetMediaDimensions(defaults);
  // The joined string is a temporary that lasts until the end of the statement, so the pointer
  // from c_str() is good for the call but must not be kept. For "name" the path ends in
  // tlmd-lanfax-coversheet-name.
  for (WCHAR const* member : {u"name", u"organization", u"voicenumber", u"faxnumber", u"email", u"text", u"notes"})
    text((std::u16string(u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-") + member).c_str());
  // Set by number and not through the option helper, because the name of this value is text loaded
  // from the language table and no fixed keyword would find it.
  defaults.GetOptionFeature(Path(kCoversheetWatermark))
      .SetValue(ValueId(static_cast<tagValueEnum>(GetNoWatermarkValue())), true, false);
  option(u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-watermark-drawmode", u"blended");
  option(u"fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-watermark-type", u"wm-type-none");
  text(u"ldap-col/ldap-primary-host");
  // 389 is the standard LDAP port. CopyLDAPSettings skips a port of 0 or one above 65535, so a
  // printer with no stored port keeps the number it already had.
  integer(u"ldap-col/ldap-primary-port", 389);
  text(u"ldap-col/ldap-backup-host");
  integer(u"ldap-col/ldap-backup-port", 389);
  // Matches ServerTypeValue, which also answers `other` for a server kind it does not know.
  option(u"ldap-col/ldap-server-type", u"other");
  option(u"tlmd-priv-ui-lanfax-ldap-status", u"tlmd-priv-ui-lanfax-ldap-status-disabled");
  for (WCHAR const* member : {u"search-root", u"login-name", u"lookup-name", u"email-address", u"lookup-phone", u"home",
                              u"business-office", u"city", u"state", u"zip", u"country", u"fax-number"})
    text((std::u16string(u"ldap-col/ldap-") + member).c_str());
}

// Position 0 stands for no watermark. Once its value is cached in m_noWatermarkValue, that number
// is returned and `name` is ignored; any other position goes to the capabilities integrator.
// Without the integrator interfaces the answer is kUnspecifiedValue.
LONG LanFaxVerticalFeature::GetOrCreateWatermarkValue(int position, CXString const& name) {
  if (position == 0 && m_noWatermarkValue != 0) return m_noWatermarkValue;
  if (!m_pIntegratorInterfaces) return kUnspecifiedValue;
  return GetOrCreateWatermarkListValue(m_pIntegratorInterfaces->GetCapabilitiesIntegrator(),
                                       Path(kCoversheetWatermark).GetFeatureId(), position, name)
      .GetValueEnum();
}

// Position 0, no watermark, exists without a look at the file, and a negative position never does.
// Any other position must be found in the file with a name that is not empty, the same rule by
// which RefreshCoversheetWatermarkValues leaves unnamed entries out.
bool LanFaxVerticalFeature::CoversheetWatermarkExists(int position) {
  if (position == 0) return true;
  if (position < 0) return false;
  std::vector<WCHAR> name(kWatermarkNameCharacters, 0);
  // The lookup also reports the next position, which is of no use here.
  int next = 0;
  if (!xWmFindWatermark(GetFaxWatermarkIniPath(), position, name.data(), kWatermarkNameCharacters, &next)) return false;
  return name[0] != 0;
}

// Without `add`, the supported list is rebuilt: no watermark first, then the named entries met on
// a walk through the file. With `add`, only the entry at `position` is read and joined to the
// existing list. The result is the value at `position`, or no watermark if it was not met. For
// example, a rebuild for position 5 whose walk goes from an unnamed 0 to 2, 5 and back to 0 lists
// no watermark, 2 and 5, and returns the value of 5.
LONG LanFaxVerticalFeature::RefreshCoversheetWatermarkValues(bool add, bool enumerate, int position) {
  LONG result = kUnspecifiedValue;
  if (!m_pIntegratorInterfaces) return result;
  std::vector<ValueId> list;
  int current = position;
  if (!add) {
    m_noWatermarkValue = GetOrCreateWatermarkValue(0, TextResourceLoader::LoadStringW(kNoWatermarkText));
    list.push_back(ValueId(static_cast<tagValueEnum>(m_noWatermarkValue)));
    // The walk starts at 0 whatever was asked for; `position` is kept unchanged so that the loop
    // can recognize the wanted entry.
    current = 0;
  }
  // When adding, the cached value may still be 0 because no rebuild has run yet;
  // GetNoWatermarkValue then supplies the fallback.
  result = m_noWatermarkValue ? m_noWatermarkValue : GetNoWatermarkValue();
  CXString const ini = GetFaxWatermarkIniPath();
  // With `enumerate` false, as in the spooler, or with no file path, a rebuild leaves no watermark
  // as the one supported value.
  if (enumerate && !ini.IsEmpty()) {
    std::vector<WCHAR> name(kWatermarkNameCharacters, 0);
    do {
      // The buffer is reused, so without this reset an entry that writes no name could be listed
      // under the previous entry's name.
      name[0] = 0;
      // A negative start value ends the walk if the lookup succeeds without setting a next
      // position.
      int next = -2;
      if (!xWmFindWatermark(ini, current, name.data(), kWatermarkNameCharacters, &next)) break;
      // An unnamed entry gets no value, but the walk still goes on to the position after it.
      if (name[0] != 0) {
        LONG const value = GetOrCreateWatermarkValue(current, CXString(name.data()));
        list.push_back(ValueId(static_cast<tagValueEnum>(value)));
        if (current == position) result = value;
      }
      if (add) break;
      current = next;
    } while (current > 0);
  }
  // The last argument chooses between extending the list and replacing it. It runs even when
  // nothing was read, so a rebuild also drops watermarks that are no longer in the file.
  m_pIntegratorInterfaces->GetCapabilitiesIntegrator().SetSupportedValues(Path(kCoversheetWatermark), list, add);
  return result;
}
