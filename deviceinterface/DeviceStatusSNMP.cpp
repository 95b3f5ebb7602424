// DeviceStatusSNMP: the update cycle, the alert readings, the colorant levels and the saved-job
// disk of the SNMP status helper (the trays and the directory data are in DeviceStatusSNMPTrays.cpp).
#include "DeviceStatusSNMP.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "DeviceSnmpSession.h"
#include "CriticalResource.h"
#include "DeviceAnswerConversions.h"
#include "DeviceStatusSNMPText.h"
#include "DeviceStatusSNMPTransaction.h"
#include "TextResourceLoader.h"
#include "tlmwin/text.h"

using namespace snmpstatus;

namespace {

// Reads a printer's alerts, colorant levels and saved-job disk state over SNMP into the records
// inherited from DeviceStatus. Update first settles the status family, which decides the objects
// that the readings ask for, and then runs the readings in turn. The readings here make their
// requests without holding m_criticalResource, then take it to compare and store the results,
// setting m_updatePending when a value differs. That flag tells the model's thread that there is
// something to write.
constexpr char16_t kTonerType[] = u"TONERTYPE";
// The value 2 is bit 1 of the owner's argument. Without it an update reads only the saved-job
// disk.
constexpr std::uint64_t kReadStatusBit = 2;
// The buffers below have one element more than this, which stays zero as the terminator.
constexpr int kMaxAlertTextBytes = 260;
constexpr int kUnspecified = 5001;

// The last number is the device index, fixed at 1; the walk's answers add the alert's row number
// after it.
constexpr char16_t kPrtAlertSeverity[] = u"1.3.6.1.2.1.43.18.1.1.2.1";
constexpr char16_t kPrtAlertTable[] = u"1.3.6.1.2.1.43.18.1.1";
constexpr char16_t kHrDeviceStatus[] = u"1.3.6.1.2.1.25.3.2.1.5.1";
constexpr char16_t kHrPrinterStatus[] = u"1.3.6.1.2.1.25.3.5.1.1.1";
constexpr char16_t kHrPrinterErrorState[] = u"1.3.6.1.2.1.25.3.5.1.2.1";
// A supply index is appended to these two: supply 3 has its level at 1.3.6.1.2.1.43.11.1.1.9.1.3.
constexpr char16_t kSupplyCapacity[] = u"1.3.6.1.2.1.43.11.1.1.8.1";
constexpr char16_t kSupplyLevel[] = u"1.3.6.1.2.1.43.11.1.1.9.1";

// The interface language's ISO 639-1 code for the device's language table.
std::u16string DeviceLanguage(CXString const& interfaceCode) {
  static constexpr std::pair<char16_t const*, char16_t const*> kCodes[] = {
      {u"ENU", u"EN"}, {u"ESN", u"ES"}, {u"DEU", u"DE"}, {u"FRA", u"FR"},
      {u"ITA", u"IT"}, {u"JPN", u"JA"}, {u"PTB", u"PT"},
  };
  for (auto const& [code, language] : kCodes)
    if (EqualNoCase(U(interfaceCode), code)) return language;
  // An interface language outside the table, or one that could not be loaded, is served in
  // English.
  return u"EN";
}

// An SNMP text whose units are the octets of UTF-8 as the ANSI code page read them: the octets
// again through that code page, then decoded as UTF-8 (each at most 260).
CXString Utf8Text(CXString const& text) {
  if (text.IsEmpty()) return CXString();
  char bytes[kMaxAlertTextBytes + 1] = {};
  // With code page 1252, the letter é arrives as the two units Ã and ©; this call gives back the
  // octets C3 A9, and the UTF-8 decoding below makes them é again.
  int count = WideCharToMultiByte(CP_ACP, 0, static_cast<LPCWSTR>(text), text.GetLength(), bytes, kMaxAlertTextBytes,
                                  nullptr, nullptr);
  // The call returns 0 when the octets do not fit the buffer, so an overlong text becomes empty
  // and is not cut in the middle of a character.
  if (count <= 0) return CXString();
  WCHAR units[kMaxAlertTextBytes + 1] = {};
  int length = MultiByteToWideChar(CP_UTF8, 0, bytes, count, units, kMaxAlertTextBytes);
  if (length <= 0) return CXString();
  return CXString(std::u16string(units, static_cast<std::size_t>(length)).c_str());
}

// trunc(level × 100 / capacity) in signed arithmetic, clamped to 32 bits.
std::int32_t Percentage(std::int64_t level, std::int64_t capacity) {
  // The caller must rule out a capacity of 0. A level of 2 with a capacity of 3 gives 66, not 67.
  double value = std::trunc(static_cast<double>(level) * 100.0 / static_cast<double>(capacity));
  // Written as a negated comparison so that a value that is not a number also ends here and never
  // reaches the cast, which would be undefined for it.
  if (!(value >= std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

}  // namespace

// ---- Construction and the cycle ---------------------------------------------------------------

DeviceStatusSNMP::DeviceStatusSNMP(HANDLE printer, CXString const& model, CXString const& community,
                                   std::uint64_t ownerArgument)
    : DeviceStatus(ownerArgument), m_model(model), m_community(community) {
  // When neither source of texts can be opened, both members stay empty: the language falls back
  // to English and informational alerts carry no text.
  bool texts = printer ? TextResourceLoader::Initialize(printer, false)
                       : TextResourceLoader::InitializeByUsingFirstAvailableThreadData();
  if (texts) {
    m_languageCode = TextResourceLoader::LoadStringW(40586);
    m_informationalText = TextResourceLoader::LoadStringW(282);
  }
}

// The threads must end here and not in a base destructor, because the worker calls this class's
// Update and uses its members.
DeviceStatusSNMP::~DeviceStatusSNMP() { ShutDownThreads(); }

void DeviceStatusSNMP::SetStatusFamily() {
  int const family = GetProductControllerFamily();
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  // A family that neither test names leaves the stored one unchanged. kOlvarin is stored as
  // kCavrel, so code that must tell the two apart has to ask GetProductControllerFamily again.
  if (family == kPendra || family == kMorvane || family == kSorvik) m_statusFamily = family;
  if (family == kCavrel || family == kOlvarin) m_statusFamily = kCavrel;
}

int DeviceStatusSNMP::StatusFamily() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_statusFamily;
}

bool DeviceStatusSNMP::Update() {
  SetStatusFamily();
  CXString const product = GetProductUniqueId();
  // For these two products the update ends as failed before any request, which the model's thread
  // shows as disconnected.
  if (product == CXString(u"QAB") || product == CXString(u"QKBL")) return false;
  bool succeeded = true;
  if (GetOwnerArgument() & kReadStatusBit) {
    // A failed reading makes the whole update fail but does not keep the later ones from running,
    // so their records are still refreshed.
    for (bool (DeviceStatusSNMP::*reading)() :
         {&DeviceStatusSNMP::UpdateStatusString, &DeviceStatusSNMP::UpdateTonerLevels, &DeviceStatusSNMP::UpdateTrayStatus}) {
      if (IsStopSignalled()) return false;
      if (!(this->*reading)()) succeeded = false;
      // Checked again after the reading because a stop may have cut it short.
      if (IsStopSignalled()) return false;
    }
  }
  // Its outcome does not count: a device that gives no disk value can still have a successful
  // update.
  UpdateSavedJobAbilities();
  if (IsStopSignalled()) return false;
  return succeeded;
}

// ---- Alerts ----------------------------------------------------------------------------------

bool DeviceStatusSNMP::UpdateStatusString() {
  std::vector<_AlertInfo> alerts;
  bool const pendra = StatusFamily() == kPendra;
  // The alerts are gathered in a local list, so a failed reading leaves m_alerts as it was.
  if (!(pendra ? GetVelmoorStatusStrings(alerts) : GetCavrelMorvaneStatus(alerts))) return false;
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  // Comparing the sizes first keeps the index in the loop below within both lists. The uri is
  // compared only for kPendra, since the other reading never fills it.
  bool changed = alerts.size() != m_alerts.size();
  for (std::size_t i = 0; !changed && i < alerts.size(); ++i)
    changed = alerts[i].alertValue != m_alerts[i].alertValue || alerts[i].detailedText != m_alerts[i].detailedText ||
              (pendra && alerts[i].uri != m_alerts[i].uri);
  if (changed) m_updatePending = true;
  if (m_updatePending) m_alerts.swap(alerts);
  return true;
}

std::int32_t DeviceStatusSNMP::LanguageIndex(Transaction& snmp) {
  {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    // Found once and then reused; the lock is released before the walk, so no request is made
    // under it.
    if (m_languageIndex != -1) return m_languageIndex;
  }
  std::u16string const language = DeviceLanguage(m_languageCode);
  std::u16string const table = snmpstatus::Arc(u".8.51.4.1.1.5");
  std::int32_t index = 1;
  // The callback returns true to go on to the next row and false to end the walk at the first
  // match.
  snmp.Walk(table + u".1.0", table, [&](SimpleOID const& answer) {
    if (U(SimpleOIDText(answer)) != language) return true;
    // The index is the number after the identifier's last dot, whatever its digits.
    std::int32_t const row = RowNumber(SimpleOIDName(answer));
    // A name without a usable row number leaves the index at its default of 1.
    if (row > 0) index = row;
    return false;
  });
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  // Stored even when no row matched, so later cycles use 1 without walking the table again.
  m_languageIndex = index;
  return index;
}

bool DeviceStatusSNMP::GetVelmoorStatusStrings(std::vector<_AlertInfo>& alerts) {
  Transaction snmp(*this);
  std::int32_t const language = LanguageIndex(snmp);
  std::u16string const severity = snmpstatus::Arc(u".8.53.17.2.1.3");
  std::int32_t row = 0;
  CXString text, uri;
  snmp.Walk(severity + u".1.0", severity, [&](SimpleOID const& answer) {
    std::int32_t kind = 0;
    if (answer.nValue == 8 || answer.nValue == 2) {
      // A value of 8 becomes kind 2, critical, and 2 becomes kind 1, warning; any other value
      // stays kind 0, informational.
      kind = answer.nValue == 8 ? 2 : 1;
      row = RowNumber(SimpleOIDName(answer));
    }
    {
      OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
      m_alertRowKind = kind;
    }
    _AlertInfo alert;
    if (kind == 0) {
      alert.alertValue = DataModelIds::tagValueEnum(kInfo);
      // Informational rows get the general text loaded in the constructor, without a request of
      // their own.
      alert.detailedText = m_informationalText;
    } else {
      if (row != 0) {
        // The localized-text column, indexed by the 15 sub-identifiers of the row's text-index
        // instance and then by the language.
        std::u16string const textObject = Dot(Dot(snmpstatus::Arc(u".8.51.16.2.1.3.15") + u"." +
                                                      snmpstatus::Arc(u".8.53.17.2.1.10.1"), row), language);
        std::vector<SimpleOID> records;
        text = CXString();
        uri = CXString();
        // Text and uri come in one request, in this order. Both were cleared just before, so a
        // failed request leaves this alert without them instead of repeating those of the previous
        // row.
        if (snmp.Get({textObject, Dot(snmpstatus::Arc(u".8.53.17.2.1.11.1"), row)}, records)) {
          text = Utf8Text(SimpleOIDText(records[0]));
          uri = SimpleOIDText(records[1]);
        }
      }
      alert.alertValue = DataModelIds::tagValueEnum(kind == 2 ? kCritical : kWarning);
      alert.detailedText = text;
      alert.uri = uri;
    }
    alerts.push_back(alert);
    return true;
  });
  // A walk without rows yields one informational entry, so the model's alert list has an item to
  // show, and two quiet cycles in a row compare as equal.
  if (alerts.empty()) {
    _AlertInfo blank;
    blank.alertValue = DataModelIds::tagValueEnum(kInfo);
    blank.uri = CXString(u"blank");
    alerts.push_back(blank);
  }
  return true;
}

bool DeviceStatusSNMP::GetCavrelMorvaneStatus(std::vector<_AlertInfo>& alerts) {
  Transaction snmp(*this);
  std::int32_t worst = kInfo;
  bool refused = false;
  bool const answered = snmp.Walk(kPrtAlertSeverity, kPrtAlertSeverity, [&](SimpleOID const& answer) {
    CXString const oid = SimpleOIDName(answer);
    std::int32_t const row = RowNumber(oid);
    // A row that cannot be numbered has no columns to ask for. The flag tells this end of the walk
    // from an ordinary one and makes the whole reading fail.
    if (oid.IsEmpty() || row == -1) {
      refused = true;
      return false;
    }
    std::int32_t const severity = answer.nValue;
    // Critical stays once it is reached, and a warning only replaces informational: severities 4,
    // 3, 5 leave worst at critical.
    if (severity == 3) worst = kCritical;
    if (severity > 3 && worst == kInfo) worst = kWarning;
    std::vector<SimpleOID> records;
    std::u16string const table = kPrtAlertTable;
    snmp.Get({Dot(table + u".4.1", row), Dot(table + u".7.1", row), Dot(table + u".8.1", row)}, records);
    _AlertInfo alert;
    alert.alertValue = DataModelIds::tagValueEnum(severity == 3 ? kCritical : severity <= 2 ? kInfo : kWarning);
    // Only the third object, the alert's description, is used. It is read whether or not the
    // request succeeded, so Get has to leave one record for each object asked.
    alert.detailedText = SimpleOIDText(records[2]);
    alerts.push_back(alert);
    return true;
  });
  if (refused) return false;
  // The general status objects are asked only when the alert table did not answer or held nothing
  // worse than informational.
  if (!answered || worst == kInfo) {
    std::vector<SimpleOID> records;
    snmp.Get({kHrDeviceStatus, kHrPrinterStatus, kHrPrinterErrorState}, records);
    std::int32_t const device = records[0].nValue, printer = records[1].nValue;
    std::int32_t summary = kInfo;
    if (device == 1 && printer == 6) summary = kCritical;
    if ((device == 3 || device == 4) && printer >= 3 && printer <= 5) summary = kWarning;
    // Tested last so that it overrides the two rules above. A device status of 3 with a printer
    // status of 4 gives a warning; a device status of 5 is critical whatever the printer says.
    if (device == 5) summary = kCritical;
    alerts.push_back({DataModelIds::tagValueEnum(summary), CXString(), CXString()});
    // The first octet of the detected error state: 0x40 is no paper, 0x10 no toner, 0x08 door
    // open, 0x04 jammed and 0x02 offline. A value of 0x48 adds a warning and then a critical
    // alert, both without text.
    unsigned const errors = records[2].szValue[0];
    static constexpr std::pair<unsigned, std::int32_t> kBits[] = {
        {0x40, kWarning}, {0x02, kCritical}, {0x10, kWarning}, {0x08, kCritical}, {0x04, kCritical}};
    for (auto const& [bit, level] : kBits)
      if (errors & bit) alerts.push_back({DataModelIds::tagValueEnum(level), CXString(), CXString()});
  }
  return true;
}

// ---- Colorant levels -------------------------------------------------------------------------

bool DeviceStatusSNMP::UpdateTonerLevels() {
  if (StatusFamily() != kPendra) return GetTonerLevels();
  // The second reading is the fallback for an older platform, a failed request, or colour levels
  // that are all 0.
  return Get36VelmoorTonerLevels() || GetVelmoorTonerLevels();
}

namespace {

// Where one colorant's level comes from: its supply indexes (a second one is added to the
// first), or its level alone.
struct Supply {
  int index = 0;  // 0: the colorant is not read
  int added = 0;
  bool levelOnly = false;
};
struct TonerRule {
  char16_t const* name;
  Supply black, cyan, magenta, yellow;
};
// The braces follow the member order black, cyan, magenta, yellow, whatever order the name spells.
// {1, 2} adds supplies 1 and 2 together.
constexpr TonerRule kTonerRules[] = {
    {u"MonoSingleBlack", {1}, {}, {}, {}},
    {u"SpecialCaseMonoDoubleBlack", {3}, {}, {}, {}},  // supply 4 is added by a second GET
    {u"ColorKKCMY_Order", {1, 2}, {3}, {4}, {5}},
    {u"ColorKCMY_Order", {1}, {2}, {3}, {4}},
    {u"ColorKYMC_Order", {1}, {4}, {3}, {2}},
    {u"ColorOnOff", {1, 0, true}, {2, 0, true}, {3, 0, true}, {4, 0, true}},
    {u"MonoOnOff", {1, 0, true}, {}, {}, {}},
};

}  // namespace

bool DeviceStatusSNMP::GetTonerLevels() {
  CXString const rule = GetProductInfo(CXString(kTonerType));
  if (rule == CXString(u"StatusButNoToner")) return true;
  TonerRule const* found = nullptr;
  for (TonerRule const& candidate : kTonerRules)
    if (rule == CXString(candidate.name)) found = &candidate;
  // An unknown rule counts as a failed reading, unlike StatusButNoToner, which succeeds without a
  // request.
  if (!found) return false;

  Transaction snmp(*this);
  // The objects of each read colorant, in the order black, cyan, magenta, yellow.
  std::vector<std::u16string> oids;
  Supply const* supplies[] = {&found->black, &found->cyan, &found->magenta, &found->yellow};
  // The decoding loop below walks the records in exactly this order, so both must change together.
  // ColorKKCMY_Order asks for ten objects: capacity and level of supplies 1 to 5.
  for (Supply const* supply : supplies) {
    if (!supply->index) continue;
    for (int index : {supply->index, supply->added}) {
      if (!index) continue;
      if (!supply->levelOnly) oids.push_back(Dot(kSupplyCapacity, index));
      oids.push_back(Dot(kSupplyLevel, index));
    }
  }
  std::vector<SimpleOID> records;
  if (!snmp.Get(oids, records)) return false;
  std::int64_t extraCapacity = 0, extraLevel = 0;
  bool extra = false;
  if (rule == CXString(u"SpecialCaseMonoDoubleBlack")) {
    std::vector<SimpleOID> second;
    // This request is optional: if it fails, the level is worked out from supply 3 alone.
    if (snmp.Get({Dot(kSupplyCapacity, 4), Dot(kSupplyLevel, 4)}, second)) {
      extra = true;
      extraCapacity = second[0].nValue;
      extraLevel = second[1].nValue;
    }
  }

  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  std::int32_t* levels[] = {&m_black, &m_cyan, &m_magenta, &m_yellow};
  // Position of the next unread record; each branch advances it by as many records as it asked
  // for.
  std::size_t next = 0;
  for (int c = 0; c < 4; ++c) {
    Supply const& supply = *supplies[c];
    if (!supply.index) continue;
    // Starting from the stored level means that a capacity of 0, which allows no percentage, keeps
    // the previous value.
    std::int32_t value = *levels[c];
    if (supply.levelOnly) {
      std::int32_t const level = records[next++].nValue;
      // Without a capacity no percentage can be given: -3, which means some is left, and 0, which
      // means empty, are kept, and any other level becomes unspecified.
      value = (level == -3 || level == 0) ? level : kUnspecified;
    } else {
      std::int64_t capacity = records[next].nValue, level = records[next + 1].nValue;
      next += 2;
      // Both supplies are summed before the division: levels 50 and 20 with capacities of 100 each
      // give 70 of 200, so 35.
      if (supply.added) {
        capacity += records[next].nValue;
        level += records[next + 1].nValue;
        next += 2;
      }
      if (extra) {
        capacity += extraCapacity;
        level += extraLevel;
      }
      if (level == -2)
        value = 0;
      else if (capacity != 0)
        value = Percentage(level, capacity);
    }
    if (value != *levels[c]) {
      *levels[c] = value;
      m_updatePending = true;
    }
  }
  return true;
}

bool DeviceStatusSNMP::Get36VelmoorTonerLevels() {
  // Returning false hands over to GetVelmoorTonerLevels; on an older platform this happens without
  // a request.
  if (GetProductPlatformVersion() < 3.2) return false;
  bool const mono = GetProductInfo(CXString(kTonerType)) == CXString(u"VelmoorBW");
  std::u16string const base = snmpstatus::Arc(u".8.53.13.2.1.6.1.251");
  Transaction snmp(*this);
  std::vector<SimpleOID> records;
  if (mono) {
    if (!snmp.Get({Dot(base, 5210)}, records)) return false;
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    if (m_black != records[0].nValue) m_updatePending = true;
    // These objects are stored as they come, with no capacity to divide by.
    m_black = records[0].nValue;
    return true;
  }
  if (!snmp.Get({Dot(base, 5210), Dot(base, 5207), Dot(base, 5208), Dot(base, 5209)}, records)) return false;
  // Four zeros are taken as no usable answer, so the fallback reading gets its turn.
  if (std::all_of(records.begin(), records.end(), [](SimpleOID const& r) { return r.nValue == 0; })) return false;
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  // Same order as the request: 5210 is black, 5207 cyan, 5208 magenta and 5209 yellow.
  std::int32_t* levels[] = {&m_black, &m_cyan, &m_magenta, &m_yellow};
  for (int c = 0; c < 4; ++c) {
    if (*levels[c] != records[c].nValue) m_updatePending = true;
    *levels[c] = records[c].nValue;
  }
  return true;
}

bool DeviceStatusSNMP::GetVelmoorTonerLevels() {
  CXString const rule = GetProductInfo(CXString(kTonerType));
  if (rule == CXString(u"StatusButNoToner")) return true;
  Transaction snmp(*this);
  std::vector<SimpleOID> records;
  if (rule == CXString(u"VelmoorBW")) {
    if (!snmp.Get({Dot(kSupplyCapacity, 1), Dot(kSupplyLevel, 1)}, records)) return false;
    std::int32_t const capacity = records[0].nValue, level = records[1].nValue;
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    std::int32_t value = m_black;
    if (capacity == -2)
      value = 0;
    else if (capacity != 0)
      value = Percentage(level, capacity);
    if (value != m_black) m_updatePending = true;
    m_black = value;
    return true;
  }
  std::vector<std::u16string> oids;
  for (int supply = 1; supply <= 4; ++supply) {
    oids.push_back(Dot(kSupplyCapacity, supply));
    oids.push_back(Dot(kSupplyLevel, supply));
  }
  snmp.Get(oids, records);  // whatever it answered, the records are read
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  // Here supplies 1 to 4 are cyan, magenta, yellow and black, not black first as in the readings
  // above. Supply c + 1 has its capacity in record 2c and its level in the one after.
  std::int32_t* levels[] = {&m_cyan, &m_magenta, &m_yellow, &m_black};
  for (int c = 0; c < 4; ++c) {
    std::int32_t const capacity = records[2 * c].nValue, level = records[2 * c + 1].nValue;
    std::int32_t value = *levels[c];
    // The special levels are sorted out before the division, where -3 with a capacity of 50 would
    // come out as -6.
    if (level == -3)
      value = -3;
    else if (level == -2)
      value = 0;
    else if (capacity != 0)
      value = Percentage(level, capacity);
    if (value != *levels[c]) m_updatePending = true;
    *levels[c] = value;
  }
  return true;
}

// ---- Saved-job disk --------------------------------------------------------------------------

void DeviceStatusSNMP::UpdateSavedJobAbilities() {
  // A kPendra device keeps this value without being asked.
  std::int32_t value = 8322;  // disk-space-ample
  int const family = StatusFamily();
  if (family != kPendra) {
    value = kUnspecified;
    // The product's own family is asked here because the stored one has kOlvarin merged into
    // kCavrel. Both kOlvarin and kMorvane stay unspecified without a request.
    if (family != kMorvane && GetProductControllerFamily() != kOlvarin) {
      Transaction snmp(*this);
      std::vector<SimpleOID> records;
      if (snmp.Get({snmpstatus::Arc(u".8.74.6.2.1.7.22.600.348.1")}, records)) {
        std::int32_t const v = records[0].nValue;
        // An answer of 1 gives 8320, 2 and 3 give 8321, and 4 gives 8322; without an answer the
        // value stays unspecified.
        value = v <= 1 ? 8320 : v <= 3 ? 8321 : 8322;
      }
    }
  }
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  // A changed value is written like any other changed reading.
  if (m_savedJobDiskValue != value) m_updatePending = true;
  m_savedJobDiskValue = DataModelIds::tagValueEnum(value);
}
