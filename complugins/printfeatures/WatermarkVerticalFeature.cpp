// WatermarkVerticalFeature: the watermark list from the user's file, the private interface items
// and constraint rows, the default selections, the settings and dialog events it follows, the
// deletion of a watermark and the printer events.
#include "WatermarkVerticalFeature.h"

#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "BooleanFeatureRef.h"
#include "ConstraintRows.h"
#include "CpssSyntax.h"
#include "DataModelObserverInterfaces.h"
#include "DeviceRowGuards.h"
#include "DriverLoadedContext.h"
#include "EventId.h"
#include "EventNotification.h"
#include "EventWithFeatureNotification.h"
#include "ExceptionClasses.h"
#include "FeatureChangeId.h"
#include "FeatureChangeNotification.h"
#include "FeatureId.h"
#include "FeatureIdList.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "NotificationBundle.h"
#include "OptionFeatureRef.h"
#include "PrintDriver.h"
#include "SettingsInstanceId.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TalmoException.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"
#include "TextResourceLoader.h"
#include "User.h"
#include "WatermarkListValue.h"
#include "WatermarkStore.h"
#include "tlmwin/files.h"
#include "tlmwin/ui.h"

namespace {

using namespace DataModelIds;

// Keeps the data model's watermark list in step with the user's watermark file, and the selection,
// its kind and the enabled switch in step with settings and dialog events. Initialize supplies the
// printer, IntegrateSourceData fills in capabilities, constraints and defaults, and
// UpdateCurrentSettings supplies the services that settings changes need. m_currentWatermark and
// m_selectedValue hold one selection as a number and as a value. The list events set the number,
// rebuild the list to find its value and then write that value back to the settings.
constexpr char16_t kSourceFile[] = u"complugins\\watermarkverticalfeature";
constexpr WCHAR kApplicationName[] = u"PrinterDriver";

/// The feature's settings: the selection, its kind, draw mode and first-page mode.
constexpr LONG kWatermark = 155, kDrawMode = 156, kFirstPage = 157, kType = 158;
constexpr LONG kControllerFamily = 285;
/// The private interface items: the new, edit and delete buttons and the enabled switch.
constexpr LONG kNewButton = 2011, kEditButton = 2012, kDeleteButton = 2013, kEnabled = 2014;
constexpr LONG kUnspecified = 5001;

/// Settings changes are followed with the features that keep settings in step; dialog events
/// with the other print features.
constexpr unsigned int kSettingsPriority = 26017, kEventPriority = 26022;
/// The watermark kinds of the store.
constexpr int kBitmap = 1, kText = 2;
/// The dialogs' buttons: OK, Cancel, and the remove button of the watermark.
constexpr int kRemoveButton = 5;
/// Texts: the no-watermark value, the deletion question and its caption, the failure's two lines.
constexpr ULONGLONG kNoWatermarkText = 201, kDeleteQuestion = 292, kDeleteCaption = 293, kFailureText = 298,
                    kFailureReason = 312;
constexpr int kNameCharacters = 1024;
/// The interface rows every model gets; the rows after them need the full model.
constexpr std::size_t kInterfaceRows = 4, kAllRows = 14;

constexpr INT kConnectionAdded = 1, kInitialize = 3, kUpgradePrinter = 10500, kForceInstall = 10501;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }

/// A path of dictionary names, outermost first, separated by '/'.
FeatureIdWithContext Path(std::u16string_view names) {
  FeatureIdWithContext path;
  std::size_t start = 0;
  while (start <= names.size()) {
    std::size_t end = names.find(u'/', start);
    // Without this, the last name would leave end at npos, and end + 1 would wrap to 0 and start
    // the loop over. For "a/b" the second pass sets end to 3 and start to 4, which is past the
    // size and ends the loop.
    if (end == std::u16string_view::npos) end = names.size();
    path.PushSetting(FeatureId(CXString(std::u16string(names.substr(start, end - start)).c_str())));
    start = end + 1;
  }
  return path;
}

FeatureIdWithContext At(LONG feature) { return FeatureIdWithContext(F(feature)); }

constexpr char16_t kOutputSize[] = u"tlmd-effective-col/media-col/tlmd-media-size-option";
constexpr char16_t kApplicationSize[] = u"tlmd-application-col/media-col/tlmd-media-size-option";

ValueId Keyword(LONG feature, char16_t const* keyword) {
  return ValueId::GetValueIdForStringValue(F(feature), CXString(keyword));
}

// Any type other than bitmap or text, including the 0 that callers pass for no selection, maps to
// "wm-type-none".
char16_t const* TypeKeyword(int type) {
  return type == kBitmap ? u"wm-type-bitmap" : type == kText ? u"wm-type-text" : u"wm-type-none";
}

// Both null and INVALID_HANDLE_VALUE mean "no printer" here, since the constructor starts with the
// latter.
bool IsValidHandle(HANDLE printer) { return printer && printer != INVALID_HANDLE_VALUE; }

/// The private interface items are kept by the feature, never in a DEVMODE, saved settings or defaults.
FeatureId CreatePrivate(ICapabilitiesIntegrator& caps, char16_t const* name, LONG number) {
  return caps.GetOrCreateFeature(
      CXString(name), static_cast<tagFeatureEnum>(number), AttributeValue::AVTE_BOOLEAN, RE_MAY_BE_REQUIRED,
      ME_ALWAYS_MUTABLE, CDE_NOT_CODE_DRIVEN, SIDE_OMIT_FROM_DEVMODE, LDE_LOAD_DEVMODE_IGNORES,
      SSSE_OMIT_FROM_SAVED_SETTINGS, LSSE_LOAD_SETTINGS_IGNORES, SDSE_OMIT_FROM_DEFAULT_SETTINGS,
      LDSE_LOAD_DEFAULT_SETTINGS_IGNORES, DDSE_DRIVER_DEFAULTS_IGNORES, SLPE_NOT_IN_STOCK_LIST, VCE_FULLY_VALIDATED,
      PFE_NOT_A_PARENT, MPE_NOT_A_PARENT, DNE_NO_DEFAULT_NAME, CpssSyntax(CpssSyntax::ECPSS_INVALID), FeatureIdList(),
      DM_MODE_DOCUMENT);
}

// Callers split the rows by position, so a set of another length is refused with an exception
// instead of being applied with the wrong rows in each part.
std::span<constraintrows::RowRecord const> Rows(char const* set, std::size_t count) {
  std::span<constraintrows::RowRecord const> const rows = constraintrows::RowSet(set);
  if (rows.size() != count) throw std::logic_error(std::string("the constraint rows of ") + set + " are incomplete");
  return rows;
}

}  // namespace

WatermarkVerticalFeature::WatermarkVerticalFeature() : m_printer(INVALID_HANDLE_VALUE) {}
WatermarkVerticalFeature::~WatermarkVerticalFeature() = default;

void WatermarkVerticalFeature::Initialize(HANDLE printer, bool fullModel, int) {
  if (!IsValidHandle(printer)) TLM_THROW_EXCEPTION(ExceptionInvalidPrinterHandle, u"WatermarkVerticalFeature::Initialize", u"");
  m_printer = printer;
  m_fullModel = fullModel;
  // Services from an earlier use are dropped, so feature changes are ignored until
  // UpdateCurrentSettings runs again.
  m_pServices = nullptr;
}

int WatermarkVerticalFeature::WatermarkNumber(ValueId const& value) {
  // An unspecified value is sorted out before its name is parsed. The result -1 means "not a
  // watermark number" and is distinct from 0, which means "no watermark".
  if (value.GetValueEnum() == kUnspecified) return -1;
  return WatermarkNumber(value.GetValueName());
}

int WatermarkVerticalFeature::WatermarkNumber(CXString const& keyword) {
  // Nine digits give at most 999999999, which fits in an int, so the loop below cannot overflow. A
  // longer keyword is turned away as -1 even when it is all digits.
  if (keyword.IsEmpty() || keyword.GetLength() > 9) return -1;
  int number = 0;
  for (int i = 0; i < keyword.GetLength(); ++i) {
    if (keyword[i] < u'0' || keyword[i] > u'9') return -1;
    // For "12" the number goes from 0 to 1 and then to 1 * 10 + 2 = 12.
    number = number * 10 + (keyword[i] - u'0');
  }
  return number;
}

CXString const& WatermarkVerticalFeature::GetWatermarkIniPath() {
  if (m_iniPathComputed) return m_iniPath;
  // Set before the attempt, so the work is done once per object even when it fails. After a user
  // failure the path stays empty, and later calls return that empty path without trying again.
  m_iniPathComputed = true;
  try {
    User const user{CXString(kApplicationName)};
    m_iniPath = TalmoUtilities::SafeFormatString(u"%s\\Talmo\\TlmWmV5.ini",
                                                 static_cast<LPCWSTR>(User::GetUserApplicationDirectory()));
    // The entries are added only when the file is missing, so a file the user already has is not
    // touched here.
    if (::GetFileAttributesW(m_iniPath) == INVALID_FILE_ATTRIBUTES) {
      std::u16string const path(static_cast<LPCWSTR>(m_iniPath), m_iniPath.GetLength());
      // The folder is everything before the last backslash. CreateDirectoryW makes only that one
      // level, so the application directory above it must already exist.
      std::u16string const folder = path.substr(0, path.rfind(u'\\'));
      // A folder that is there already is as good as one made now.
      if (::CreateDirectoryW(folder.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS)
        Add3PreExistingWm(m_iniPath);
    }
  } catch (ExceptionUserFailure const&) {
    // RebuildWatermarkList takes an empty path as "no file" and lists only the no-watermark value.
    m_iniPath = CXString();
  } catch (TalmoException const&) {
    // The file is made on a later try of the store itself; the path stands.
  }
  return m_iniPath;
}

// ---- Integration ---------------------------------------------------------------------------------

void WatermarkVerticalFeature::IntegrateSourceData(SourceDataIntegratorInterfaces& interfaces) {
  // Kept because list events and deletions rebuild the list later through this pointer; the
  // interfaces must still exist at that time.
  m_pIntegratorInterfaces = &interfaces;
  ICapabilitiesIntegrator& caps = interfaces.GetCapabilitiesIntegrator();
  FeatureIdWithContext const job;
  std::vector<FeatureId> const features{F(kWatermark), F(kType), F(kDrawMode), F(kFirstPage)};
  caps.AddSupportedFeatures(job, features, true);
  for (FeatureId const& feature : features) caps.AddRequiredFeature(job, feature, true);
  caps.AddUserDefinableFeature(job, F(kWatermark), true);
  // The list starts out empty; RebuildWatermarkList below fills it.
  caps.SetSupportedValues(At(kWatermark), {}, false);
  struct Values {
    LONG feature;
    std::vector<char16_t const*> keywords;
  } const lists[] = {{kType, {u"wm-type-none", u"wm-type-bitmap", u"wm-type-text"}},
                     {kDrawMode, {u"background", u"foreground", u"blended"}},
                     {kFirstPage, {u"wm-first-page-only-off", u"wm-first-page-only-on"}}};
  for (Values const& list : lists) {
    std::vector<ValueId> values;
    for (char16_t const* keyword : list.keywords) values.push_back(Keyword(list.feature, keyword));
    caps.SetSupportedValues(At(list.feature), values, false);
  }
  // The spooler has no user whose watermark file it could read, and makes no job choices.
  if (DriverLoadedContext().IsSpoolerContext())
    RebuildWatermarkList(false, false, false);
  else
    RebuildWatermarkList(false, true, true);
  // This must follow the rebuild: both the constraint rows and the default selection use
  // m_noneValue, which a full rebuild creates.
  AddWatermarkUiFeaturesAndConstraints();
  ApplyInitialSelections();
}

ValueId WatermarkVerticalFeature::MakeWatermarkValue(int number, CXString const& name) {
  return GetOrCreateWatermarkListValue(m_pIntegratorInterfaces->GetCapabilitiesIntegrator(), F(kWatermark), number, name);
}

// With onlyCurrent, just the entry numbered m_currentWatermark is looked up and handed over;
// otherwise the whole list is made anew, led by the no-watermark value. Without enumerate the file
// is not opened at all. Before integration there is nothing to fill, and the call does nothing.
void WatermarkVerticalFeature::RebuildWatermarkList(bool onlyCurrent, bool enumerate, bool addConstraints) {
  if (!m_pIntegratorInterfaces) return;
  std::vector<ValueId> list;
  int number = m_currentWatermark;
  if (!onlyCurrent) {
    m_noneValue = MakeWatermarkValue(0, TextResourceLoader::LoadStringW(kNoWatermarkText));
    list.push_back(m_noneValue);
    number = 0;
  }
  // The selection falls back to no watermark and is replaced only if the loop meets the current
  // number in the file.
  m_selectedValue = m_noneValue;
  CXString const ini = enumerate ? GetWatermarkIniPath() : CXString();
  if (enumerate && !ini.IsEmpty()) {
    std::vector<WCHAR> name(kNameCharacters, 0);
    do {
      name[0] = 0;
      // Starting from a negative number ends the walk if the lookup succeeds without setting a
      // following number.
      int next = -2;
      // Each lookup yields the name for number and the number to visit next. If the lookups for 0,
      // 3 and 7 return 3, 7 and then 0, those three are visited and the loop stops. A failed
      // lookup also ends the walk.
      if (!xWmFindWatermark(ini, number, name.data(), kNameCharacters, &next)) break;
      // An entry without a name is left out of the list, but the walk still goes on to the number
      // after it.
      if (name[0] != 0) {
        ValueId const value = MakeWatermarkValue(number, CXString(name.data()));
        list.push_back(value);
        if (number == m_currentWatermark) m_selectedValue = value;
      }
      if (onlyCurrent) break;
      number = next;
    } while (number > 0);
  }
  // The current number was not found, or was 0 already, so the number is brought in line with the
  // value. Otherwise it would keep pointing at an entry that the list does not have.
  if (m_selectedValue.GetValueEnum() == m_noneValue.GetValueEnum()) m_currentWatermark = 0;
  // The last argument distinguishes a list of at most one value for the current watermark from a
  // complete list.
  m_pIntegratorInterfaces->GetCapabilitiesIntegrator().SetSupportedValues(At(kWatermark), list, onlyCurrent);
  if (!addConstraints) return;
  for (ValueId const& value : list) {
    int const listed = WatermarkNumber(value);
    // The no-watermark value parses to 0 and is passed over before the file is asked for a type.
    // This also covers the case without a file, where it is the only value listed.
    if (listed > 0 && xWmGetType(ini, listed) == kBitmap) AddBitmapConstraint(value);
  }
}

void WatermarkVerticalFeature::AddBitmapConstraint(ValueId const& value) {
  IConstraintsIntegratorMkII& constraints = m_pIntegratorInterfaces->GetConstraintsIntegrator();
  DeviceRowGuards device(nullptr, m_pdlFlags, m_pIntegratorInterfaces,
                         &m_pIntegratorInterfaces->GetCapabilitiesIntegrator(), constraints);
  constraintrows::RowBindings bindings;
  // The row refers to the value as "B", so one stored row serves every bitmap watermark, each with
  // its own binding.
  bindings.BindValue("B", value.GetValueEnum());
  constraintrows::AddRows(constraints, Rows("watermarkBitmap", 1), device, bindings);
}

void WatermarkVerticalFeature::AddWatermarkUiFeaturesAndConstraints() {
  if (!m_pIntegratorInterfaces) return;
  // The driver is asked only when the flags were not given and there is a usable printer handle;
  // in the other cases m_pdlFlags keeps the value it has.
  if (!m_pdlFlagsGiven && IsValidHandle(m_printer)) {
    try {
      m_pdlFlags = PrintDriver().GetDriverCapability(m_printer, PrintDriver::kPdlGroup);
    } catch (TalmoException const&) {
      m_pdlFlags = 0;  // a driver that cannot be asked offers no language of ours
    }
  }
  ICapabilitiesIntegrator& caps = m_pIntegratorInterfaces->GetCapabilitiesIntegrator();
  std::vector<FeatureId> const items{CreatePrivate(caps, u"tlmd-priv-ui-select-watermark-new", kNewButton),
                                     CreatePrivate(caps, u"tlmd-priv-ui-select-watermark-edit", kEditButton),
                                     CreatePrivate(caps, u"tlmd-priv-ui-select-watermark-delete", kDeleteButton),
                                     CreatePrivate(caps, u"tlmd-priv-ui-select-watermark-enabled", kEnabled)};
  caps.AddSupportedFeatures(FeatureIdWithContext(), items, true);

  IConstraintsIntegratorMkII& constraints = m_pIntegratorInterfaces->GetConstraintsIntegrator();
  DeviceRowGuards device(nullptr, m_pdlFlags, m_pIntegratorInterfaces, &caps, constraints);
  constraintrows::RowBindings bindings;
  // The rows name the no-watermark value as "W". Its number is assigned at run time, so it can
  // only be bound once the list has been built.
  bindings.BindValue("W", m_noneValue.GetValueEnum());
  std::span<constraintrows::RowRecord const> const rows = Rows("watermark", kAllRows);
  // Rows are picked by position: the first 4 are added here and the remaining 10 below. Reordering
  // the stored set would change which models get which row.
  constraintrows::AddRows(constraints, rows.first(kInterfaceRows), device, bindings);
  // An XPS driver draws its watermarks itself, whatever its page layout.
  if (m_fullModel && (m_pdlFlags & PrintDriver::kPdlXps) == 0)
    constraintrows::AddRows(constraints, rows.subspan(kInterfaceRows), device, bindings);
}

void WatermarkVerticalFeature::ApplyInitialSelections() {
  ListOfFeaturesRef defaults = m_pIntegratorInterfaces->GetDefaultSettings();
  // The default is always no watermark, whichever one was current when the list was built.
  m_selectedValue = m_noneValue;
  defaults.GetOptionFeature(At(kWatermark)).SetValue(m_selectedValue, true, false);
  // The file is consulted only for a positive number; 0 and -1 both give type 0 and so
  // "wm-type-none".
  int const type = m_currentWatermark > 0 ? xWmGetType(GetWatermarkIniPath(), m_currentWatermark) : 0;
  defaults.GetOptionFeature(At(kType)).SetValue(Keyword(kType, TypeKeyword(type)), true, false);
  defaults.GetOptionFeature(At(kDrawMode)).SetValue(ValueId(static_cast<tagValueEnum>(m_job.drawMode)), true, false);
  defaults.GetOptionFeature(At(kFirstPage)).SetValue(ValueId(static_cast<tagValueEnum>(m_job.firstPageMode)), true, false);
  // Before a job has been read the family is not known; the device's default then stands.
  if (m_job.controllerFamily != kUnspecified)
    defaults.GetOptionFeature(At(kControllerFamily))
        .SetValue(ValueId(static_cast<tagValueEnum>(m_job.controllerFamily)), true, false);
}

// ---- Settings and events -------------------------------------------------------------------------

void WatermarkVerticalFeature::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) {
  // All three paths arrive at ProcessFeatureChange, which recognizes the two size paths and treats
  // whatever else arrives as a change of the watermark selection. Another path added here needs
  // its own branch there.
  for (FeatureIdWithContext const& path : {At(kWatermark), Path(kOutputSize), Path(kApplicationSize)})
    interfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), path,
                                FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), kSettingsPriority);
}

void WatermarkVerticalFeature::UpdateCurrentSettings(FeatureServices& services) {
  m_pServices = &services;
  for (EventEnum event : {EVENT_DRIVER_UI_ADD, EVENT_DRIVER_UI_MODIFY, EVENT_DRIVER_UI_REMOVE,
                          EVENT_DRIVER_UI_TAB_ACTIVATED, EVENT_UPDATE_WATERMARK_LIST_NEW,
                          EVENT_UPDATE_WATERMARK_LIST_UPDATE})
    services.RegisterObserver(*this, EventId(event), kEventPriority);
}

void WatermarkVerticalFeature::ProcessNotification(INotification const& notification, unsigned int) {
  if (auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification)) {
    // GetNext also moves the iterator on, so it must be called exactly once per pass. Only feature
    // changes are taken from a bundle; other notifications inside it are skipped.
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();)
      if (auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext())) ProcessFeatureChange(*change);
    return;
  }
  if (auto const* change = dynamic_cast<FeatureChangeNotification const*>(&notification)) {
    ProcessFeatureChange(*change);
    return;
  }
  if (auto const* event = dynamic_cast<EventNotification const*>(&notification)) ProcessDriverEvent(*event);
}

void WatermarkVerticalFeature::ProcessFeatureChange(FeatureChangeNotification const& change) {
  // The services are needed to read and write settings, so a change that arrives before
  // UpdateCurrentSettings is dropped, as are changes to other settings instances.
  if (change.GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CURRENT ||
      change.GetFeatureChangeId().GetFeatureChangeEnum() != FEAT_CHANGE_VALUE_CHANGED || !m_pServices)
    return;
  try {
    SettingIdWithContext const& setting = change.GetSettingIdWithContext();
    if (setting.IsEqual(Path(kOutputSize)) || setting.IsEqual(Path(kApplicationSize))) {
      ValueId output, application;
      m_pServices->GetOptionFeature(Path(kOutputSize)).GetValue(output, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      m_pServices->GetOptionFeature(Path(kApplicationSize)).GetValue(application, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      // The switch is on only while both sizes are the same. With A4 chosen in the application and
      // A4 as output it is true; with Letter output it turns false.
      m_pServices->GetBooleanFeature(At(kEnabled)).SetValue(output.GetValueEnum() == application.GetValueEnum());
      return;
    }
    FollowSelection();
  } catch (TalmoException const&) {
    // A setting that cannot be read leaves the feature's selection as it was.
  }
}

void WatermarkVerticalFeature::FollowSelection() {
  ValueId value;
  if (m_pServices) m_pServices->GetOptionFeature(At(kWatermark)).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  m_selectedValue = value;
  m_currentWatermark = WatermarkNumber(value);
  // Number 0 needs no entry in the file and is known at once. A value that gives -1 stays unknown,
  // skips the lookup and ends up as no watermark below.
  bool known = m_currentWatermark == 0;
  if (m_currentWatermark > 0) {
    std::vector<WCHAR> name(kNameCharacters, 0);
    int next = 0;
    // An entry counts only if it is found and has a name, the same test by which
    // RebuildWatermarkList admits entries to the list.
    known = xWmFindWatermark(GetWatermarkIniPath(), m_currentWatermark, name.data(), kNameCharacters, &next) &&
            name[0] != 0;
  }
  if (known) {
    SetTypeFromFile();
    return;
  }
  // A value whose entry has gone from the file: back to no watermark.
  m_selectedValue = m_noneValue;
  // Before a full rebuild m_noneValue may not hold a number and parse to -1; the current number
  // must then still be 0.
  m_currentWatermark = WatermarkNumber(m_noneValue) < 0 ? 0 : WatermarkNumber(m_noneValue);
  // This writes a feature that is itself observed. If the write comes back as a change, the number
  // is 0 and therefore known, so the second pass only sets the type and the correction ends there.
  WriteSelectionBack();
}

void WatermarkVerticalFeature::SetTypeFromFile() {
  if (!m_pServices) return;
  int const type = m_currentWatermark > 0 ? xWmGetType(GetWatermarkIniPath(), m_currentWatermark) : 0;
  m_pServices->GetOptionFeature(At(kType)).SetValue(Keyword(kType, TypeKeyword(type)), true, false);
}

void WatermarkVerticalFeature::WriteSelectionBack() {
  // An unspecified value is never written, so the settings keep their selection when there is no
  // real value to offer.
  if (!m_pServices || m_selectedValue.GetValueEnum() == kUnspecified) return;
  m_pServices->GetOptionFeature(At(kWatermark)).SetValue(m_selectedValue, true, false);
}

// The number is worked out before the event is known, but only the two list events use it; tab
// activation carries a window handle in the same parameter. A parameter of 0x10003 gives watermark
// 3.
void WatermarkVerticalFeature::ProcessDriverEvent(EventNotification const& event) {
  // The list events carry the watermark's number in the parameter's low 16 bits.
  int const number = static_cast<int>(reinterpret_cast<std::uintptr_t>(event.GetParam()) & 0xFFFFu);
  switch (event.GetEventId().GetEventEnum()) {
    case EVENT_DRIVER_UI_REMOVE:
      // The remove event can name any feature, so it leads to a deletion only when that feature is
      // the watermark selection.
      if (auto const* withFeature = dynamic_cast<EventWithFeatureNotification const*>(&event))
        if (withFeature->GetFeatureEnum() == kWatermark) OnUiButton(kRemoveButton);
      break;
    case EVENT_DRIVER_UI_MAIN_OK: OnUiButton(0); break;
    case EVENT_DRIVER_UI_MAIN_CANCEL: OnUiButton(2); break;
    // The window of the active tab is remembered as the owner of the message boxes shown later.
    case EVENT_DRIVER_UI_TAB_ACTIVATED: m_ownerWindow = static_cast<HWND>(event.GetParam()); break;
    case EVENT_UPDATE_WATERMARK_LIST_NEW:
      if (number == 0) break;
      // Must be set before the rebuild, which looks up exactly this number. If the file has no
      // such entry, the rebuild resets it to 0 and no watermark is what gets written back.
      m_currentWatermark = number;
      RebuildWatermarkList(true, true, false);
      WriteSelectionBack();
      break;
    case EVENT_UPDATE_WATERMARK_LIST_UPDATE:
      m_currentWatermark = number;
      if (number == 0) break;
      // A full rebuild is used because an existing entry may have a new name; MakeWatermarkValue
      // then updates the display string of the value that is already there.
      RebuildWatermarkList(false, true, false);
      WriteSelectionBack();
      break;
    default: break;
  }
}

// OK and Cancel arrive here as 0 and 2 and do nothing; only the remove button acts.
void WatermarkVerticalFeature::OnUiButton(int button) {
  if (button != kRemoveButton) return;
  // Failures are shown to the user here instead of passing out through the notification call. The
  // bad_alloc handler has to come before the one for std::exception, its base class, or it would
  // never be reached.
  try {
    DeleteSelectedWatermark();
  } catch (std::bad_alloc const& failure) {
    TalmoException::DisplayExceptionMessage(false, false, &failure, CXString(kSourceFile), __LINE__,
                                            CXString(u"WatermarkVerticalFeature::OnUiButton"), nullptr, m_ownerWindow,
                                            CXString(), CXString());
  } catch (std::exception const& failure) {
    TalmoException::DisplayExceptionMessage(false, false, &failure, CXString(kSourceFile), __LINE__,
                                            CXString(u"WatermarkVerticalFeature::OnUiButton"), nullptr, m_ownerWindow,
                                            CXString(), CXString());
  } catch (...) {
    TalmoException::DisplayExceptionMessage(false, false, nullptr, CXString(kSourceFile), __LINE__,
                                            CXString(u"WatermarkVerticalFeature::OnUiButton"), nullptr, m_ownerWindow,
                                            CXString(), CXString());
  }
}

void WatermarkVerticalFeature::DeleteSelectedWatermark() {
  if (::MessageBoxW(m_ownerWindow, TextResourceLoader::LoadStringW(kDeleteQuestion),
                    TextResourceLoader::LoadStringW(kDeleteCaption), MB_YESNO | MB_ICONINFORMATION) != IDYES)
    return;
  ValueId value;
  // The selection is read again from the settings, so the entry deleted is the one selected now
  // and not a number remembered from an earlier event.
  if (m_pServices) m_pServices->GetOptionFeature(At(kWatermark)).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  m_selectedValue = value;
  m_currentWatermark = WatermarkNumber(value);
  // With no watermark selected (0) or a value that is not a number (-1) there is nothing to
  // delete, and the method ends without a message.
  if (m_currentWatermark <= 0) return;
  if (xWmDelete(GetWatermarkIniPath(), m_currentWatermark)) {
    // Cleared before the rebuild so that it settles on the no-watermark value, which
    // WriteSelectionBack then puts into the settings in place of the deleted one.
    m_currentWatermark = 0;
    RebuildWatermarkList(false, true, false);
    WriteSelectionBack();
    return;
  }
  // When the deletion fails, the list and the settings stay as they are and the user only gets
  // this two-line message.
  CXString const text = TalmoUtilities::SafeFormatString(
      u"%s\n%s", static_cast<LPCWSTR>(TextResourceLoader::LoadStringW(kFailureText)),
      static_cast<LPCWSTR>(TextResourceLoader::LoadStringW(kFailureReason)));
  ::MessageBoxW(m_ownerWindow, text, TextResourceLoader::LoadStringW(kDeleteQuestion), MB_ICONERROR);
}

void WatermarkVerticalFeature::ProcessPrinterEvent(HANDLE, INT event) {
  // Other printer events need no folder and are ignored.
  if (event != kConnectionAdded && event != kInitialize && event != kUpgradePrinter && event != kForceInstall) return;
  try {
    // The result of making the folder is not checked: CreateDirectoryW fails when the folder is
    // already there, which is the normal case when such an event comes again.
    User const user{CXString(kApplicationName)};
    ::CreateDirectoryW(TalmoUtilities::SafeFormatString(u"%s\\Talmo",
                                                        static_cast<LPCWSTR>(User::GetUserApplicationDirectory())),
                       nullptr);
  } catch (ExceptionUserFailure const&) {
    // Without the user's folders there is nowhere to make it; the store makes it on first use.
  }
}
