// MsDevmodeBase and its three strategies: the applying entries of the feature table with their
// value tables, the public fields by feature number, the core helper by keyword, the option
// items by resource number, and the base driver's private words at the table's offsets.
#include "MsDevmodeBase.h"

#include <cstring>

#include "ExceptionClasses.h"
#include "PrintDriver.h"
#include "TalmoThrow.h"

namespace {

// The three group masks are the questions ReadDriverWords puts to the driver, one call for each;
// the pdl answer decides which features and value rows an instance knows.
constexpr std::uint64_t kBaseDriverGroup = 0xF;
constexpr std::uint64_t kPdlGroup = PrintDriver::kPdlGroup;
constexpr std::uint64_t kColorGroup = 0x1800;
// Base-driver abilities that widen the orientation and pages-per-sheet tables.
constexpr std::uint64_t kAbilityBits = 0x4 | 0x10;

// The public field of a feature: where it lives and the dmFields bit that marks it.
struct PublicField {
  // The feature number is the key shared with MsDevmodeTables. The offset counts bytes from the
  // start of the DEVMODEW, and the size has to be 2 or 4, since the helpers below treat anything
  // other than 2 as a DWORD.
  int feature;
  std::size_t offset;
  std::size_t size;
  DWORD bit;
};

// A feature that is absent here has no public field, and the public helpers throw
// ExceptionMicrosoftFeatureNotFound for it. A new row needs the size of the real member, or the
// copy would spill into the neighbouring field.
constexpr PublicField kPublicFields[] = {
    {3, offsetof(DEVMODEW, dmOrientation), 2, DM_ORIENTATION},
    {4, offsetof(DEVMODEW, dmScale), 2, DM_SCALE},
    {5, offsetof(DEVMODEW, dmCopies), 2, DM_COPIES},
    {6, offsetof(DEVMODEW, dmCollate), 2, DM_COLLATE},
    {7, offsetof(DEVMODEW, dmDefaultSource), 2, DM_DEFAULTSOURCE},
    {8, offsetof(DEVMODEW, dmPrintQuality), 2, DM_PRINTQUALITY},
    {9, offsetof(DEVMODEW, dmColor), 2, DM_COLOR},
    {10, offsetof(DEVMODEW, dmDuplex), 2, DM_DUPLEX},
    {11, offsetof(DEVMODEW, dmTTOption), 2, DM_TTOPTION},
    {12, offsetof(DEVMODEW, dmPaperSize), 2, DM_PAPERSIZE},
    {13, offsetof(DEVMODEW, dmPaperWidth), 2, DM_PAPERWIDTH},
    {14, offsetof(DEVMODEW, dmPaperLength), 2, DM_PAPERLENGTH},
    {15, offsetof(DEVMODEW, dmICMMethod), 4, DM_ICMMETHOD},
    {16, offsetof(DEVMODEW, dmICMIntent), 4, DM_ICMINTENT},
    {17, offsetof(DEVMODEW, dmMediaType), 4, DM_MEDIATYPE},
    {18, offsetof(DEVMODEW, dmDitherType), 4, DM_DITHERTYPE},
};

// Null means that the feature has no public field; callers must test for it before they use the
// offset or the bit.
PublicField const* FieldOf(int feature) {
  for (PublicField const& field : kPublicFields)
    if (field.feature == feature) return &field;
  return nullptr;
}

// A driver failure is not passed on: the words read before it are kept and the rest stay as
// DriverWords starts them. Exceptions of other types still reach the caller.
MsDevmodeBase::DriverWords ReadDriverWords(HANDLE printer) {
  MsDevmodeBase::DriverWords words;
  try {
    PrintDriver driver;
    // Asked first because the feature table is filtered by this word: a failure in one of the two
    // later calls still leaves the features that match it. A pdl word of 0 matches no feature mask
    // at all.
    words.pdl = driver.GetDriverCapability(printer, kPdlGroup);
    words.baseDriver = driver.GetDriverCapability(printer, kBaseDriverGroup);
    words.third = driver.GetDriverCapability(printer, kColorGroup);
  } catch (ExceptionPrintDriverFailure const&) {
  }
  return words;
}

// Also used when a public field or a private word is missing, so the function name in the
// exception does not tell which lookup failed; the feature number does.
[[noreturn]] void ThrowNotFound(int feature) {
  TLM_THROW_EXCEPTION(ExceptionMicrosoftFeatureNotFound, u"MsDevmodeBase::FindEntry", u"feature %i", feature);
}

// The value is the number that had no row in the table; lookups by option text pass -1, because
// they have no number to report.
[[noreturn]] void ThrowMapping(WCHAR const* function, int feature, int value) {
  TLM_THROW_EXCEPTION(ExceptionMicrosoftDevmodeValueMappingFailed, function, u"feature %i value %i", feature, value);
}

[[noreturn]] void ThrowNull(WCHAR const* function) {
  TLM_THROW_EXCEPTION(ExceptionInvalidArgumentNullPointer, function, u"");
}

// The base driver's own part of the DEVMODE: the driver-extra bytes after the public part.
BYTE* PrivateArea(DEVMODEW* devmode) { return reinterpret_cast<BYTE*>(devmode) + devmode->dmSize; }

}  // namespace

// ---- MsDevmodeBase ---------------------------------------------------------------------------

MsDevmodeBase::MsDevmodeBase(HANDLE printer, DEVMODEW* devmode, int mode)
    : MsDevmodeBase(printer, devmode, ReadDriverWords(printer), mode) {}

// Takes capability words that the caller already has, so the driver is not asked again. The words
// and the ability flag must be set before CollectEntries, which filters by both. A null DEVMODE is
// accepted here; the value accessors throw if it is still null when they need it.
MsDevmodeBase::MsDevmodeBase(HANDLE printer, DEVMODEW* devmode, DriverWords words, int mode)
    : m_hPrinter(printer), m_pDevmode(devmode), m_words(words), m_mode(mode) {
  m_abilityFlag = (words.baseDriver & kAbilityBits) != 0;
  TerminateNames(devmode);
  CollectEntries();
}

MsDevmodeBase::~MsDevmodeBase() = default;

// The names are fixed-size arrays that may arrive filled to the last character, so the last one is
// overwritten with 0: index 31 of the 32 in dmDeviceName. A DEVMODE that declares a public part
// smaller than DEVMODEW is left untouched, as the name fields may lie beyond it.
void MsDevmodeBase::TerminateNames(DEVMODEW* devmode) {
  if (!devmode || devmode->dmSize < sizeof(DEVMODEW)) return;
  devmode->dmDeviceName[CCHDEVICENAME - 1] = 0;
  devmode->dmFormName[CCHFORMNAME - 1] = 0;
}

// Swaps the DEVMODE but keeps the entries and driver words gathered at construction, so the new
// one must belong to the same printer and driver. The two numbers are ignored.
void MsDevmodeBase::SetDevmode(DEVMODEW* devmode, int, int) {
  m_pDevmode = devmode;
  TerminateNames(devmode);
}

// Builds the list that the later lookups work from. Entries store addresses of table rows, so the
// tables must outlive this object.
void MsDevmodeBase::CollectEntries() {
  for (MsDevmodeFeatureEntry const& feature : MsDevmodeTables::Features()) {
    // One shared bit is enough: a mask of 0x6 with a pdl word of 0x2 keeps the feature, a mask of
    // 0x4 drops it.
    if (!(feature.mask & m_words.pdl)) continue;
    Entry entry{&feature, {}};
    for (MsDevmodeValueRow const& row : MsDevmodeTables::Values())
      if (row.feature == feature.feature && MsDevmodeTables::RowApplies(row, m_words.pdl, m_abilityFlag))
        entry.table.push_back(&row);
    // A feature without a matching row is still added, with an empty table, so it can be found and
    // its value passed through unmapped.
    m_entries.push_back(std::move(entry));
  }
}

// Answers for this printer's driver, not for the whole table: a keyword whose feature was filtered
// out by the pdl word gives false. Features without a keyword are skipped before the string is
// built.
bool MsDevmodeBase::HasSetting(CXString const& keyword) const {
  for (Entry const& entry : m_entries)
    if (entry.feature->keyword && CXString(entry.feature->keyword) == keyword) return true;
  return false;
}

// The pointer leads into m_entries, which is filled during construction, so it must not be kept
// beyond the life of the object.
MsDevmodeBase::Entry const* MsDevmodeBase::FindEntryOrNull(int feature) const {
  for (Entry const& entry : m_entries)
    if (entry.feature->feature == feature) return &entry;
  return nullptr;
}

// The throwing form, for callers that cannot go on without the entry; they may use the reference
// without a null test.
MsDevmodeBase::Entry const& MsDevmodeBase::FindEntry(int feature) const {
  if (Entry const* entry = FindEntryOrNull(feature)) return *entry;
  ThrowNotFound(feature);
}

// Reads the field whether or not its dmFields bit is set; a caller that cares about the bit has to
// look at it separately.
int MsDevmodeBase::GetPublicDmFeatureValue_Helper(int feature) const {
  if (!m_pDevmode) ThrowNull(u"MsDevmodeBase::GetPublicDmFeatureValue_Helper");
  PublicField const* field = FieldOf(feature);
  if (!field) ThrowNotFound(feature);
  BYTE const* at = reinterpret_cast<BYTE const*>(m_pDevmode) + field->offset;
  if (field->size == 2) {
    // The signed type matters: dmPrintQuality holds negative codes such as DMRES_HIGH, so the
    // bytes FC FF must come back as -4 and not as 65532.
    short value = 0;
    std::memcpy(&value, at, 2);
    return value;
  }
  DWORD value = 0;
  std::memcpy(&value, at, 4);
  return static_cast<int>(value);
}

// Takes the raw DEVMODE number, already mapped. Two-byte fields keep the low 16 bits, so the value
// must fit a short.
void MsDevmodeBase::SetPublicDmFeatureValue_Helper(int feature, int value) {
  if (!m_pDevmode) ThrowNull(u"MsDevmodeBase::SetPublicDmFeatureValue_Helper");
  PublicField const* field = FieldOf(feature);
  if (!field) ThrowNotFound(feature);
  BYTE* at = reinterpret_cast<BYTE*>(m_pDevmode) + field->offset;
  if (field->size == 2) {
    short const word = static_cast<short>(value);
    std::memcpy(at, &word, 2);
  } else {
    DWORD const word = static_cast<DWORD>(value);
    std::memcpy(at, &word, 4);
  }
  // Readers of a DEVMODE go by dmFields, so a value stored without its bit would be ignored. Bits
  // of other fields stay as they are.
  m_pDevmode->dmFields |= field->bit;
  // Resolution is one number for both directions here.
  if (feature == 8) {
    // A value of 600 thus ends up in both dmPrintQuality and dmYResolution, with both bits set.
    m_pDevmode->dmYResolution = static_cast<short>(value);
    m_pDevmode->dmFields |= DM_YRESOLUTION;
  }
}

// Throws when the feature has no entry. An empty table is returned as it is, and the lookups below
// then end in ThrowMapping.
std::vector<MsDevmodeValueRow const*> const& MsDevmodeBase::GetDmValueTable_Helper(int feature) const {
  return FindEntry(feature).table;
}

// Maps from the DEVMODE's number to the feature value. Rows are tried in table order, so if two
// share a DEVMODE number the earlier one wins.
int MsDevmodeBase::GetFeatureValueFromDmValue_Helper(int feature, int dmValue) const {
  for (MsDevmodeValueRow const* row : GetDmValueTable_Helper(feature))
    if (row->devmode == dmValue) return static_cast<int>(row->value);
  ThrowMapping(u"MsDevmodeBase::GetFeatureValueFromDmValue_Helper", feature, dmValue);
}

// The opposite direction, where the first row with the feature value wins; a round trip gives the
// same number back as long as neither column repeats within the table.
int MsDevmodeBase::GetMsDmValueFromValueEnum_Helper(int feature, int value) const {
  for (MsDevmodeValueRow const* row : GetDmValueTable_Helper(feature))
    if (static_cast<int>(row->value) == value) return row->devmode;
  ThrowMapping(u"MsDevmodeBase::GetMsDmValueFromValueEnum_Helper", feature, value);
}

// Compares option names exactly, case included, against the text that the core helper returned.
int MsDevmodeBase::GetFeatureValueFromIPrintCoreHelperValue_Helper(int feature, char const* option) const {
  if (!option) ThrowNull(u"MsDevmodeBase::GetFeatureValueFromIPrintCoreHelperValue_Helper");
  for (MsDevmodeValueRow const* row : GetDmValueTable_Helper(feature))
    if (std::strcmp(row->option, option) == 0) return static_cast<int>(row->value);
  ThrowMapping(u"MsDevmodeBase::GetFeatureValueFromIPrintCoreHelperValue_Helper", feature, -1);
}

// The text belongs to the table row: callers pass it on to the helper and must not free it.
char const* MsDevmodeBase::GetIPrintCoreHelperValueFromFeatureValue_Helper(int feature, int value) const {
  for (MsDevmodeValueRow const* row : GetDmValueTable_Helper(feature))
    if (static_cast<int>(row->value) == value) return row->option;
  ThrowMapping(u"MsDevmodeBase::GetIPrintCoreHelperValueFromFeatureValue_Helper", feature, value);
}

// Sel is the selection number of a property-sheet item, which has its own column in the table and
// need not equal the DEVMODE number.
int MsDevmodeBase::GetFeatureValueFromOptitemSelValue_Helper(int feature, LONG selection) const {
  for (MsDevmodeValueRow const* row : GetDmValueTable_Helper(feature))
    if (row->optitem == selection) return static_cast<int>(row->value);
  ThrowMapping(u"MsDevmodeBase::GetFeatureValueFromOptitemSelValue_Helper", feature, static_cast<int>(selection));
}

LONG MsDevmodeBase::GetOptitemSelValueFromFeatureValue_Helper(int feature, int value) const {
  for (MsDevmodeValueRow const* row : GetDmValueTable_Helper(feature))
    if (static_cast<int>(row->value) == value) return row->optitem;
  ThrowMapping(u"MsDevmodeBase::GetOptitemSelValueFromFeatureValue_Helper", feature, value);
}

// Without a table the raw number is the value, so a stored 3 is returned as 3. A feature that has
// no public field throws here, which is how the strategies' fallbacks end for a private feature
// they cannot reach.
int MsDevmodeBase::GetPublicValue(Entry const& entry) const {
  int const raw = GetPublicDmFeatureValue_Helper(entry.feature->feature);
  return entry.HasTable() ? GetFeatureValueFromDmValue_Helper(entry.feature->feature, raw) : raw;
}

// The value is mapped before anything is written, so one that has no row throws and leaves the
// DEVMODE unchanged.
void MsDevmodeBase::SetPublicValue(Entry const& entry, int value) {
  int const raw = entry.HasTable() ? GetMsDmValueFromValueEnum_Helper(entry.feature->feature, value) : value;
  SetPublicDmFeatureValue_Helper(entry.feature->feature, raw);
}

// ---- Core-helper strategy --------------------------------------------------------------------

MsDevmodeUsingIPrintCoreHelper::MsDevmodeUsingIPrintCoreHelper(HANDLE printer, IPrintCoreHelper* helper,
                                                               DEVMODEW* devmode, DEVMODEW*, int mode)
    : MsDevmodeBase(printer, devmode, mode), m_pHelper(helper) {
  // Throwing from the constructor means that no object exists with a null helper, which is why the
  // methods below call it without a test.
  if (!helper) ThrowNull(u"MsDevmodeUsingIPrintCoreHelper::MsDevmodeUsingIPrintCoreHelper");
}

MsDevmodeUsingIPrintCoreHelper::MsDevmodeUsingIPrintCoreHelper(HANDLE printer, IPrintCoreHelper* helper,
                                                               DEVMODEW* devmode, DriverWords words, int mode)
    : MsDevmodeBase(printer, devmode, words, mode), m_pHelper(helper) {
  if (!helper) ThrowNull(u"MsDevmodeUsingIPrintCoreHelper::MsDevmodeUsingIPrintCoreHelper");
}

// Orientation is asked for under a fixed name whatever the table says, while HasSetting still
// matches the table's own keyword. The result may be null, which sends the caller to the public
// field.
char const* MsDevmodeUsingIPrintCoreHelper::HelperKeyword(MsDevmodeFeatureEntry const& entry) {
  return entry.feature == 3 ? "PageOrientation" : entry.keyword;
}

int MsDevmodeUsingIPrintCoreHelper::GetMsFeatureValue(int feature) {
  Entry const& entry = FindEntry(feature);
  char const* keyword = HelperKeyword(*entry.feature);
  // The helper speaks in option names, so it can serve a feature only when there is a keyword to
  // ask with and a table to translate the answer.
  if (!keyword || !entry.HasTable()) return GetPublicValue(entry);
  DEVMODEW* devmode = GetDevmode();
  if (!devmode) ThrowNull(u"MsDevmodeUsingIPrintCoreHelper::GetMsFeatureValue");
  PCSTR option = nullptr;
  // The size passed is the whole DEVMODE, public part plus driver-extra bytes: 220 + 1000 gives
  // 1220. Success with a null option counts as a failed read, since there would be no text to look
  // up.
  if (FAILED(m_pHelper->GetOption(devmode, DWORD{devmode->dmSize} + devmode->dmDriverExtra, keyword, &option)) || !option)
    TLM_THROW_EXCEPTION(ExceptionIPrintCoreHelperReadFailure, u"MsDevmodeUsingIPrintCoreHelper::GetMsFeatureValue",
                        u"feature %i", feature);
  return GetFeatureValueFromIPrintCoreHelperValue_Helper(feature, option);
}

// Goes the way of GetMsFeatureValue in reverse, with the same fallback to the public field.
void MsDevmodeUsingIPrintCoreHelper::SetMsFeatureValue(int feature, int value) {
  Entry const& entry = FindEntry(feature);
  char const* keyword = HelperKeyword(*entry.feature);
  if (!keyword || !entry.HasTable()) return SetPublicValue(entry, value);
  DEVMODEW* devmode = GetDevmode();
  if (!devmode) ThrowNull(u"MsDevmodeUsingIPrintCoreHelper::SetMsFeatureValue");
  // Built before the helper is called, so a value with no option name throws while the DEVMODE is
  // still untouched.
  PRINT_FEATURE_OPTION pair{keyword, GetIPrintCoreHelperValueFromFeatureValue_Helper(feature, value)};
  // Saved because the helper may change bits of other fields. With 0x0101 saved, 0x0202 after the
  // call and a field bit of 0x0200, the merge below gives 0x0301. For a private feature the
  // helper's dmFields stand.
  DWORD const fields = devmode->dmFields;
  DWORD written = 0, result = 0;
  // TRUE lets the helper resolve conflicts with other options, so settings besides this one may
  // change. One pair goes in, so any written count other than 1 means that it was not taken.
  if (FAILED(m_pHelper->SetOptions(devmode, DWORD{devmode->dmSize} + devmode->dmDriverExtra, TRUE, &pair, 1,
                                   &written, &result)) ||
      written != 1)
    TLM_THROW_EXCEPTION(ExceptionIPrintCoreHelperWriteFailure, u"MsDevmodeUsingIPrintCoreHelper::SetMsFeatureValue",
                        u"feature %i", feature);
  // The helper's DEVMODE back: the other fields keep their bits, the written field's bit is the helper's.
  if (PublicField const* field = entry.feature->isPublic ? FieldOf(feature) : nullptr)
    devmode->dmFields = (fields & ~field->bit) | (devmode->dmFields & field->bit);
}

// ---- Option-item strategy --------------------------------------------------------------------

MsDevmodeUsingOptitems::MsDevmodeUsingOptitems(HANDLE printer, DEVMODEW* devmode, OPTITEM* items, DWORD count,
                                               IPrintOemDriverUI* driverUi, DriverWords words, int mode)
    : MsDevmodeBase(printer, devmode, words, mode), m_pItems(items), m_count(count), m_pDriverUi(driverUi) {}

// Returns a reference into the caller's array, so changes to it show in the property sheet's own
// item. A null array or a count of 0 ends in the exception.
OPTITEM& MsDevmodeUsingOptitems::FindOptitem(int resource) {
  for (DWORD i = 0; m_pItems && i < m_count; ++i) {
    // Items named by a resource carry its number where their text would be.
    if (reinterpret_cast<ULONG_PTR>(m_pItems[i].pName) == static_cast<ULONG_PTR>(resource)) return m_pItems[i];
  }
  TLM_THROW_EXCEPTION(ExceptionCpsuiOptitemNotFound, u"MsDevmodeUsingOptitems::FindOptitem", u"resource %i", resource);
}

int MsDevmodeUsingOptitems::GetMsFeatureValue(int feature) {
  Entry const& entry = FindEntry(feature);
  // Public features are read from the DEVMODE even if they have an item; an item number of 0 means
  // that there is none to search for.
  if (entry.feature->isPublic || !entry.feature->item || !entry.HasTable()) return GetPublicValue(entry);
  return GetFeatureValueFromOptitemSelValue_Helper(feature, FindOptitem(entry.feature->item).Sel);
}

// A private setting is changed in the option item, not in the DEVMODE; carrying it further is the
// driver's part.
void MsDevmodeUsingOptitems::SetMsFeatureValue(int feature, int value) {
  Entry const& entry = FindEntry(feature);
  if (entry.feature->isPublic || !entry.feature->item || !entry.HasTable()) return SetPublicValue(entry, value);
  OPTITEM& item = FindOptitem(entry.feature->item);
  // Has to be taken before Sel is overwritten, because DrvUpdateUISetting expects the earlier
  // selection beside the updated item.
  LONG const previous = item.Sel;
  item.Sel = GetOptitemSelValueFromFeatureValue_Helper(feature, value);
  // Marks the item as changed by the user interface; it must be set before the driver is told
  // about the item.
  item.Flags |= OPTIF_CHANGED;
  if (m_pDriverUi && FAILED(m_pDriverUi->DrvUpdateUISetting(nullptr, &item, static_cast<DWORD>(previous), 0)))
    TLM_THROW_EXCEPTION(ExceptionCpsuiDrvUpdateUISettingFailed, u"MsDevmodeUsingOptitems::SetMsFeatureValue",
                        u"feature %i", feature);
}

// ---- Reverse-engineering strategy ------------------------------------------------------------

MsDevmodeUsingReverseEngineering::MsDevmodeUsingReverseEngineering(HANDLE printer, DEVMODEW* devmode, int mode)
    : MsDevmodeBase(printer, devmode, mode) {}

// For callers that already hold the capability words; the other constructor asks the driver for
// them.
MsDevmodeUsingReverseEngineering::MsDevmodeUsingReverseEngineering(HANDLE printer, DEVMODEW* devmode,
                                                                   DriverWords words, int mode)
    : MsDevmodeBase(printer, devmode, words, mode) {}

// Reads a 16-bit word, or a flag within it, from the driver-extra bytes; the offset counts from
// the end of the public part.
int MsDevmodeUsingReverseEngineering::GetMsPrivateDmFeatureValue_Helper(int offset, std::uint32_t mask) const {
  DEVMODEW* devmode = GetDevmode();
  if (!devmode) ThrowNull(u"MsDevmodeUsingReverseEngineering::GetMsPrivateDmFeatureValue_Helper");
  // Both bytes must lie inside the driver-extra part: with dmDriverExtra at 100, offset 98 passes
  // and 99 is refused. Negative offsets are tested first, since the cast would turn them into huge
  // numbers.
  if (offset < 0 || static_cast<std::size_t>(offset) + 2 > devmode->dmDriverExtra)
    TLM_THROW_EXCEPTION(ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds,
                        u"MsDevmodeUsingReverseEngineering::GetMsPrivateDmFeatureValue_Helper", u"offset %i", offset);
  BYTE const* at = PrivateArea(devmode) + offset;
  // Put together byte by byte, low byte first, so odd offsets work too: 34 12 gives 0x1234.
  std::uint32_t const word = std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8;
  // A mask of 0 returns the whole word, 0 to 65535. Otherwise the answer is 1 when all mask bits
  // are set: for the word 0x0006, mask 0x0004 gives 1 and mask 0x0005 gives 0.
  return mask ? ((word & mask) == mask ? 1 : 0) : static_cast<int>(word);
}

// Leaves dmFields alone, as its bits mark public fields.
void MsDevmodeUsingReverseEngineering::SetMsPrivateDmFeatureValue_Helper(int offset, std::uint32_t mask, int value) {
  DEVMODEW* devmode = GetDevmode();
  if (!devmode) ThrowNull(u"MsDevmodeUsingReverseEngineering::SetMsPrivateDmFeatureValue_Helper");
  if (offset < 0 || static_cast<std::size_t>(offset) + 2 > devmode->dmDriverExtra)
    TLM_THROW_EXCEPTION(ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds,
                        u"MsDevmodeUsingReverseEngineering::SetMsPrivateDmFeatureValue_Helper", u"offset %i", offset);
  BYTE* at = PrivateArea(devmode) + offset;
  std::uint32_t word = std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8;
  // With a mask, the other bits of the word survive: 0x0006 with mask 0x0004 and value 0 becomes
  // 0x0002, and any non-zero value sets the bits. Without a mask the word is replaced by the low
  // 16 bits of the value.
  word = mask ? (value ? word | mask : word & ~mask) : static_cast<std::uint32_t>(value);
  at[0] = static_cast<BYTE>(word);
  at[1] = static_cast<BYTE>(word >> 8);
}

int MsDevmodeUsingReverseEngineering::GetMsFeatureValue(int feature) {
  Entry const& entry = FindEntry(feature);
  if (entry.feature->isPublic) return GetPublicValue(entry);
  // The place depends on the pdl word as well as the feature, because the private layout differs
  // between drivers.
  MsDevmodeValueRow const* place = MsDevmodeTables::PrivateWord(feature, GetDriverWords().pdl);
  if (!place) ThrowNotFound(feature);
  int const raw = GetMsPrivateDmFeatureValue_Helper(place->offset, place->mask);
  // For a masked word the raw number is 0 or 1, so that is what the table's DEVMODE column has to
  // hold for such a feature.
  return entry.HasTable() ? GetFeatureValueFromDmValue_Helper(feature, raw) : raw;
}

void MsDevmodeUsingReverseEngineering::SetMsFeatureValue(int feature, int value) {
  Entry const& entry = FindEntry(feature);
  if (entry.feature->isPublic) return SetPublicValue(entry, value);
  MsDevmodeValueRow const* place = MsDevmodeTables::PrivateWord(feature, GetDriverWords().pdl);
  if (!place) ThrowNotFound(feature);
  // Mapped before the write, so an unknown value leaves the private word as it was. With a mask,
  // what counts afterwards is whether the mapped number is zero.
  int const raw = entry.HasTable() ? GetMsDmValueFromValueEnum_Helper(feature, value) : value;
  SetMsPrivateDmFeatureValue_Helper(place->offset, place->mask, raw);
}
