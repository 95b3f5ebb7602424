// PageSizeDictionary: the user's named custom sizes as the per-user registry keeps them, the
// form ids handed out to their names, and the single custom-size entry.
#include <string_view>
#include <vector>

#include "DriverLoadedContext.h"
#include "ExceptionClasses.h"
#include "FeatureId.h"
#include "OperatingSystem.h"
#include "PageSizeDictionary.h"
#include "ProductStringLoader.h"
#include "User.h"
#include "XMutex.h"
#include "tlmwin/errors.h"
#include "tlmwin/unicode.h"

namespace {

// Below the user's "PrinterDriver" key: one subkey per custom size, and one value per size name
// with the form id it was given, beside the counter of the next id.
constexpr WCHAR kCustomSizesKey[] = u"Talmo Custom Paper Sizes";
constexpr WCHAR kWidthValue[] = u"WidthInThousandthsOfAMillimeter";
constexpr WCHAR kLengthValue[] = u"LengthInThousandthsOfAMillimeter";
constexpr WCHAR kMetricValue[] = u"IsMetricUnits";
constexpr WCHAR kFormIdsKey[] = u"Generated Custom Form Ids";
constexpr WCHAR kNextFormIdValue[] = u"Next Custom Form Id";
// Serialises the reading and advancing of the counter between the driver's processes.
constexpr WCHAR const* kFormIdMutexName = PageSizeDictionary::kCustomSizesLockName;

Dimension Thousandths(long value) { return Dimension(Number(static_cast<double>(value)), Dimension::ThousandthsOfMMs); }

// Names as the registry compares key and value names: their upper-cased forms, unit by unit.
bool SameName(CXString const& a, CXString const& b) {
  return tlm::platform::EqualsNoCase(std::u16string_view(a, a.GetLength()), std::u16string_view(b, b.GetLength()));
}

bool IsHandedOutId(long id) {
  return id >= PageSizeDictionary::kFirstCustomFormId && id <= PageSizeDictionary::kLastCustomFormId;
}

}  // namespace

CXString PageSizeDictionary::CreateCustomSizeValueString(CXString const& name) {
  CXString text(u"custom_size[");
  text += name;
  text += u"]";
  return text;
}

bool PageSizeDictionary::IsValidCustomSizeName(CXString const& name) {
  int length = name.GetLength();
  if (length < 1 || length > kMaximumCustomSizeNameLength) return false;
  // Shown as written, as a printer's name: no two sizes look alike and none reorders the text
  // around it.
  std::u16string_view const text(name, length);
  if (text.find(u'\\') != std::u16string_view::npos || !tlm::platform::IsShownAsWritten(text)) return false;
  // The counter's value lies beside the names' ids: its name, in any case the registry folds
  // together, is never a size's.
  return !SameName(name, CXString(kNextFormIdValue));
}

PageSizeDictionaryEntry const* PageSizeDictionary::FindCustomSize(CXString const& name) const {
  for (PageSizeDictionaryEntry const* entry : GetPageSizeEntryRefs(DataModelIds::PSTE_USER_CUSTOM))
    if (!entry->IsFlaggedForDeletion() && SameName(entry->GetOverrideDisplayString(), name)) return entry;
  return nullptr;
}

LONG PageSizeDictionary::GetCustomSizeMsId(CXString const& name) {
  if (!IsValidCustomSizeName(name)) return 0;
  User user;
  // A name's id, once written, never changes: a name that has one needs no lock.
  long id = user.GetUserDataLongFromRegistry(kFormIdsKey, name, 0, false);
  if (IsHandedOutId(id)) return id;
  // The name's id is read again and the counter read and advanced under one lock of all processes.
  XMutex lock{CXString(kFormIdMutexName)};
  DWORD waited = lock.Wait(INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return 0;
  id = user.GetUserDataLongFromRegistry(kFormIdsKey, name, 0, false);
  if (IsHandedOutId(id)) return id;
  long next = user.GetUserDataLongFromRegistry(kFormIdsKey, kNextFormIdValue, 0, false);
  if (next < kFirstCustomFormId) next = kFirstCustomFormId;
  if (next > kLastCustomFormId) return 0;  // used up: the counter stays
  // The counter moves first: should the name's write fail, an id is skipped, never given twice.
  if (!user.StoreUserDataLongInRegistry(kFormIdsKey, kNextFormIdValue, false, next + 1, false)) return 0;
  if (!user.StoreUserDataLongInRegistry(kFormIdsKey, name, false, next, false)) return 0;
  return next;
}

namespace {

CXString CustomSizeKey(CXString const& name) {
  CXString key(kCustomSizesKey);
  key += u"\\";
  key += name;
  return key;
}

}  // namespace

LONG PageSizeDictionary::GetSmallestSideInThousandthsOfMMs() {
  // One inch: the lower bound of the sides the driver UI offers for a custom size, small enough
  // for business cards and labels, large enough that the automatic scale stays meaningful.
  return 25400;
}

bool PageSizeDictionary::IsLargeEnoughForACustomSize(Dimension const& width, Dimension const& length) {
  double const smallest = static_cast<double>(GetSmallestSideInThousandthsOfMMs());
  // Rounded as a side is stored, so that a size typed in inches equal to the smallest is kept.
  auto stored = [](Dimension const& d) { return d.GetValue(Dimension::ThousandthsOfMMs).GetIntValue(0.499999); };
  return stored(width) >= smallest && stored(length) >= smallest;
}

void PageSizeDictionary::StoreCustomSize(CXString const& name, Dimension const& width, Dimension const& length,
                                         bool metric) {
  if (!IsValidCustomSizeName(name) || !IsLargeEnoughForACustomSize(width, length)) return;
  auto thousandths = [](Dimension const& d) {
    return static_cast<long>(d.GetValue(Dimension::ThousandthsOfMMs).GetIntValue(0.499999));
  };
  User user;
  CXString const key = CustomSizeKey(name);
  user.StoreUserDataLongInRegistry(key, kWidthValue, false, thousandths(width), false);
  user.StoreUserDataLongInRegistry(key, kLengthValue, false, thousandths(length), false);
  user.StoreUserDataBooleanInRegistry(key, kMetricValue, false, metric, false);
}

void PageSizeDictionary::DeleteCustomSize(CXString const& name) {
  if (!IsValidCustomSizeName(name)) return;
  User().DeleteUserKeyInRegistry(CustomSizeKey(name), false);
}

bool PageSizeDictionary::IsCustomSizeStored(CXString const& name) {
  if (!IsValidCustomSizeName(name)) return false;
  User user;
  return user.GetUserDataLongFromRegistry(CustomSizeKey(name), kWidthValue, 0, false) != 0;
}

void PageSizeDictionary::DeleteCustomSizeMsId(CXString const& name) {
  if (!IsValidCustomSizeName(name)) return;
  User().DeleteUserDataInRegistry(kFormIdsKey, name, false);
}

bool PageSizeDictionary::AddCustomSize(CXString const& name, Dimension const& width, Dimension const& length,
                                       DataModelIds::tagValueEnum units, LONG msId) {
  ValueId value = ValueId::GetValueIdForStringValue(FeatureId(DataModelIds::FE_TLMD_MEDIA_SIZE_OPTION),
                                                    CreateCustomSizeValueString(name));
  if (Exists(value) || FindCustomSize(name) != nullptr) return false;
  PageSizeDictionaryEntry entry(value, width, length, ValueId(units), name, msId, CXString(), m_oInitialMargin,
                                m_oInitialMargin, m_oInitialMargin, m_oInitialMargin, DataModelIds::PSTE_USER_CUSTOM,
                                CXString(), CXString(), false, true);
  AddNewEntry(entry);
  return true;
}

void PageSizeDictionary::DefaultCustomSizeUnitsChanged(ValueId const& units) {
  m_pCustomSizeEntry = MakeCustomSizeEntry(units);
}

std::unique_ptr<PageSizeDictionaryEntry> PageSizeDictionary::MakeCustomSizeEntry(ValueId const& units) const {
  bool inches = units.GetValueEnum() == DataModelIds::VE_DRV_UNITS_INCHES_7492;
  Dimension width = inches ? Thousandths(215900) : Thousandths(210000);
  Dimension length = inches ? Thousandths(279400) : Thousandths(297000);
  CXString displayName = m_pStrings ? m_pStrings->GetStringForValue(DataModelIds::VE_TALMOCUSTOM_6730) : CXString();
  return std::make_unique<PageSizeDictionaryEntry>(
      ValueId(DataModelIds::VE_TALMOCUSTOM_6730), width, length, units, displayName, 0, CXString(), m_oInitialMargin,
      m_oInitialMargin, m_oInitialMargin, m_oInitialMargin, DataModelIds::PSTE_CUSTOM_SIZE_ENTRY, CXString(),
      CXString(), false, true);
}

PageSizeDictionaryEntry const& PageSizeDictionary::GetCustomPageSizeDictionaryEntryRef() const {
  if (!m_pCustomSizeEntry)
    m_pCustomSizeEntry = MakeCustomSizeEntry(ValueId(OperatingSystem().UseEnglishPaperSizes()
                                                         ? DataModelIds::VE_DRV_UNITS_INCHES_7492
                                                         : DataModelIds::VE_DRV_UNITS_MILLIMETERS_7491));
  return *m_pCustomSizeEntry;
}

void PageSizeDictionary::LoadCustomSizes() {
  if (DriverLoadedContext().IsSpoolerContext()) return;
  User user;
  std::vector<CXString> names;
  try {
    user.EnumUserKeyNames(kCustomSizesKey, names, false);
  } catch (ExceptionUserFailure const&) {
    return;  // no custom size can be read: the predefined sizes serve alone
  }
  for (CXString const& name : names) {
    // A key whose name could not have been written by the driver is neither read nor touched.
    if (!IsValidCustomSizeName(name)) continue;
    CXString const key = CustomSizeKey(name);
    long width = user.GetUserDataLongFromRegistry(key, kWidthValue, 0, false);
    long length = user.GetUserDataLongFromRegistry(key, kLengthValue, 0, false);
    bool metric = user.GetUserDataBooleanFromRegistry(key, kMetricValue, false, false);
    // A size smaller than a custom size may be (none, or a side of zero, as another program may
    // leave one) is not a size the user saved: it is neither loaded nor given a form id.
    if (!IsLargeEnoughForACustomSize(Thousandths(width), Thousandths(length))) continue;
    LONG msId = GetCustomSizeMsId(name);
    AddCustomSize(name, Thousandths(width), Thousandths(length),
                  metric ? DataModelIds::VE_DRV_UNITS_MILLIMETERS_7491 : DataModelIds::VE_DRV_UNITS_INCHES_7492, msId);
  }
}
