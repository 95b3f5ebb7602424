// DeviceStatusSNMP: the input-tray readings of the Printer MIB input table, the conversions of the
// device's tray, media-type and colour texts, and the directory-server (LDAP) settings.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "DeviceSnmpSession.h"
#include "CriticalResource.h"
#include "DeviceAnswerConversions.h"
#include "DeviceStatusSNMP.h"
#include "DeviceStatusSNMPText.h"
#include "DeviceStatusSNMPTransaction.h"
#include "tlmwin/unicode.h"

using namespace snmpstatus;

namespace {

using DataModelIds::tagValueEnum;

constexpr int kUnspecified = 5001;
constexpr int kEmpty = 7561, kLow = 7564, kNotReady = 7567, kReady = 7569;
// The input table: prtInputTable, device index 1.
constexpr char16_t kInputTable[] = u"1.3.6.1.2.1.43.8.2.1";
constexpr int kStatusColumn = 11;
// Rows beyond any real device's inputs are not asked for: an agent that answers every row ends here.
constexpr int kMaxInputRows = 256;
constexpr char16_t kHrDeviceType[] = u"1.3.6.1.2.1.25.3.2.1.2";

std::u16string InputObject(int column, int row) { return Dot(Dot(Dot(kInputTable, column), 1), row); }

tagValueEnum Value(int value) { return static_cast<tagValueEnum>(value); }

std::int32_t UnitFlag(std::int32_t unit) { return unit == 3 ? 1 : 0; }

}  // namespace

namespace snmpstatus {

std::int32_t RowNumber(CXString const& oid) {
  std::string narrow = tlm::platform::Utf16ToUtf8(U(oid));
  return DeviceAnswerConversions::GetRowNumberFromOid(narrow.data(), narrow.size());
}

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return text;
}

bool EqualNoCase(std::u16string const& a, std::u16string const& b) { return Lower(a) == Lower(b); }

std::int32_t ToInt(std::u16string const& text) {
  std::string narrow = tlm::platform::Utf16ToUtf8(text);
  long long value = std::strtoll(narrow.c_str(), nullptr, 10);
  return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

}  // namespace snmpstatus

// ---- Trays -----------------------------------------------------------------------------------

bool DeviceStatusSNMP::UpdateTrayStatus() {
  std::vector<_TrayState> trays;
  int const family = StatusFamily();
  bool read = false;
  if (family == kCavrel || family == kMorvane || family == kSorvik)
    read = GetCavrel4TrayStatus(trays);
  else if (family == kPendra)
    read = GetVelmoorTrayStatus(trays);
  if (!read) return false;
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  if (trays != m_trays) m_updatePending = true;
  if (m_updatePending) m_trays.swap(trays);
  return true;
}

// Rows are numbered 1, 2, ... (input 10 is ".10"): each begins with a GET of its status alone,
// whose failure ends the reading; `readRow` asks for the row's other columns and reads them.
template <class ReadRow>
bool DeviceStatusSNMP::ReadInputTable(std::vector<_TrayState>& trays, ReadRow readRow) {
  Transaction snmp(*this);
  for (int row = 1; row <= kMaxInputRows; ++row) {
    if (IsStopSignalled()) break;
    std::vector<SimpleOID> status;
    if (!snmp.Get({InputObject(kStatusColumn, row)}, status)) return row > 1;
    std::uint32_t const failures = snmp.GetFailureCount();
    readRow(snmp, row, status[0].nValue, trays);
    if (snmp.GetFailureCount() != failures) break;  // the rows after it would each time out
  }
  return true;
}

bool DeviceStatusSNMP::GetVelmoorTrayStatus(std::vector<_TrayState>& trays) {
  bool const z115 = GetProductUniqueId() == CXString(u"Z115");
  return ReadInputTable(trays, [&](Transaction& snmp, int row, std::int32_t s, std::vector<_TrayState>& out) {
    std::vector<SimpleOID> r;
    snmp.Get({InputObject(10, row), InputObject(13, row), InputObject(21, row), InputObject(3, row),
              InputObject(7, row), InputObject(6, row)},
             r);
    _TrayState tray;
    std::int32_t const level = r[0].nValue;
    if (s >= 16 && s <= 31) {
      tray.status = kNotReady;
    } else if (level == 50) {
      tray.status = kLow;
      tray.level = -5;
    } else if (level == 0) {
      tray.status = kEmpty;
      tray.level = 0;
    } else if (s >= 8 && s <= 15) {
      tray.status = kNotReady;
    } else {
      tray.status = kReady;
      tray.level = -3;
    }
    CXString const name = SimpleOIDText(r[1]);
    if (!name.IsEmpty()) tray.trayId = ConvertSNMPTrayIdToTrayId(name);
    CXString const type = SimpleOIDText(r[2]);
    if (!type.IsEmpty()) {
      tray.mediaType = ConvertSNMPTypeToTrayType(type);
      if (!EqualNoCase(U(type), u"Unknown")) tray.name = type;
      if (z115 && tray.mediaType == 6856) tray.mediaType = 6820;
    }
    tray.unitFlag = UnitFlag(r[3].nValue);
    tray.xDimension = r[4].nValue;
    tray.yDimension = r[5].nValue;
    if ((tray.xDimension == -3 && tray.yDimension == -3) || (tray.xDimension == -2 && tray.yDimension == -2))
      tray.mediaSize = kUnspecified;
    out.push_back(tray);
  });
}

bool DeviceStatusSNMP::GetCavrel4TrayStatus(std::vector<_TrayState>& trays) {
  int const family = StatusFamily();
  return ReadInputTable(trays, [&](Transaction& snmp, int row, std::int32_t s, std::vector<_TrayState>& out) {
    std::vector<SimpleOID> r;
    snmp.Get({InputObject(13, row), InputObject(18, row), InputObject(21, row), InputObject(3, row),
              InputObject(7, row), InputObject(6, row), InputObject(9, row), InputObject(10, row),
              InputObject(22, row), InputObject(20, row)},
             r);
    _TrayState tray;
    std::int32_t const capacity = r[6].nValue, current = r[7].nValue;
    // Without a positive capacity no percentage can be made: the reading stays as it is.
    if (current == -3 || current == -2 || capacity <= 0)
      tray.level = current;
    else
      tray.level = static_cast<std::int32_t>(std::trunc(static_cast<double>(current) / capacity * 100.0));
    if (family == kMorvane && s >= 2 && s <= 4)
      tray.status = kNotReady;
    else if (family == kCavrel && ((s >= 16 && s <= 31) || (s >= 48 && s <= 63)))
      tray.status = kNotReady;
    else if (current == 0)
      tray.status = kEmpty;
    else if (tray.level >= 1 && tray.level <= 14)
      tray.status = kLow;
    else
      tray.status = kReady;
    CXString const name = SimpleOIDText(r[0]), description = SimpleOIDText(r[1]);
    if (!name.IsEmpty()) tray.trayId = ConvertSNMPTrayIdToTrayId(name);
    if (tray.trayId == kUnspecified && !description.IsEmpty()) tray.trayId = ConvertSNMPTrayIdToTrayId(description);
    CXString const type = SimpleOIDText(r[2]);
    if (!type.IsEmpty()) {
      tray.mediaType = ConvertSNMPTypeToTrayType(type);
      if (family == kMorvane && !EqualNoCase(U(type), u"Unknown")) tray.name = type;
    }
    CXString const color = SimpleOIDText(r[8]);
    if (!color.IsEmpty()) tray.color = ConvertSNMPColorToTrayColor(color);
    if (family == kMorvane) tray.weight = r[9].nValue;
    tray.unitFlag = UnitFlag(r[3].nValue);
    tray.xDimension = r[4].nValue;
    tray.yDimension = r[5].nValue;
    for (std::int32_t side : {tray.xDimension, tray.yDimension})
      if (side == 0 || side == -3 || side == -2) tray.mediaSize = kUnspecified;
    if (tray.trayId != kUnspecified) out.push_back(tray);
  });
}

// ---- Conversions -----------------------------------------------------------------------------

tagValueEnum DeviceStatusSNMP::ConvertSNMPColorToTrayColor(CXString const& text) {
  static constexpr std::pair<char16_t const*, int> kColors[] = {
      {u"System-Default", 6775}, {u"white", 6751},   {u"yellow", 6753},      {u"pink", 6752},    {u"green", 6755},
      {u"goldenrod", 6757},      {u"clear", 6750},   {u"transparent", 6750}, {u"buff", 6756},    {u"blue", 6754},
      {u"red", 6758},            {u"ivory", 6760},   {u"gray", 6759},        {u"orange", 6761},  {u"custom1", 6764},
      {u"custom2", 6765},        {u"custom3", 6766}, {u"custom4", 6767},     {u"custom5", 6768}, {u"custom6", 6769},
      {u"custom7", 6770},        {u"other", 6762},
  };
  for (auto const& [name, value] : kColors)
    if (EqualNoCase(U(text), name)) return Value(value);
  return Value(kUnspecified);
}

tagValueEnum DeviceStatusSNMP::ConvertSNMPTrayIdToTrayId(CXString const& original) {
  std::u16string const text = Lower(U(original));
  auto has = [&](char16_t const* part) { return text.find(part) != std::u16string::npos; };
  // A feeder or inserter of a numbered tray: the tray's value, the plain value without "tray",
  // else none.
  auto numbered = [&](int firstOfTray, int plain) {
    static constexpr char16_t const* kTrays[] = {u"tray1", u"tray2", u"tray3", u"tray4"};
    for (int i = 0; i < 4; ++i)
      if (firstOfTray && has(kTrays[i])) return Value(firstOfTray + i);
    return Value(has(u"tray") ? kUnspecified : plain);
  };
  if (has(u"feeder 1")) return numbered(9450, 9480);
  if (has(u"feeder 2")) return numbered(9454, 9481);
  static constexpr char16_t const* kFeeders[] = {u"feeder 3", u"feeder 4", u"feeder 5",
                                                 u"feeder 6", u"feeder 7", u"feeder 8"};
  for (int i = 0; i < 6; ++i)
    if (has(kFeeders[i])) return numbered(0, 9482 + i);
  if (has(u"inserter a")) return numbered(9458, 9488);
  if (has(u"inserter b")) return numbered(9462, 9489);
  static constexpr std::pair<char16_t const*, int> kParts[] = {
      {u"envelope feeder", 7125}, {u"bypass tray", 7151},    {u"mp tray", 7151},  {u"tray 2", 7154},
      {u"tray 3", 7155},          {u"tray 1 (bypass)", 7151}, {u"tray 4 (bypass)", 7151},
      {u"tray 4", 7156},          {u"tray 5 (bypass)", 7151}, {u"tray 5", 7157},  {u"tray 6", 7158},
      {u"tray 1", 7153},          {u"tray5 (bypass)", 7151}, {u"tray2", 7154},   {u"tray3", 7155},
      {u"tray4", 7156},           {u"tray5", 7157},          {u"tray6", 7158},   {u"tray1", 7153},
      {u"tray7", 7159},           {u"tray 7", 7159},         {u"tray8", 7160},   {u"tray 8", 7160},
      {u"tray9", 7161},           {u"tray 9", 7161},         {u"feeder1", 9480}, {u"feeder2", 9481},
      {u"feeder3", 9482},         {u"feeder4", 9483},        {u"feeder5", 9484}, {u"feeder6", 9485},
      {u"feeder7", 9486},         {u"feeder8", 9487},
  };
  for (auto const& [part, value] : kParts)
    if (has(part)) return Value(value);
  return Value(kUnspecified);
}

tagValueEnum DeviceStatusSNMP::ConvertSNMPTypeToTrayType(CXString const& original) {
  std::u16string const text = U(original);
  if (EqualNoCase(text, u"Tabs")) return Value(GetProductUniqueId() == CXString(u"QKAE") ? 6802 : 6803);
  if (EqualNoCase(text, u"Heavyweight")) return Value(GetProductControllerFamily() == kPendra ? 6807 : 6823);
  if (EqualNoCase(text, u"coated")) return Value(GetProductControllerFamily() == kOlvarin ? 6856 : 6820);
  if (EqualNoCase(text, u"CardStock")) {
    static constexpr char16_t const* kFullWeight[] = {u"QKAB", u"QKAF", u"QKAL", u"QKAV", u"QKAW", u"QKAA", u"QKAT"};
    CXString const product = GetProductUniqueId();
    bool const full = std::any_of(std::begin(kFullWeight), std::end(kFullWeight),
                                  [&](char16_t const* id) { return product == CXString(id); });
    return Value(full ? 6822 : 6823);
  }
  static constexpr std::pair<char16_t const*, int> kTypes[] = {
      {u"standard", 6800}, {u"stationery", 6800}, {u"Paper", 6800}, {u"Plain", 6800}, {u"Plain Paper", 6800},
      {u"Transparency", 6801}, {u"Pre-Cut Tabs", 6803}, {u"precuttabs", 6803}, {u"PreCut Tab", 6803},
      {u"full cut tab", 6804}, {u"Label", 6805}, {u"Labels", 6805}, {u"Labels1", 6805}, {u"Envelope", 6806},
      {u"Envelopes", 6806}, {u"Heavy Plain Paper", 6807}, {u"Bond", 6808}, {u"fineQuality", 6808},
      {u"fineQuality(heavyWeight2)", 6808}, {u"special", 6809}, {u"other", 6809}, {u"Glossy Coated Paper", 6820},
      {u"Glossy Paper", 6820}, {u"coated2", 6820}, {u"heavyglossy", 6820}, {u"Letterhead", 6821},
      {u"Card Stock", 6822}, {u"heavyWeight2", 6822}, {u"Thin Card Stock", 6823}, {u"lightcardstock", 6823},
      {u"lightweight card stock", 6823}, {u"Photo Paper", 6825}, {u"Colored Paper", 6830},
      {u"Light Plain Paper", 6832}, {u"lightWeight", 6832}, {u"Drilled", 6833}, {u"Prepunched", 6833},
      {u"Punched", 6833}, {u"pre-punched", 6833}, {u"Pre printed", 6834}, {u"Preprinted", 6834},
      {u"Pre-printed", 6834}, {u"2nd Side", 6838}, {u"reverse", 6838}, {u"recycled", 6839},
      {u"customPaper()", 6840}, {u"customPaper2()", 6841}, {u"customPaper3()", 6842}, {u"customPaper4()", 6843},
      {u"customPaper5()", 6844}, {u"heavyWeight2(reverse)", 6851}, {u"heavyside2", 6851},
      {u"extraheavyplus2", 6853}, {u"heavyWeight3(reverse)", 6853}, {u"heavylabels", 6854}, {u"Labels2", 6854},
      {u"extraheavylabels", 6855}, {u"Labels3", 6855}, {u"Thin Glossy Paper", 6856}, {u"lightglossy", 6856},
      {u"coated(reverse)", 6857}, {u"lightglossy2", 6857}, {u"coated2(reverse)", 6859}, {u"heavyglossy2", 6859},
      {u"coated3", 6860}, {u"extraheavyglossy", 6860}, {u"Thick Glossy Paper", 6860},
      {u"coated3(reverse)", 6861}, {u"extraheavyglossy2", 6861}, {u"heavyWeight(reverse)", 6863},
      {u"lightcardstock2", 6863}, {u"lightweight card stock side 2", 6863}, {u"Rough Surface", 6864},
      {u"Archival", 6868}, {u"Archive", 6868}, {u"Postcard", 6869}, {u"lightweight glossy", 6873},
      {u"lightweight glossy side 2", 6874}, {u"Extra Thick Card Stock", 6877}, {u"extraheavyplus", 6878},
      {u"heavyWeight3", 6878}, {u"Thick Card Stock", 6878},
  };
  for (auto const& [name, value] : kTypes)
    if (EqualNoCase(text, name)) return Value(value);
  // "Custom Type N", "Custom N" and "CustomN" for N of 1 to 7.
  for (char16_t const* prefix : {u"custom type ", u"custom ", u"custom"}) {
    std::u16string const p = prefix;
    std::u16string const lower = Lower(text);
    if (lower.size() == p.size() + 1 && lower.compare(0, p.size(), p) == 0 && lower.back() >= u'1' &&
        lower.back() <= u'7')
      return Value(6840 + (lower.back() - u'1'));
  }
  return Value(kUnspecified);
}

// ---- Directory-server data -------------------------------------------------------------------

namespace {

// An address answer: the address before the eighth dot (or the fourth), the port after it.
void SplitAddress(std::u16string const& text, CXString& address, std::int32_t& port, bool& real) {
  address = CXString();
  port = 0;
  real = false;
  std::vector<std::size_t> dots;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == u'.') dots.push_back(i);
  std::size_t cut = dots.size() >= 8 ? dots[7] : dots.size() >= 4 ? dots[3] : std::u16string::npos;
  if (cut == std::u16string::npos) return;
  std::u16string const part = text.substr(0, cut);
  address = X(part);
  port = ToInt(text.substr(cut + 1));
  real = part != (dots.size() >= 8 ? u"0.0.0.0.0.0.0.0" : u"0.0.0.0");
}

}  // namespace

bool DeviceStatusSNMP::GetLDAPServerData() {
  SetStatusFamily();
  int const family = StatusFamily();
  if (GetPortName().IsEmpty() || family == kPendra || family == kMorvane) return false;
  std::u16string const base = snmpstatus::Arc(u".8.74.6.2.1.9.7.155");
  Transaction snmp(*this);
  _LDAPServerData data;
  std::vector<SimpleOID> r;
  snmp.Get({base + u".114.11", base + u".114.21", base + u".113.11", base + u".113.21", base + u".118.1"}, r);
  data.primaryHost = SimpleOIDText(r[2]);
  data.backupHost = SimpleOIDText(r[3]);
  data.searchRoot = SimpleOIDText(r[4]);
  if (!data.primaryHost.IsEmpty()) data.serverFlags += 4;
  if (!data.backupHost.IsEmpty()) data.serverFlags += 8;
  bool real = false;
  SplitAddress(U(SimpleOIDText(r[0])), data.primaryAddress, data.primaryPort, real);
  if (real) data.serverFlags += 1;
  SplitAddress(U(SimpleOIDText(r[1])), data.backupAddress, data.backupPort, real);
  if (real) data.serverFlags += 2;

  std::vector<SimpleOID> kind;
  snmp.Get({base + u".382.11"}, kind);
  static constexpr std::pair<char16_t const*, int> kKinds[] = {
      {u"ads", 0}, {u"netscape", 1}, {u"domino", 2}, {u"netware", 3}, {u"nds", 3}, {u"exchange", 4}};
  data.serverKind = 5;
  for (auto const& [name, value] : kKinds)
    if (EqualNoCase(U(SimpleOIDText(kind[0])), name)) data.serverKind = value;

  // The attribute rows in the order asked: login name, name, e-mail, phone, address, office,
  // city, state, postal code, country, fax number.
  static constexpr int kRows[] = {10, 0, 1, 3, 4, 5, 6, 7, 8, 9, 11};
  std::vector<std::u16string> oids;
  for (int row : kRows) oids.push_back(Dot(base + u".384", data.serverKind == 0 ? row + 1 : 20 * data.serverKind + row));
  snmp.Get(oids, r);
  CXString* attributes[] = {&data.loginNameAttribute, &data.nameAttribute,     &data.emailAttribute,
                            &data.phoneAttribute,     &data.addressAttribute,  &data.officeAttribute,
                            &data.cityAttribute,      &data.stateAttribute,    &data.postalCodeAttribute,
                            &data.countryAttribute,   &data.faxNumberAttribute};
  for (std::size_t i = 0; i < std::size(attributes); ++i) *attributes[i] = SimpleOIDText(r[i]);
  if (data.nameAttribute.IsEmpty()) data.nameAttribute = CXString(u"cn");
  if (data.faxNumberAttribute.IsEmpty()) data.faxNumberAttribute = CXString(u"facsimileTelephoneNumber");

  std::u16string const faxDevice = snmpstatus::Arc(u".8.52.2.120");
  std::int32_t faxRow = 0;
  snmp.Walk(kHrDeviceType, kHrDeviceType, [&](SimpleOID const& answer) {
    if (U(SimpleOIDText(answer)) != faxDevice) return true;
    faxRow = RowNumber(SimpleOIDName(answer));
    return false;
  });
  if (faxRow > 0) {
    std::vector<SimpleOID> memory;
    if (snmp.Get({Dot(snmpstatus::Arc(u".8.53.13.2.1.6"), faxRow) + u".170.1"}, memory))
      data.lanFaxMemory = memory[0].nValue;
  }

  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  m_ldap = data;
  m_directoryDataFetched = true;
  return true;
}
