// DriverVersionAttributes: the identification of who wrote a set of settings, read from a
// settings tree or an attribute-bytes list; the identification set of each kind of document; the multi-line display.
#include "DriverVersionAttributes.h"

#include <initializer_list>

#include "AttributeBytesIndexedList.h"
#include "CapabilityDictionary.h"
#include "CapabilityId.h"
#include "CoreDllPerThreadStorage.h"
#include "CurrentBuildDriverVersion.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ListOfAttributes.h"
#include "ListOfValues.h"
#include "Settings.h"
#include "SettingIdWithContext.h"
#include "StringValue.h"
#include "TalmoUtilities.h"

using namespace DataModelIds;

namespace {

using Kind = DriverVersionAttributes::KindOfDriverDataEnum;

/// A set of kinds as a bit mask (bit n for kind n).
constexpr unsigned KindBits(std::initializer_list<int> kinds) {
  unsigned bits = 0;
  for (int kind : kinds) bits |= 1u << kind;
  return bits;
}

constexpr unsigned kEveryKind = ~0u;

/// The identification set: each feature with the kinds for which it counts.
struct IdentificationRow {
  tagFeatureEnum feature;
  unsigned kinds;
};

constexpr unsigned kCreatorPdl = KindBits({1, 2, 3, 6});
constexpr unsigned kDriver = KindBits({1, 2, 6});
constexpr unsigned kPrinter = KindBits({1, 2, 4, 5});
constexpr unsigned kOperation = KindBits({1, 4, 5});
constexpr unsigned kCbrContext = KindBits({1, 4});
constexpr unsigned kQuery = KindBits({1, 5});

constexpr IdentificationRow kIdentificationSet[] = {
    {FE_CREATOR_NAME_ATTRIBUTES, kEveryKind},
    {FE_CREATOR_VERSION_ATTRIBUTES, kEveryKind},
    {FE_CREATOR_NAME_PDL, kCreatorPdl},
    {FE_CREATOR_VERSION_PDL, kCreatorPdl},
    {FE_HOST_ADDRESS_COL, kCreatorPdl},
    {FE_HOST_ADDRESS_COL_CONTEXT, kCreatorPdl},
    {FE_HOST_ADDRESS_TYPE, kCreatorPdl},
    {FE_HOST_ADDRESS, kCreatorPdl},
    {FE_TLMD_DRIVER_PDL, kDriver},
    {FE_TLMD_INBOX, kDriver},
    {FE_TLMD_DRIVER_RENDERER, kDriver},
    {FE_TLMD_PRINTER_CONTROLLER_FAMILY, kDriver},
    {FE_TLMD_PRINTER_COMPANY_NAME, kDriver},
    {FE_TLMD_PRINTER_MODEL_ID, kDriver},
    {FE_TLMD_PRINTER_PRODUCT_UID, kDriver},
    {FE_TLMD_PRINTER_MODEL_VERSION, kDriver},
    {FE_TLMD_DRIVER_VERSION_HIGH, kDriver},
    {FE_TLMD_DRIVER_VERSION_LOW, kDriver},
    {FE_TLMD_DRIVER_UNIQUE_FILENAME_CHARS, kDriver},
    {FE_TLMD_DEVICE_PRINTRATEPPM, kDriver},
    {FE_PRINTER_NAME, kPrinter},
    {FE_PRINTER_MAKE_AND_MODEL, kPrinter},
    {FE_PRINTER_URI, kPrinter},
    {FE_JOB_ORIGINATING_USER_NAME, kPrinter},
    {FE_JOB_ORIGINATING_USER_DOMAIN, kPrinter},
    {FE_REQUESTING_USER_NAME, kOperation},
    {FE_STATUS_CODE, kOperation},
    {FE_OPERATION_ID, kOperation},
    {FE_TIME_ZONE_OFFSET, kOperation},
    {FE_QNMF_MIME_TYPE, kOperation},
    {FE_DATE_TIME_AT_CREATION, kOperation},
    {FE_CONTEXT, kCbrContext},
    {FE_USER_NAME, kCbrContext},
    {FE_USER_DOMAIN, kCbrContext},
    {FE_APPLICATIONS, kCbrContext},
    {FE_APPLICATIONS_ALL_BUT, kCbrContext},
    {FE_DOCUMENT_FORMAT, kQuery},
    {FE_SAVE_CONTEXT, kQuery},
    {FE_JOB_PASSWORD, kQuery},
    {FE_JOB_PASSWORD_ENCRYPTION, kQuery},
    {FE_SAVE_LOCATION_MAILBOX_NUMBER, kQuery},
    {FE_LIMIT, kQuery},
    {FE_MY_JOBS, kQuery},
    {FE_REQUESTED_ATTRIBUTES, kQuery},
    {FE_WHICH_JOBS, kQuery},
};

/// Whether `kind` is in `kinds`; kinds outside the mask's range count only for "every kind".
bool KindIn(unsigned kinds, LONG kind) {
  if (kinds == kEveryKind) return true;
  return kind >= 0 && kind < 32 && (kinds & (1u << kind)) != 0;
}

/// Whether the thread's capability dictionary (made on first use) holds a capability of `name`.
bool CapabilityNameExists(CXString const& name) {
  CoreDllPerThreadStorage& storage = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
  if (!storage.GetCapabilityDictionary()) storage.SetCapabilityDictionary(std::make_unique<CapabilityDictionary>());
  return storage.GetCapabilityDictionary()->Exists(name);
}

AttributeBytesFeatureId AbFeature(tagFeatureEnum feature) { return AttributeBytesFeatureId(static_cast<LONG>(feature)); }

// ---- Display ----------------------------------------------------------------------------------

CXString const kUnspecified(u"<Unspecified>");

CXString Text(CXString const& text) { return text.IsEmpty() ? kUnspecified : text; }

CXString Value(ValueId const& value) {
  if (value.IsWildcard()) return kUnspecified;
  // Outside data may name a number this dictionary does not know: show the number alone.
  if (value.GetValueEnum() < ValueId::kFirstDynamicValue && !ValueId::DoesValueIdExist(value.GetValueEnum()))
    return value.GetDumpDisplayString(false);
  return value.GetDumpDisplayString(true);
}

CXString NumberText(LONG number, bool present) {
  return present ? TalmoUtilities::formatString(u"%ld", static_cast<long>(number)) : kUnspecified;
}

CXString Format(char16_t const* format, CXString const& text) {
  return TalmoUtilities::formatString(format, static_cast<LPCWSTR>(text));
}

CXString Format(char16_t const* format, CXString const& first, CXString const& second) {
  return TalmoUtilities::formatString(format, static_cast<LPCWSTR>(first), static_cast<LPCWSTR>(second));
}

CXString Keywords(std::vector<ValueId> const& values) {
  CXString joined;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) joined += u", ";
    joined += values[i].GetAsCpssString();
  }
  return joined;
}

/// One line: a tab, the items as given (separators included), CR LF.
CXString Line(std::initializer_list<CXString> items) {
  CXString line(u"\t");
  for (CXString const& item : items) line += item;
  line += u"\r\n";
  return line;
}

}  // namespace

DriverVersionAttributes::DriverVersionAttributes(KindOfDriverDataEnum kind) : m_eKind(kind) {}

DriverVersionAttributes::DriverVersionAttributes(Settings const& settings, KindOfDriverDataEnum kind) : m_eKind(kind) {
  auto top = [](tagFeatureEnum feature) { return FeatureIdWithContext(FeatureId(feature)); };
  auto inContext = [](tagFeatureEnum member) {
    FeatureIdWithContext path{FeatureId(FE_CONTEXT)};
    path.PushFeature(FeatureId(member));
    return path;
  };
  auto option = [&](FeatureIdWithContext const& path) {
    ValueId value;
    return settings.GetOptionValue(path, value) == Settings::SETTING_SPECIFIED ? value : ValueId();
  };
  auto text = [&](FeatureIdWithContext const& path) {
    CXString value;
    return settings.GetStringValue(path, value) == Settings::SETTING_SPECIFIED ? value : CXString();
  };
  auto integer = [&](tagFeatureEnum feature) -> std::optional<LONG> {
    int value = 0;
    if (settings.GetIntegerValue(top(feature), value) != Settings::SETTING_SPECIFIED) return std::nullopt;
    return static_cast<LONG>(value);
  };
  auto boolean = [&](tagFeatureEnum feature) -> std::optional<bool> {
    bool value = false;
    if (settings.GetBooleanValue(top(feature), value) != Settings::SETTING_SPECIFIED) return std::nullopt;
    return value;
  };

  m_driverPdl = option(top(FE_TLMD_DRIVER_PDL));
  m_driverInBox = option(top(FE_TLMD_INBOX));
  m_driverRenderer = option(top(FE_TLMD_DRIVER_RENDERER));
  m_controllerFamily = option(top(FE_TLMD_PRINTER_CONTROLLER_FAMILY));
  m_company = option(top(FE_TLMD_PRINTER_COMPANY_NAME));
  m_creatorNameAttributes = option(top(FE_CREATOR_NAME_ATTRIBUTES));
  m_creatorNamePdl = option(top(FE_CREATOR_NAME_PDL));
  m_creatorVersionAttributes = text(top(FE_CREATOR_VERSION_ATTRIBUTES));
  m_creatorVersionPdl = text(top(FE_CREATOR_VERSION_PDL));
  m_productUid = text(top(FE_TLMD_PRINTER_PRODUCT_UID));
  m_modelId = text(top(FE_TLMD_PRINTER_MODEL_ID));
  m_uniqueFilenameChars = text(top(FE_TLMD_DRIVER_UNIQUE_FILENAME_CHARS));
  m_printerName = text(top(FE_PRINTER_NAME));
  m_printerUri = option(top(FE_PRINTER_URI));
  m_makeAndModel = text(top(FE_PRINTER_MAKE_AND_MODEL));
  m_jobOriginatingUserName = text(top(FE_JOB_ORIGINATING_USER_NAME));
  m_jobOriginatingUserDomain = text(top(FE_JOB_ORIGINATING_USER_DOMAIN));
  m_senderName = text(top(FE_REQUESTING_USER_NAME));
  m_statusCode = option(top(FE_STATUS_CODE));
  m_qnmfMimeType = option(top(FE_QNMF_MIME_TYPE));
  m_userName = text(inContext(FE_USER_NAME));
  m_userDomain = text(inContext(FE_USER_DOMAIN));
  m_applications.clear();
  settings.GetValueIdList(inContext(FE_APPLICATIONS), m_applications);
  m_applicationsAllBut.clear();
  settings.GetValueIdList(inContext(FE_APPLICATIONS_ALL_BUT), m_applicationsAllBut);
  m_documentFormat = option(top(FE_DOCUMENT_FORMAT));
  m_jobPasswordEncryption = option(top(FE_JOB_PASSWORD_ENCRYPTION));
  m_whichJobs = option(top(FE_WHICH_JOBS));
  m_saveContext = option(top(FE_SAVE_CONTEXT));
  m_operationId = option(top(FE_OPERATION_ID));
  m_saveLocationMailboxNumber = integer(FE_SAVE_LOCATION_MAILBOX_NUMBER);
  m_jobLimit = integer(FE_LIMIT);
  m_jobPasswordSupplied = boolean(FE_JOB_PASSWORD);
  m_myJobs = boolean(FE_MY_JOBS);

  Settings::ItemIdVector itemIds;
  bool unspecified = false;
  if (ListOfValues const* requested = settings.FindListOfValues(*settings.GetRootList(), top(FE_REQUESTED_ATTRIBUTES),
                                                                itemIds, AttributeValue::AVTE_STRING, unspecified)) {
    m_requestedAttributeNames.clear();
    for (auto items = requested->CreateValuesIterator(); requested->IsValid(*items); requested->Increment(*items)) {
      AttributeValue const* item = requested->GetAttribute(*items).GetValue();
      if (item && item->GetAttributeValueType() == AttributeValue::AVTE_STRING)
        m_requestedAttributeNames.push_back(static_cast<StringValue const*>(item)->GetString());
    }
  }
  m_requestedAttributeIds = ProcessRequestedAttributeStringsToGetIds(m_requestedAttributeNames);

  UtcTime created;
  if (settings.GetDateTimeValue(top(FE_DATE_TIME_AT_CREATION), created) == Settings::SETTING_SPECIFIED)
    m_dateTimeAtCreation = created;
  m_timeZoneOffset = integer(FE_TIME_ZONE_OFFSET);
  m_printerModelVersion = integer(FE_TLMD_PRINTER_MODEL_VERSION);
  m_printRatePpm = integer(FE_TLMD_DEVICE_PRINTRATEPPM);
  std::optional<LONG> high = integer(FE_TLMD_DRIVER_VERSION_HIGH);
  std::optional<LONG> low = integer(FE_TLMD_DRIVER_VERSION_LOW);
  if (high && low) m_driverVersion = DriverVersion(static_cast<DWORD>(*high), static_cast<DWORD>(*low));
}

DriverVersionAttributes::DriverVersionAttributes(AttributeBytesIndexedList& list)
    : m_eKind(E_ATTRIBUTE_BYTES_DRIVER_DATA) {
  bool specified = false;
  auto option = [&](tagFeatureEnum feature) {
    return ValueId(static_cast<tagValueEnum>(list.GetOptionValue(AbFeature(feature), &specified)));
  };
  m_driverPdl = option(FE_TLMD_DRIVER_PDL);
  m_driverInBox = option(FE_TLMD_INBOX);
  m_driverRenderer = option(FE_TLMD_DRIVER_RENDERER);
  m_controllerFamily = option(FE_TLMD_PRINTER_CONTROLLER_FAMILY);
  m_company = option(FE_TLMD_PRINTER_COMPANY_NAME);

  // A value the writer made at run time travels by name: it stands here as the first run-time
  // number, the name itself is not kept.
  auto optionOrNew = [&](tagFeatureEnum feature) {
    CXString name;
    return ValueId(static_cast<tagValueEnum>(list.GetOptionValueOrNewId(AbFeature(feature), name, &specified)));
  };
  m_creatorNameAttributes = optionOrNew(FE_CREATOR_NAME_ATTRIBUTES);
  m_creatorNamePdl = optionOrNew(FE_CREATOR_NAME_PDL);

  auto text = [&](tagFeatureEnum feature) { return list.GetStringValue(AbFeature(feature), &specified); };
  m_creatorVersionAttributes = text(FE_CREATOR_VERSION_ATTRIBUTES);
  m_creatorVersionPdl = text(FE_CREATOR_VERSION_PDL);
  m_productUid = text(FE_TLMD_PRINTER_PRODUCT_UID);
  m_modelId = text(FE_TLMD_PRINTER_MODEL_ID);
  m_uniqueFilenameChars = text(FE_TLMD_DRIVER_UNIQUE_FILENAME_CHARS);

  auto integer = [&](tagFeatureEnum feature) -> std::optional<LONG> {
    LONG value = list.GetIntegerValue(AbFeature(feature), &specified);
    if (!specified) return std::nullopt;
    return value;
  };
  m_printerModelVersion = integer(FE_TLMD_PRINTER_MODEL_VERSION);
  m_printRatePpm = integer(FE_TLMD_DEVICE_PRINTRATEPPM);
  std::optional<LONG> high = integer(FE_TLMD_DRIVER_VERSION_HIGH);
  std::optional<LONG> low = integer(FE_TLMD_DRIVER_VERSION_LOW);
  if (high && low) m_driverVersion = DriverVersion(static_cast<DWORD>(*high), static_cast<DWORD>(*low));
}

DriverVersionAttributes::DriverVersionAttributes(DriverVersionAttributes const& other) = default;

DriverVersionAttributes& DriverVersionAttributes::operator=(DriverVersionAttributes const& other) = default;

DriverVersionAttributes::~DriverVersionAttributes() = default;

bool DriverVersionAttributes::IsIdentificationFeature(LONG feature) {
  for (IdentificationRow const& row : kIdentificationSet)
    if (row.feature == feature) return true;
  return false;
}

bool DriverVersionAttributes::IsDriverVersionAttributeFeature(SettingId const& setting, KindOfDriverDataEnum kind) {
  if (setting.GetAttributeIdType() != AttributeId::AIE_FEATUREID) return false;
  const tagFeatureEnum feature = setting.GetFeatureEnum();
  for (IdentificationRow const& row : kIdentificationSet)
    if (row.feature == feature) return KindIn(row.kinds, kind);
  return false;
}

bool DriverVersionAttributes::IsDriverVersionAttributeFeatureOrChildOfOne(SettingIdWithContext const& path,
                                                                          KindOfDriverDataEnum kind) {
  SettingIdWithContextIterator elements = path.GetIterator();
  while (elements.MoreAttributeIds()) {
    AttributeId const& element = elements.GetNext();
    if (element.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID) continue;
    if (element.GetAttributeIdType() != AttributeId::AIE_FEATUREID) return false;
    return IsDriverVersionAttributeFeature(static_cast<SettingId const&>(element), kind);
  }
  return false;
}

std::vector<DriverVersionAttributes::SharedAttributeId> DriverVersionAttributes::ProcessRequestedAttributeStringsToGetIds(
    std::vector<CXString>& names) {
  std::vector<SharedAttributeId> ids;
  std::vector<CXString> kept;
  for (CXString const& name : names) {
    if (name.Compare(u"all") == 0 || name.Compare(u"job-template") == 0 || name.Compare(u"printer-description") == 0)
      continue;
    if (FeatureId::DoesFeatureIdExist(name)) {
      ids.emplace_back(new FeatureId(name));
    } else if (CapabilityNameExists(name)) {
      ids.emplace_back(new CapabilityId(name));
    } else {
      continue;
    }
    kept.push_back(name);
  }
  names = std::move(kept);
  return ids;
}

CXString DriverVersionAttributes::GetMultiLineDisplayString(KindOfDriverDataEnum kind) const {
  LONG effective = kind == E_ANY_DRIVER_DATA ? m_eKind : kind;
  if (effective == E_ANY_DRIVER_DATA) effective = E_ATTRIBUTE_BYTES_WITH_PRINTER_DATA;

  char16_t const* heading = nullptr;
  switch (effective) {
    case E_ATTRIBUTE_BYTES_WITH_PRINTER_DATA:
    case E_ATTRIBUTE_BYTES_DRIVER_DATA:
      heading = u"AttributeBytes created by:";
      break;
    case E_JOTF_DRIVER_DATA:
      heading = u"JOTF created by:";
      break;
    case E_CBR_DRIVER_DATA:
      heading = u"CBRs created by:";
      break;
    case E_QNMF_DRIVER_DATA:
      heading = u"QNMF created by:";
      break;
    default:
      return CXString();
  }

  bool present = false;
  const CXString version = Format(u"Driver Version:\t%s", m_driverVersion ? m_driverVersion->GetDumpDisplayString()
                                                                          : kUnspecified);
  CXString note = Format(u"\t(Note: Importing into driver version %s)", gkoCurrentBuildDriverVersion.GetVersionDisplayString());
  if (!m_driverVersion || *m_driverVersion != gkoCurrentBuildDriverVersion) note += u" <-- *DIFFERENT*";
  const CXString attributesCreator = Format(u"Attributes Creator:\t%s", Value(m_creatorNameAttributes));
  const CXString attributesVersion = Format(u"Version:\t%s", Text(m_creatorVersionAttributes));
  const CXString printerNameAndUri =
      Format(u"Printer Name:\t%s", Text(m_printerName)) + u"\t\t" + Format(u"URI:\t\t%s", Value(m_printerUri));
  const CXString makeAndModel = Format(u"Printer Make|Model:\t%s", Text(m_makeAndModel));
  const CXString originatingUser =
      Format(u"Job Originating User|Domain:\t%s @ %s", Text(m_jobOriginatingUserName), Text(m_jobOriginatingUserDomain));
  const CXString operationAndStatus = Format(u"Operation ID:\t%s", Value(m_operationId)) + u"\t\t" +
                                      Format(u"Status Code:\t%s", Value(m_statusCode));
  const CXString creationAndZone =
      Format(u"Creation Time:\t%s", m_dateTimeAtCreation ? m_dateTimeAtCreation->GetDumpDisplayString(true) : kUnspecified) +
      u"\t\t" + Format(u"Time Zone Offset:\t%s", NumberText(GetTimeZoneOffset(present), present));
  const CXString mimeType = Format(u"QNMF Mime Type:\t%s", Value(m_qnmfMimeType));

  CXString text(heading);
  text += u"\r\n";
  text += Line({version});
  text += Line({note});

  if (effective == E_ATTRIBUTE_BYTES_WITH_PRINTER_DATA || effective == E_ATTRIBUTE_BYTES_DRIVER_DATA) {
    bool ratePresent = false;
    bool modelPresent = false;
    const LONG rate = GetDevCapabilityPrintRatePpm(ratePresent);
    const LONG model = GetPrinterModelVersion(modelPresent);
    text += Line({Format(u"Model ID:\t\t%s", Text(m_modelId)), u"\t", Format(u"Product UID:\t%s", Text(m_productUid))});
    text += Line({Format(u"Company:\t%s", Value(m_company))});
    text += Line({Format(u"PDL:\t\t%s", Value(m_driverPdl))});
    text += Line({Format(u"In-Box:\t\t%s", Value(m_driverInBox))});
    text += Line({Format(u"Renderer:\t%s", Value(m_driverRenderer))});
    text += Line({Format(u"Controller:\t%s", Value(m_controllerFamily))});
    text += Line({Format(u"Unique Characters:\t%s", Text(m_uniqueFilenameChars))});
    text += Line({attributesCreator, u"\t\t", attributesVersion});
    text += Line({Format(u"PDL Creator:\t%s", Value(m_creatorNamePdl)), u"\t\t",
                  Format(u"Version:\t%s", Text(m_creatorVersionPdl))});
    text += Line({TalmoUtilities::formatString(u"Print Rate:\t%ld%s", static_cast<long>(rate),
                                               ratePresent ? u"" : u" <Unspecified>"),
                  u"\t",
                  TalmoUtilities::formatString(u"Model Version:\t%ld%s", static_cast<long>(model),
                                               modelPresent ? u"" : u" <Unspecified>")});
    if (effective == E_ATTRIBUTE_BYTES_WITH_PRINTER_DATA) {
      text += Line({printerNameAndUri});
      text += Line({originatingUser});
      text += Line({makeAndModel});
    }
    return text;
  }

  if (effective == E_JOTF_DRIVER_DATA) {
    text += Line({attributesCreator, u"\t\t", attributesVersion});
    text += Line({Format(u"PDL Creator:\t%s", Value(m_creatorNamePdl)), u"\t\t",
                  Format(u"Version:\t%s", Text(m_creatorVersionPdl))});
    return text;
  }

  text += Line({operationAndStatus});
  text += Line({creationAndZone});
  text += Line({makeAndModel});
  text += Line({attributesCreator, u"\t\t", attributesVersion});
  text += Line({printerNameAndUri});

  if (effective == E_CBR_DRIVER_DATA) {
    auto applications = [](char16_t const* counted, char16_t const* none, std::vector<ValueId> const& values) {
      if (values.empty()) return CXString(none);
      return TalmoUtilities::formatString(counted, static_cast<long>(values.size())) + Keywords(values);
    };
    text += Line({mimeType});
    text += Line({originatingUser});
    text += u"\tContext:\r\n";
    text += Line({u"\t", Format(u"User Name|Domain:\t\t%s @ %s", Text(m_userName), Text(m_userDomain))});
    text += Line({u"\t", applications(u"Applications (%ld apps):\t", u"Applications:\t\tNone", m_applications)});
    text += Line({u"\t", applications(u"Applications-All-But (%ld apps):\t", u"Applications-All-But:\tNone",
                                      m_applicationsAllBut)});
    return text;
  }

  // Query and notification documents.
  bool passwordPresent = false;
  (void)GetJobPasswordSupplied(passwordPresent);
  bool myJobsPresent = false;
  const bool myJobs = GetMyJobOpAttr(myJobsPresent);
  bool mailboxPresent = false;
  const LONG mailbox = GetSaveLocationMailboxNumber(mailboxPresent);
  bool limitPresent = false;
  const LONG limit = GetJobLimitOpAttr(limitPresent);

  text += Line({originatingUser, u"\t", Format(u"Requesting User Name:\t%s", Text(m_senderName))});
  text += Line({passwordPresent ? Format(u"Job Password:\t%s%s", CXString(u"<Specified> Encryption: "),
                                         Value(m_jobPasswordEncryption))
                                : Format(u"Job Password:\t%s%s", kUnspecified, CXString())});
  text += Line({Format(u"Save Context:\t%s", Value(m_saveContext)), u"\t\t",
                Format(u"Save Mailbox #:\t%s", NumberText(mailbox, mailboxPresent))});
  text += Line({Format(u"Job Limit:\t\t%s", NumberText(limit, limitPresent)), u"\t\t",
                Format(u"My Jobs:\t\t%s", myJobsPresent ? CXString(myJobs ? u"True" : u"False") : CXString(u" <Unspecified>")),
                u"\t", Format(u"Which Jobs: %s", Value(m_whichJobs))});
  text += Line({mimeType});
  text += Line({Format(u"Document Format:\t%s", Value(m_documentFormat))});
  CXString requested = TalmoUtilities::formatString(u"Requested Attributes (%ld items)):\t\r\n",
                                                    static_cast<long>(m_requestedAttributeNames.size()));
  if (m_requestedAttributeNames.size() == m_requestedAttributeIds.size()) {
    for (std::size_t i = 0; i < m_requestedAttributeNames.size(); ++i)
      requested += Format(u"\t\t%s [%s]\r\n", m_requestedAttributeNames[i],
                          m_requestedAttributeIds[i].Get()->GetDumpDisplayString(true));
  }
  text += Line({requested});
  return text;
}
