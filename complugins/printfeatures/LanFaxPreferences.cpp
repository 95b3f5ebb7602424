// The LAN-fax feature's per-user fax preferences (kept in the registry below the printer's key)
// and the directory settings of the fax dialog, copied from the printer's LDAP phonebook
// settings, with the number of recipients a fax may have.
#include <exception>
#include <iterator>
#include <new>

#include "BooleanFeatureRef.h"
#include "EventId.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "IntegerFeatureRef.h"
#include "LDAPPhonebook.h"
#include "LanFaxVerticalFeature.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "StringFeatureRef.h"
#include "TalmoException.h"
#include "User.h"
#include "ValueId.h"

namespace {

using namespace DataModelIds;

constexpr WCHAR kApplicationName[] = u"PrinterDriver";
constexpr char16_t kSourceFile[] = u"complugins\\lanfaxverticalfeature";
constexpr unsigned int kEventPriority = 26022;

constexpr LONG kFaxOut = 332, kFirstTime = 333, kLdapCol = 386, kLdapStatus = 2298, kDeviceConnection = 421,
               kMaxRecipients = 350, kSharedPhonebook = 2302, kDefaultPhonebookOptions = 2304;
constexpr LONG kOlvarin = 8433, kConnected = 8201, kConnectedWithData = 8202;
/// Fax memory from which the device keeps a long recipient list.
constexpr long kLargeFaxMemory = 33;
constexpr int kOlvarinRecipients = 50, kLargeMemoryRecipients = 1000, kRecipients = 200;
constexpr long kMaxPort = 65535;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

/// The preference values and the feature each one keeps.
struct BooleanPreference {
  WCHAR const* name;
  LONG feature;
  bool inFaxOut;
  bool defaultValue;
};
constexpr BooleanPreference kBooleans[] = {{u"AddDupRecPrompt", 351, false, true},
                                           {u"RemoveRecPrompt", 352, false, true},
                                           {u"PersistRecipients", 353, false, false},
                                           {u"PersistCoversheetNotes", 354, false, false},
                                           {u"FirstTime", kFirstTime, true, true}};

/// The device's directory-server kind (as the device interface stores it) as a value of
/// `ldap-server-type`; anything else is `other`.
LONG ServerTypeValue(long kind) {
  static constexpr LONG kValues[] = {8252 /* active-directory */, 8253 /* netscape */, 8251 /* domino */,
                                     8254 /* netware */, 8250 /* exchange */};
  if (kind < 0 || kind >= static_cast<long>(std::size(kValues))) return 8255;
  return kValues[kind];
}

/// The driver events a fax-capable device's feature is told of, in the order it asks for them.
constexpr EventEnum kDriverEvents[] = {EVENT_DRIVER_UI_REQUEST_DRAW_COVERSHEET_WATERMARK,
                                       EVENT_DRIVER_UI_ADD,
                                       EVENT_DRIVER_UI_MODIFY,
                                       EVENT_DRIVER_UI_REMOVE,
                                       EVENT_DRIVER_UI_MAIN_OK,
                                       EVENT_DRIVER_UI_MAIN_CANCEL,
                                       EVENT_DRIVER_UI_RUN_AS_DIALOG_OK,
                                       EVENT_DRIVER_UI_RUN_AS_DIALOG_CANCEL,
                                       EVENT_DRIVER_UI_TAB_ACTIVATED,
                                       EVENT_ENABLE_LANFAX_LDAP_COLLECTION,
                                       EVENT_DISABLE_LANFAX_LDAP_COLLECTION,
                                       EVENT_UPDATE_LANFAX_WATERMARK_LIST_NEW,
                                       EVENT_UPDATE_LANFAX_WATERMARK_LIST_UPDATE};

}  // namespace

void LanFaxVerticalFeature::UpdateCurrentSettings(FeatureServices& services) {
  if (!m_faxSupported) return;
  m_pServices = &services;
  LoadPreferences();
  UpdateLDAPSettings(kLdapStatusDisabled);
  for (EventEnum event : kDriverEvents) services.RegisterObserver(*this, EventId(event), kEventPriority);
}

void LanFaxVerticalFeature::LoadPreferences() {
  // Without a printer there is no key of its own to read: each preference then reads as its
  // default, which is set all the same (the defaults of the settings know no first-time flag).
  try {
    ListOfFeaturesRef current = m_pServices->GetFeatures();
    current.GetStringFeature(F(kSharedPhonebook)).SetValue(ReadPreferenceString(u"SharedPhonebook"));
    ValueId const option = ReadPreferenceOption(u"DefaultPhonebookOptions");
    if (option.GetValueEnum() != kUnspecifiedValue)
      current.GetOptionFeature(F(kDefaultPhonebookOptions)).SetValue(option, true, false);
    for (BooleanPreference const& p : kBooleans) {
      FeatureIdWithContext path;
      if (p.inFaxOut) path.PushSetting(F(kFaxOut));
      path.PushSetting(F(p.feature));
      current.GetBooleanFeature(path).SetValue(ReadPreferenceBoolean(p.name, p.defaultValue));
    }
  } catch (TalmoException const&) {
    // A preference that cannot be set leaves the feature as the defaults made it.
  }
}

void LanFaxVerticalFeature::StorePreference(FeatureIdWithContext const& feature, int kind) {
  if (!m_pServices || m_faxPreferencesKey.IsEmpty()) return;
  LONG const id = feature.GetFeatureId().GetFeatureEnum();
  try {
    User user{CXString(kApplicationName)};
    if (kind == kPreferenceOption && id == kDefaultPhonebookOptions) {
      ValueId value;
      if (m_pServices->GetOptionFeature(feature).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED))
        user.StoreUserDataStringInRegistry(m_faxPreferencesKey, u"DefaultPhonebookOptions", false,
                                           value.GetValueName(), true);
    } else if (kind == kPreferenceText && id == kSharedPhonebook) {
      CXString text;
      if (m_pServices->GetStringFeature(feature).GetValue(text, FeatureRef::UFAE_IGNORE_UNSUPPORTED))
        user.StoreUserDataStringInRegistry(m_faxPreferencesKey, u"SharedPhonebook", false, text, true);
    } else if (kind == kPreferenceBoolean) {
      for (BooleanPreference const& p : kBooleans) {
        if (p.feature != id) continue;
        bool flag = false;
        if (m_pServices->GetBooleanFeature(feature).GetValue(flag, FeatureRef::UFAE_IGNORE_UNSUPPORTED))
          user.StoreUserDataBooleanInRegistry(m_faxPreferencesKey, p.name, false, flag, true);
      }
    }
  } catch (TalmoException const&) {
    // A preference that cannot be written is asked for again at the next change.
  }
}

CXString LanFaxVerticalFeature::ReadPreferenceString(CXString const& name) {
  if (m_faxPreferencesKey.IsEmpty()) return CXString();
  try {
    return User{CXString(kApplicationName)}.GetUserDataStringFromRegistry(m_faxPreferencesKey, name, CXString(), true);
  } catch (TalmoException const&) {
    return CXString();
  }
}

ValueId LanFaxVerticalFeature::ReadPreferenceOption(CXString const& name) {
  CXString const keyword = ReadPreferenceString(name);
  if (keyword.IsEmpty()) return V(kUnspecifiedValue);
  ValueId const value = ValueId::GetValueIdForStringValue(F(kDefaultPhonebookOptions), keyword);
  // Only the feature's own values count; a keyword of another feature's value leaves it.
  LONG const number = value.GetValueEnum();
  return number >= 20239 && number <= 20241 ? value : V(kUnspecifiedValue);
}

bool LanFaxVerticalFeature::ReadPreferenceBoolean(CXString const& name, bool defaultValue) {
  if (m_faxPreferencesKey.IsEmpty()) return defaultValue;
  try {
    return User{CXString(kApplicationName)}.GetUserDataBooleanFromRegistry(m_faxPreferencesKey, name, defaultValue,
                                                                          true);
  } catch (TalmoException const&) {
    return defaultValue;
  }
}

void LanFaxVerticalFeature::UpdateLDAPSettings(LONG status) {
  if (!m_pServices) return;
  try {
    ListOfFeaturesRef current = m_pServices->GetFeatures();
    current.GetOptionFeature(F(kLdapStatus)).SetValue(V(status), true, false);
    CopyLDAPSettings(current);
    current.GetIntegerFeature(FeatureIdWithContext(FeatureIdWithContext(F(kFaxOut)), F(kMaxRecipients)))
        .SetValue(MaxRecipients());
  } catch (std::bad_alloc const& failure) {
    ShowLDAPFailure(&failure);
  } catch (std::exception const& failure) {
    ShowLDAPFailure(&failure);
  } catch (...) {
    ShowLDAPFailure(nullptr);
  }
}

void LanFaxVerticalFeature::CopyLDAPSettings(ListOfFeaturesRef& current) {
  LDAPPhonebook const phonebook(m_printerName, m_portName);
  m_faxMemory = phonebook.GetFaxMemory();
  auto path = [](LONG member) { return FeatureIdWithContext(FeatureIdWithContext(F(kLdapCol)), F(member)); };
  auto text = [&](LONG member, CXString const& value) { current.GetStringFeature(path(member)).SetValue(value); };
  // A port outside the range of ports leaves the setting as it was; so does 0, which the
  // phonebook answers for a port never stored (it then connects at the default port).
  auto port = [&](LONG member, long value) {
    if (value > 0 && value <= kMaxPort) current.GetIntegerFeature(path(member)).SetValue(static_cast<int>(value));
  };
  text(388, phonebook.GetHostDisplayName());
  port(389, phonebook.GetHostPort());
  text(390, phonebook.GetBackupHostDisplayName());
  port(391, phonebook.GetBackupPort());
  current.GetOptionFeature(path(392)).SetValue(V(ServerTypeValue(phonebook.GetLDAPServerType())), true, false);
  text(394, phonebook.GetSearchDirectoryRoot());
  text(395, phonebook.GetLoginNameField());
  text(396, phonebook.GetNameField());
  text(397, phonebook.GetEmailAddressField());
  text(398, phonebook.GetBusinessPhoneField());
  text(399, phonebook.GetBusinessAddressField());
  text(400, phonebook.GetOfficeField());
  text(401, phonebook.GetCityField());
  text(402, phonebook.GetStateField());
  text(403, phonebook.GetZipCodeField());
  text(404, phonebook.GetCountryField());
  text(405, phonebook.GetInternetFaxField());
}

int LanFaxVerticalFeature::MaxRecipients() const {
  if (m_controllerFamily == kOlvarin) return kOlvarinRecipients;
  ValueId connection = V(kUnspecifiedValue);
  try {
    if (!m_pServices->GetOptionFeature(FeatureIdWithContext(F(kDeviceConnection)))
             .GetValue(connection, FeatureRef::UFAE_IGNORE_UNSUPPORTED))
      connection = V(kUnspecifiedValue);
  } catch (TalmoException const&) {
    connection = V(kUnspecifiedValue);
  }
  bool const connected = connection.GetValueEnum() == kConnected || connection.GetValueEnum() == kConnectedWithData;
  return connected && m_faxMemory >= kLargeFaxMemory ? kLargeMemoryRecipients : kRecipients;
}

void LanFaxVerticalFeature::ShowLDAPFailure(std::exception const* failure) {
  TalmoException::DisplayExceptionMessage(false, false, failure, CXString(kSourceFile), __LINE__,
                                          CXString(u"LanFaxVerticalFeature::UpdateLDAPSettings"), nullptr,
                                          m_ownerWindow, CXString(), CXString());
}
