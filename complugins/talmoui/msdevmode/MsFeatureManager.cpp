// MsDevmodeValueMapper and MsFeatureManager: the DEVMODE's values into the data model's current
// settings (with the paper matched among the page sizes and the tray by its bin) and back, the
// features and defaults declared to the model, the settings list and its hash.
#include "MsFeatureManager.h"

#include <cmath>
#include <cstring>

#include "ApplicationFeatureServices.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "DataModelIds.h"
#include "DevmodeAttributeState.h"
#include "DataModelObserverInterfaces.h"
#include "Dimension.h"
#include "ExceptionClasses.h"
#include "BasicExecutionContext.h"
#include "ExecutionContextLifetime.h"
#include "FeatureChangeId.h"
#include "FeatureChangeNotification.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "Hash32.h"
#include "ICapabilitiesIntegrator.h"
#include "IPrintCoreHelperManager.h"
#include "IntegerFeatureRef.h"
#include "BooleanFeatureRef.h"
#include "Condition.h"
#include "ConditionOptions.h"
#include "ConstrainableFeature.h"
#include "ConstraintEngineIds.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "IConstraintsIntegratorMkII.h"
#include "DimensionFeatureRef.h"
#include "ListOfFeaturesRef.h"
#include "MediaHandler.h"
#include "MSDeviceCapabilities.h"
#include "NetworkInterfaces.h"
#include "NotificationBundle.h"
#include "Number.h"
#include "OptionFeatureRef.h"
#include "PageSize.h"
#include "PersistentAttributes.h"
#include "ProductData.h"
#include "SettingsInstanceId.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TalmoThrow.h"
#include "UserPreferenceVerticalFeature.h"
#include "ValueId.h"
#include "XDevmode.h"

namespace {

// Data-model features this mapping touches besides the base-driver ones.
constexpr LONG kCopiesRange = 43, kSides = 46, kMediaCol = 210, kMediaSize = 164, kSizeOption = 168,
               kXDimension = 172, kYDimension = 173, kInputTray = 193, kValue = 201, kBooklet = 216,
               kFitToPage = 219, kColorSupported = 247, kMargins = 311, kEffectiveCol = 477, kApplicationCol = 478;
constexpr LONG kUnspecifiedValue = 5001, kColor = 5970, kMonochrome = 5971, kCustomSizeOption = 6732,
               kAutoTray = 7165, kForceToPage = 7261, kEdgeOff = 5260, kEdgeOn = 5261, kNoMargins = 8011;
constexpr int kControllerFamilyWithCollation = 8432;
// The PostScript negative-image feature, and its option that booklet printing constrains.
constexpr LONG kNegativeImage = 28, kNegativeImageOn = 5200;
// The base-driver features that take their ranges from the copies range.
constexpr LONG kScale = 4, kCopies = 5;
// ApplyCopiesRange declares this fixed span for feature 4 whatever the copies range holds; 100,
// the default given to that feature elsewhere, lies inside it.
constexpr int kScaleMin = 10, kScaleMax = 400;
// Observer priorities while the sources integrate and for the current settings after.
constexpr unsigned int kIntegratePriority = 26017, kCurrentSettingsPriority = 26018;
constexpr int kCustomSizeType = 25003, kDictionarySizeType = 25007;
// The fallback tray: written when a model tray yields no bin number, and by ValidateDefaultSource
// when the DEVMODE's bin is not supported.
constexpr short kFormSource = 15;  // DMBIN_FORMSOURCE
constexpr short kUserPaper = 256;  // DMPAPER_USER
// Added before a floor to round to the nearest whole number. Being just under 0.5, it sends an
// exact half down: 215.9 becomes 216, while 215.5 gives 215.999999 and so 215. UnscoredPaper uses
// the same figure as its tolerance in millimetres.
constexpr double kRounding = 0.499999;
// The largest attribute state the private part takes beside its other properties.
constexpr std::size_t kMaxAttributeState = 5400;

FeatureId F(LONG feature) { return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<DataModelIds::tagValueEnum>(value)); }
// Nests the features from the outermost inwards: {478, 210, 168} gives 168 inside 210 inside 478.
// The first one has no parent and needs the other constructor, hence the flag. An empty list gives
// the default path.
FeatureIdWithContext Path(std::initializer_list<LONG> features) {
  FeatureIdWithContext path;
  bool first = true;
  for (LONG feature : features) {
    path = first ? FeatureIdWithContext(F(feature)) : FeatureIdWithContext(path, F(feature));
    first = false;
  }
  return path;
}

// Whole millimetres equal, as the page sizes compare.
bool SameMm(double a, double b) { return std::floor(a + kRounding) == std::floor(b + kRounding); }

// Being [[noreturn]], it lets the paper checks stand as plain statements; the three numbers go
// into the message so that the rejected combination can be read from it.
[[noreturn]] void ThrowPaper(int size, int width, int length) {
  TLM_THROW_EXCEPTION(ExceptionInvalidPaperSizeData, u"MsDevmodeValueMapper::SetMsPaperSizeFeaturesCurrentValues",
                      u"size %i width %i length %i", size, width, length);
}

}  // namespace

// ---- MsDevmodeValueMapper --------------------------------------------------------------------

MsDevmodeValueMapper::MsDevmodeValueMapper(MsDevmodeBase* strategy, XDevmode* devmode,
                                           ApplicationFeatureServicesBase* services)
    : m_pStrategy(strategy), m_pDevmode(devmode), m_pServices(services) {}

// In a MsFeatureManager the owned strategy has already been destroyed when this runs, because
// derived members go before the base. A body added here must not touch m_pStrategy.
MsDevmodeValueMapper::~MsDevmodeValueMapper() = default;

// A public entry needs a field number to take part; a private one may have field 0. So exposed
// with isPublic and field 0 is refused, while exposed, private and field 0 passes.
bool MsDevmodeValueMapper::CountsForMapping(MsDevmodeFeatureEntry const& entry) {
  return entry.exposed && !(entry.isPublic && entry.field == 0);
}

// Both getters make the same strategy call. Whether the number is a value enum or a plain integer
// depends on the entry having a value table, not on the getter chosen.
int MsDevmodeValueMapper::GetMsFeatureEnumValue(int feature) { return m_pStrategy->GetMsFeatureValue(feature); }
int MsDevmodeValueMapper::GetMsFeatureIntValue(int feature) { return m_pStrategy->GetMsFeatureValue(feature); }

// Every write of a feature by this mapper ends here, integers included, so that the pairing of
// features 9 and 34 holds whichever setter a caller uses.
void MsDevmodeValueMapper::SetMsFeatureEnumValue(int feature, int value) {
  m_pStrategy->SetMsFeatureValue(feature, value);
  // The two colour modes move together.
  if (feature == 9 && m_pStrategy->FindEntryOrNull(34)) m_pStrategy->SetMsFeatureValue(34, value);
  // The partner is written through the strategy and not through this method, since 9 and 34 would
  // otherwise call each other without end. The lookup comes first because a driver may have an
  // entry for just one of the two.
  if (feature == 34 && m_pStrategy->FindEntryOrNull(9)) m_pStrategy->SetMsFeatureValue(9, value);
}

void MsDevmodeValueMapper::SetMsFeatureIntValue(int feature, int value) { SetMsFeatureEnumValue(feature, value); }

// Null is accepted: SetMsDmSettingsFromDataModel then treats a tray as having no bin number,
// ValidateDefaultSource accepts no bin but the form source, and WriteTray does nothing.
void MsDevmodeValueMapper::SetApplicationFeatureServices(ApplicationFeatureServicesBase* services) {
  m_pServices = services;
}

// The strategy and the XDevmode have to look at the same block, so both are moved. The result is
// that of the XDevmode alone: with none set it is false, although the strategy has already
// switched.
bool MsDevmodeValueMapper::SetDevmode(DEVMODEW* devmode, int first, int second) {
  m_pStrategy->SetDevmode(devmode, first, second);
  return m_pDevmode && m_pDevmode->AttachDevmode(devmode);
}

// Passes merge as true, so in a MsFeatureManager the XDevmode's copy of the public fields follows
// the paper at once.
void MsDevmodeValueMapper::SetMsPaperSize(int type, int size, int width, int length, CXString const& formName) {
  SetMsPaperSizeFeaturesCurrentValues(type, size, width, length, CXString(formName), true);
}

// Writes a paper into the public DEVMODE. Width and length are in tenths of a millimetre, so A4 is
// size 9, width 2100, length 2970. The arguments are checked before the DEVMODE is touched, so a
// rejected paper leaves it as it was. The flags in dmFields then tell whether number, form name or
// dimensions identify the paper.
void MsDevmodeValueMapper::SetMsPaperSizeFeaturesCurrentValues(int type, int size, int width, int length,
                                                               CXString formName, bool merge) {
  // Without a paper number the dimensions are all that identifies the paper, so both must be
  // given.
  if (size == 0 && (width == 0 || length == 0)) ThrowPaper(size, width, length);
  // With a number the dimensions come as a pair or not at all: size 9 with 0 by 0 passes, size 9
  // with 2100 by 0 throws.
  if (size != 0 && ((width == 0) != (length == 0))) ThrowPaper(size, width, length);
  // CCHFORMNAME is 32 and includes the terminator, so 31 characters are the longest name accepted.
  if (formName.GetLength() >= CCHFORMNAME)
    TLM_THROW_EXCEPTION(ExceptionInvalidFormName, u"MsDevmodeValueMapper::SetMsPaperSizeFeaturesCurrentValues",
                        u"%s", static_cast<LPCWSTR>(formName));
  DEVMODEW* dm = GetPublicDevmode();
  if (!dm) TLM_THROW_EXCEPTION(ExceptionInvalidArgumentNullPointer, u"MsDevmodeValueMapper::SetMsPaperSize", u"");
  // Clearing the whole field first supplies the terminator, as the copy brings the characters
  // alone. This relies on the length check above, which leaves at least one zero at the end.
  auto copyForm = [&] {
    std::memset(dm->dmFormName, 0, sizeof dm->dmFormName);
    std::memcpy(dm->dmFormName, static_cast<LPCWSTR>(formName), formName.GetLength() * sizeof(WCHAR));
  };
  DWORD const fields = dm->dmFields;
  // The DEVMODE already names this very paper by its dimensions and without a number. Rewriting it
  // would set DM_PAPERSIZE or DM_FORMNAME and drop the dimension flags, so the fields are left
  // alone; the merge at the end still runs.
  bool const unchanged = (fields & DM_PAPERLENGTH) && (fields & DM_PAPERWIDTH) && !(fields & DM_PAPERSIZE) &&
                         dm->dmPaperLength == length && dm->dmPaperWidth == width;
  if (!unchanged) {
    // A paper of this type is stored as DMPAPER_USER with its dimensions flagged, whatever number
    // was passed. The form name is copied even when empty, which clears the previous one.
    if (type == kDictionarySizeType) {
      dm->dmPaperSize = kUserPaper;
      dm->dmPaperWidth = static_cast<short>(width);
      dm->dmPaperLength = static_cast<short>(length);
      dm->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
      copyForm();
    } else {
      dm->dmPaperSize = static_cast<short>(size);
      // Chooses between number and form name. The name identifies the paper only if one is given
      // and the DEVMODE was already using a name without a number. With DM_FORMNAME alone and a
      // name "Label" it stays a form; with DM_FORMNAME and DM_PAPERSIZE both set it becomes a
      // numbered paper.
      if (formName.IsEmpty() || !(fields & DM_FORMNAME) || (fields & DM_PAPERSIZE))
        dm->dmFields = (dm->dmFields | DM_PAPERSIZE) & ~DM_FORMNAME;
      else
        dm->dmFields = (dm->dmFields & ~DM_PAPERSIZE) | DM_FORMNAME;
      // The dimensions are stored although their flags are cleared next: the number or the name
      // identifies the paper, and the measures are there as plain values.
      dm->dmPaperLength = static_cast<short>(length);
      dm->dmPaperWidth = static_cast<short>(width);
      dm->dmFields &= ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
      // With an empty name the old characters stay in dmFormName, but the branch above has then
      // cleared DM_FORMNAME.
      if (!formName.IsEmpty()) copyForm();
      // The Acrobat family's custom sizes keep their dimensions and no paper number.
      CXString application;
      // The data source text is looked up just for the custom type, and the word may stand
      // anywhere in it. The assignment reverses the flags set above, and the paper number stays in
      // its field without a flag.
      if (type == kCustomSizeType && m_pDevmode &&
          m_pDevmode->GetStringPropertyValue(XDevmode::kPropertyDataSourceText, application) &&
          application.Find(u"Acrobat") >= 0)
        dm->dmFields = (dm->dmFields & ~(DM_FORMNAME | DM_PAPERSIZE)) | DM_PAPERLENGTH | DM_PAPERWIDTH;
    }
  }
  // The private copy belongs to MsFeatureManager, so a plain mapper fails the cast and skips this.
  if (merge) {
    if (auto* manager = dynamic_cast<MsFeatureManager*>(this)) manager->MergePublicDmIntoPrivateDm();
  }
}

// Carries the model's settings into the DEVMODE. Kind 1 takes the public entries, 2 the private
// ones, 0 and 3 both. The steps after the loop have conditions of their own: the paper is written
// for 0 and 1, so kind 3 leaves it alone. With useDefaults, unset values are replaced by defaults
// instead of being skipped.
void MsDevmodeValueMapper::SetMsDmSettingsFromDataModel(FeatureServices& model, int kind, bool useDefaults) {
  bool const all = kind == 0 || kind == 3;
  for (MsDevmodeBase::Entry const& entry : m_pStrategy->GetEntries()) {
    if (!CountsForMapping(*entry.feature)) continue;
    // For kind 1 and a private entry both brackets are true and it is skipped; for kind 1 and a
    // public entry the first is false and it stays. A kind outside 0 to 3 skips every entry.
    if (!all && (kind != 1 || !entry.feature->isPublic) && (kind != 2 || entry.feature->isPublic)) continue;
    int const feature = entry.feature->feature;
    // One try for each entry, so that a feature missing from the model does not stop those after
    // it.
    try {
      if (entry.HasTable()) {
        OptionFeatureRef option = model.GetOptionFeature(FeatureIdWithContext(F(feature)));
        ValueId value;
        if (!option.GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED)) continue;
        LONG chosen = value.GetValueEnum();
        // The first row of the value table serves as the default, the same choice
        // IntegrateSourceData declares to the model for features other than 9.
        if (useDefaults && chosen == kUnspecifiedValue) chosen = static_cast<LONG>(entry.table[0]->value);
        SetMsFeatureEnumValue(feature, chosen);
      } else {
        IntegerFeatureRef integer = model.GetIntegerFeature(FeatureIdWithContext(F(feature)));
        int value = 0;
        if (!integer.GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED)) {
          if (!useDefaults) continue;
          // Feature 4 falls back to 100 and other integer features to 1, matching the defaults
          // IntegrateSourceData declares.
          value = feature == 4 ? 100 : 1;
        }
        SetMsFeatureIntValue(feature, value);
      }
    } catch (TalmoException const&) {
      // A feature the model does not have keeps the DEVMODE's value.
    }
  }
  // Tray, margins, sides and paper share this one try, so their order matters: an exception in one
  // step ends the later ones too, while what was already written stays.
  try {
    if (kind != 2 && !model.IsFeatureSupported(FeatureIdWithContext(F(kValue)), false)) {
      ValueId tray;
      if (model.GetOptionFeature(Path({kMediaCol, kInputTray})).GetValue(tray, FeatureRef::UFAE_IGNORE_UNSUPPORTED)) {
        LONG const value = tray.GetValueEnum();
        // Zero stands for no bin of its own. An unspecified tray, the automatic tray and a mapper
        // without services all give 0, which the write below turns into the form source.
        unsigned int bin = value == kUnspecifiedValue || value == kAutoTray || !m_pServices
                               ? 0
                               : m_pServices->GetMsTrayId(tray, false);
        SetMsFeatureIntValue(7, bin ? static_cast<int>(bin) : kFormSource);
      }
    }
    // Turns the margins option into the two-state feature 35: 8011 gives 5261, and another value
    // or an unreadable one gives 5260. The entry is checked first because not every driver has
    // feature 35.
    if (kind != 1 && m_pStrategy->FindEntryOrNull(35) && model.IsFeatureSupported(FeatureIdWithContext(F(kMargins)), false)) {
      ValueId margins;
      bool const none = model.GetOptionFeature(FeatureIdWithContext(F(kMargins))).GetValue(margins, FeatureRef::UFAE_IGNORE_UNSUPPORTED) &&
                        margins.GetValueEnum() == kNoMargins;
      SetMsFeatureEnumValue(35, none ? kEdgeOn : kEdgeOff);
    }
    // The model's sides option and feature 10 use the same value enums, so the value passes
    // through unconverted. This comes after the entry loop, so a specified sides option overrides
    // what the loop wrote to feature 10. The opposite direction is at the end of
    // SetCurrentMsPublicAndPrivateDmSettingsInDataModel.
    if (kind != 2 && m_pStrategy->FindEntryOrNull(10)) {
      ValueId sides;
      if (model.GetOptionFeature(FeatureIdWithContext(F(kSides))).GetValue(sides, FeatureRef::UFAE_IGNORE_UNSUPPORTED) &&
          sides.GetValueEnum() != kUnspecifiedValue)
        SetMsFeatureEnumValue(10, sides.GetValueEnum());
    }
    // The paper comes from the application's collection, not the effective one. An unspecified
    // option or the custom option names no single page size to look up, so the DEVMODE then keeps
    // its paper.
    if (kind == 0 || kind == 1) {
      ValueId size;
      if (model.GetOptionFeature(Path({kApplicationCol, kMediaCol, kSizeOption})).GetValue(size, FeatureRef::UFAE_IGNORE_UNSUPPORTED) &&
          size.GetValueEnum() != kUnspecifiedValue && size.GetValueEnum() != kCustomSizeOption) {
        PageSize const page = model.GetMediaHandlerRef().GetPageSize(size);
        if (page.IsValid()) {
          DEVMODEW* dm = GetPublicDevmode();
          // Rounds to whole tenths of a millimetre, the unit of the DEVMODE fields. A width
          // computed as 2158.9999 becomes 2159, where a bare cast would cut it to 2158.
          auto tenths = [](Dimension const& d) {
            return static_cast<int>(std::floor(d.GetDoubleValue(Dimension::TenthsOfMMs, 6, 0) + kRounding));
          };
          // The DEVMODE's present form name is handed back in, so that a DEVMODE which identifies
          // its paper by name can go on doing so.
          SetMsPaperSize(page.GetType(), page.GetMsId(), tenths(page.GetWidth()), tenths(page.GetLength()),
                         CXString(dm->dmFormName));
        }
      }
    }
  } catch (TalmoException const&) {
  }
}

// ---- MsFeatureManager ------------------------------------------------------------------------

std::unique_ptr<MsFeatureManager> MsFeatureManager::Create(HANDLE printer, XDevmode* devmode, IPrintCoreHelper* helper,
                                                           ApplicationFeatureServicesBase* services) {
  // The strategies and the fallback services work directly on this DEVMODE, so an XDevmode without
  // one is refused before anything is built or registered.
  if (!devmode || !devmode->GetDevmode())
    TLM_THROW_EXCEPTION(ExceptionInvalidArgumentNullPointer, u"MsFeatureManager::Create", u"");
  DEVMODEW* dm = devmode->GetDevmode();
  std::unique_ptr<MsDevmodeBase> strategy;
  // The helper the base driver published is kept for the printer, so that other mappings of
  // this process reach it by the printer alone.
  if (helper && printer) IPrintCoreHelperManager::RegisterIPrintCoreHelper(printer, nullptr, helper);
  // With a helper the features go through the driver's keywords, without one through the DEVMODE's
  // bytes. The helper strategy gets the same DEVMODE for both of its DEVMODE arguments.
  if (helper)
    strategy = std::make_unique<MsDevmodeUsingIPrintCoreHelper>(printer, helper, dm, dm, 5);
  else
    strategy = std::make_unique<MsDevmodeUsingReverseEngineering>(printer, dm, 5);
  return std::make_unique<MsFeatureManager>(printer, std::move(strategy), devmode, services);
}

// The base is initialised before the members, so strategy.get() is read while the pointer is still
// held; the move afterwards changes the owner but not the address the base has stored.
MsFeatureManager::MsFeatureManager(HANDLE printer, std::unique_ptr<MsDevmodeBase> strategy, XDevmode* devmode,
                                   ApplicationFeatureServicesBase* services)
    : MsDevmodeValueMapper(strategy.get(), devmode, services),
      m_hPrinter(printer),
      m_pOwnedStrategy(std::move(strategy)) {
  // Services made here are owned by the manager, while services passed in stay the caller's.
  // Either way m_pServices is set once construction ends.
  if (!m_pServices) {
    m_pOwnServices = std::make_unique<ApplicationFeatureServices>(nullptr, devmode ? devmode->GetDevmode() : nullptr,
                                                                  printer, nullptr);
    m_pServices = m_pOwnServices.get();
  }
}

MsFeatureManager::~MsFeatureManager() = default;

// Brings the public fields of the strategy's DEVMODE into the one held by the XDevmode. False
// means that one of the two is absent; a shared block counts as merged.
bool MsFeatureManager::MergePublicDmIntoPrivateDm() {
  DEVMODEW* from = GetPublicDevmode();
  DEVMODEW* to = m_pDevmode ? m_pDevmode->GetDevmode() : nullptr;
  if (!from || !to) return false;
  // With one shared block there is nothing to carry over, and memcpy must not be given overlapping
  // ranges.
  if (from == to) return true;
  // The public fields, within the smaller of the two public parts; each keeps its own sizes.
  WORD const size = to->dmSize, extra = to->dmDriverExtra;
  // With 220 bytes in the source and 188 in the target, 188 are copied. The copy also overwrites
  // dmSize and dmDriverExtra in the header, which is why they were saved just before.
  std::memcpy(to, from, std::min<std::size_t>(from->dmSize, to->dmSize));
  // The private part starts dmSize bytes into the block, so keeping the source's sizes would make
  // readers look for it in the wrong place.
  to->dmSize = size;
  to->dmDriverExtra = extra;
  return true;
}

// False reports that the bin was replaced by the form source. A missing DEVMODE gives true, as
// nothing was changed.
bool MsFeatureManager::ValidateDefaultSource() {
  DEVMODEW* dm = GetPublicDevmode();
  if (!dm || dm->dmDefaultSource == kFormSource) return true;
  if (m_pServices && m_pServices->IsTraySupported(static_cast<unsigned int>(dm->dmDefaultSource))) return true;
  dm->dmDefaultSource = kFormSource;
  return false;
}

// Lists feature and value pairs in the order of the strategy's entries. Unlike the model mapping
// it does not filter by CountsForMapping, so unexposed features are included as well.
std::vector<MsDevmodeValueMapper::Setting> MsFeatureManager::CollectMsDmSettings(ProductData* product) {
  std::vector<Setting> settings;
  DEVMODEW const* dm = GetPublicDevmode();
  int const family = product ? product->GetControllerFamily() : 0;
  for (MsDevmodeBase::Entry const& entry : m_pStrategy->GetEntries()) {
    int const feature = entry.feature->feature;
    // With a single copy feature 6 is left out, so its value cannot alter the hash. The one
    // controller family tested here keeps it, and without a product the family is 0, which does
    // not.
    if (feature == 6 && family != kControllerFamilyWithCollation && dm && dm->dmCopies == 1) continue;
    int value = 0;
    try {
      value = GetMsFeatureIntValue(feature);
    } catch (TalmoException const&) {
      value = 0;  // a value the table does not know still keys the list, as 0
    }
    settings.emplace_back(feature, value);
  }
  return settings;
}

// Hashes in two stages: first the settings as consecutive words (feature, value, feature, value),
// then that result together with two words from the property bag. The order of the entries is part
// of the result, so reordering the tables changes the hash.
std::uint32_t MsFeatureManager::GetMsDmSettingsHash(ProductData* product) {
  std::vector<Setting> const settings = CollectMsDmSettings(product);
  std::vector<std::uint32_t> words;
  for (Setting const& s : settings) {
    words.push_back(static_cast<std::uint32_t>(s.first));
    words.push_back(static_cast<std::uint32_t>(s.second));
  }
  std::uint32_t key[3] = {
      Hash32::GetHash32(reinterpret_cast<unsigned char const*>(words.data()),
                        static_cast<std::uint32_t>(words.size() * sizeof(std::uint32_t))),
      0, 0};
  if (m_pDevmode) {
    SharedPtr<ByteBuffer> saved = m_pDevmode->GetPropertyBagValue(XDevmode::kPropertySavedSettingsHash);
    // The saved hash is taken only at exactly four bytes; a missing property or one of another
    // size leaves the word at 0.
    if (saved.Get() && saved.Get()->size() == 4) std::memcpy(&key[1], saved.Get()->data(), 4);
    SharedPtr<ByteBuffer> state = m_pDevmode->GetPropertyBagValue(XDevmode::kPropertyAttributeState);
    // The attribute state varies in length, so it enters as its own hash and the final key stays
    // at three words. An absent or empty state counts as 0.
    if (state.Get() && !state.Get()->empty()) key[2] = Hash32::GetHash32(*state.Get());
  }
  return Hash32::GetHash32(reinterpret_cast<unsigned char const*>(key), sizeof key);
}

// Copies between two mappers that may use different strategies, which works because the values
// pass as the model's enums or integers and not as raw DEVMODE words. The result is true even if
// single features could not be copied.
bool MsFeatureManager::CopyMsDmSettingsFrom(MsDevmodeValueMapper& other, ProductData* product) {
  // Only the feature numbers of this list are used; the values are read afresh from the other
  // mapper.
  for (Setting const& s : CollectMsDmSettings(product)) {
    if (s.first == 12 || s.first == 13 || s.first == 14) continue;
    // A feature the other side lacks, or whose value this side refuses, is passed over and the
    // loop goes on.
    try {
      SetMsFeatureIntValue(s.first, other.GetMsFeatureIntValue(s.first));
    } catch (TalmoException const&) {
    }
  }
  DEVMODEW* to = GetPublicDevmode();
  DEVMODEW const* from = other.GetPublicDevmode();
  if (to && from) {
    to->dmPaperSize = from->dmPaperSize;
    to->dmPaperWidth = from->dmPaperWidth;
    to->dmPaperLength = from->dmPaperLength;
  }
  return true;
}

// Adds client data to the attribute state in the DEVMODE's private part. The stored bytes are
// split into name spaces, two of these become indexed lists that are edited, and the result is
// packed back into bytes for the property bag. The public fields are merged first, so that happens
// even when the method returns early.
void MsFeatureManager::AddClientDataToPrivateDm(MSDeviceCapabilities const* capabilities, ProductData* product,
                                                HANDLE printer, WorkflowBase* options) {
  MergePublicDmIntoPrivateDm();
  // The state is extended here, not created: without an existing one the method ends.
  if (!m_pDevmode || !m_pDevmode->IsAttached() || !m_pDevmode->HasAttributeStateProperty()) return;
  SharedPtr<ByteBuffer> const state = m_pDevmode->GetPropertyBagValue(XDevmode::kPropertyAttributeState);
  AttributeBytesNameSpaces nameSpaces;
  try {
    nameSpaces = PersistentAttributes(*state.Get(), false, nullptr).GetAttributeBytesNameSpaces();
  } catch (TalmoException const&) {
    return;  // a damaged state gets nothing added
  }
  AttributeBytesNameSpacesId const& documentId = PersistentAttributes::GetDataModelDocPropNameSpaceId();
  AttributeBytesNameSpacesId const& capabilitiesId = PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId();
  AttributeBytesRawList raw;
  AttributeBytesIndexedList document, deviceCapabilities;
  // What is stored already is loaded first, so the additions join it instead of replacing the name
  // space. If the name space is absent, the list starts empty and is created below.
  if (nameSpaces.Exists(documentId)) {
    nameSpaces.GetNameSpaceAttributes(documentId, raw);
    document.ImportFromRawList(raw);
  }
  if (nameSpaces.Exists(capabilitiesId)) {
    AttributeBytesRawList stored;
    nameSpaces.GetNameSpaceAttributes(capabilitiesId, stored);
    deviceCapabilities.ImportFromRawList(stored);
  }
  UserPreferenceVerticalFeature preferences(product ? product->GetControllerFamily() : 0);
  preferences.ApplyPreferencesToAttributeBytes(document, options, printer);
  m_pDevmode->SetStringPropertyValue(XDevmode::kPropertyUserName, preferences.GetUserName());
  std::vector<_NetworkAttributes> const networks = NetworkInterfaces::GetInterfaces();
  // Just the first interface's address is recorded; with no interface the property keeps what it
  // had.
  if (!networks.empty()) m_pDevmode->SetStringPropertyValue(XDevmode::kPropertyNetworkInterface, networks.front().Address);
  // Without capabilities the list read from the state is written back as it was.
  if (capabilities) capabilities->FillDeviceCapabilitiesList(deviceCapabilities);
  AttributeBytesRawList documentRaw, capabilitiesRaw;
  documentRaw.ImportFromIndexedList(document);
  capabilitiesRaw.ImportFromIndexedList(deviceCapabilities);
  nameSpaces.SetNameSpaceAttributes(documentId, documentRaw);
  nameSpaces.SetNameSpaceAttributes(capabilitiesId, capabilitiesRaw);
  ByteBuffer const updated = PersistentAttributes(nameSpaces).GetPersistentAttributesState();
  // A state of 5400 bytes is stored and one of 5401 is not. The previous state then remains, while
  // the user name and network address set above are still written out below.
  if (updated.size() <= kMaxAttributeState) m_pDevmode->SetPropertyBagValue(XDevmode::kPropertyAttributeState, updated);
  m_pDevmode->WritePropertyBagKeeping({XDevmode::kPropertyAttributeState, XDevmode::kPropertyUserName,
                                       XDevmode::kPropertyNetworkInterface});
}

// Reduces a copies range to limits within 1 to 9999. No range gives 1 to 9999, (0, 50) gives (1,
// 50), and both (1, 20000) and (1, 0) give (1, 9999), since an upper limit below 1 counts as not
// given.
std::pair<int, int> MsFeatureManager::CopiesRange(std::optional<std::pair<int, int>> read) {
  int low = read ? read->first : 1, high = read ? read->second : 9999;
  if (low < 1) low = 1;
  if (high < 1 || high > 9999) high = 9999;
  return {low, high};
}

// Decides which DEVMODE field finds the paper. Numbers 1 to 118 and from 10000 up come first, then
// a full pair of dimensions, then the form name. Number 256 with both dimensions flagged is
// therefore looked up by its dimensions.
MsFeatureManager::PaperLookup MsFeatureManager::ChoosePaperLookup(DWORD fields, int size) {
  if ((fields & DM_PAPERSIZE) && ((size >= 1 && size <= 118) || size >= 10000)) return PaperLookup::ById;
  if ((fields & DM_PAPERWIDTH) && (fields & DM_PAPERLENGTH)) return PaperLookup::ByDimensions;
  if (fields & DM_FORMNAME) return PaperLookup::ByFormName;
  // A number outside those ranges, such as 256, is still used when it is the sole thing flagged.
  // With nothing usable flagged the form name is tried, but it earns no point in the scoring.
  return fields & DM_PAPERSIZE ? PaperLookup::ById : PaperLookup::ByFormNameUnscored;
}

// Gives one point each for paper number, width, length and, when formCounts is set, form name. For
// size 9, 2100 by 2970, a candidate numbered 9 of 210 by 297 mm scores 3, and one numbered 1 of
// the same dimensions scores 2. No result means that nothing matched at all.
std::optional<std::size_t> MsFeatureManager::BestCandidate(std::vector<Candidate> const& candidates, int size,
                                                          int width, int length, CXString const& formName,
                                                          bool formCounts) {
  std::optional<std::size_t> best;
  int bestScore = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    Candidate const& c = candidates[i];
    int score = c.msId == size ? 1 : 0;
    // The DEVMODE's tenths are divided by 10 to compare whole millimetres: 2159 gives 215.9, which
    // rounds to 216. Length counts only after the width matches, so a length shared by chance
    // earns nothing.
    if (SameMm(c.widthMm, width / 10.0)) {
      ++score;
      if (SameMm(c.lengthMm, length / 10.0)) ++score;
    }
    if (formCounts && c.formName == formName) ++score;
    // Strictly greater, so the earliest of equal candidates wins and a score of 0 is not chosen.
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

// The reverse of SetMsDmSettingsFromDataModel: entries first, then paper, tray and sides. Each
// part catches its own exceptions, so one that fails does not hold up the next.
void MsFeatureManager::SetCurrentMsPublicAndPrivateDmSettingsInDataModel(FeatureServices& model) {
  // A local object that lasts until the method returns, so the model writes below, those of
  // WriteTray included, happen within this context.
  ExecutionContextLifetime context(std::make_unique<BasicExecutionContext>(
      ECIE_SET_MS_FEATURE_CURRENT_SETTINGS, CXString(u"" __FILE__), CXString(u"MsFeatureManager::SetCurrentMsPublicAndPrivateDmSettingsInDataModel"),
      __LINE__, false, CXString()));
  for (MsDevmodeBase::Entry const& entry : m_pStrategy->GetEntries()) {
    if (!CountsForMapping(*entry.feature)) continue;
    int const feature = entry.feature->feature;
    try {
      if (entry.HasTable())
        model.GetOptionFeature(FeatureIdWithContext(F(feature))).SetValue(V(GetMsFeatureEnumValue(feature)), true, false);
      else
        model.GetIntegerFeature(FeatureIdWithContext(F(feature))).SetValue(GetMsFeatureIntValue(feature));
    } catch (TalmoException const&) {
      // A value the model does not take keeps the model's own.
    }
  }
  DEVMODEW const* dm = GetPublicDevmode();
  if (!dm) return;
  try {
    MediaHandler& media = model.GetMediaHandlerRef();
    int const size = dm->dmPaperSize, width = dm->dmPaperWidth, length = dm->dmPaperLength;
    CXString const form(dm->dmFormName);
    PaperLookup const lookup = ChoosePaperLookup(dm->dmFields, size);
    // Both form-name lookups end in the last branch; they differ only in whether the name scores
    // in BestCandidate.
    std::vector<PageSize> pages =
        lookup == PaperLookup::ById ? media.GetPageSizes(size)
        : lookup == PaperLookup::ByDimensions
            ? media.GetPageSizes(Dimension(Number(width), Dimension::TenthsOfMMs), Dimension(Number(length), Dimension::TenthsOfMMs), true, true)
            : media.GetPageSizes(form);
    // Built in the same order as pages, because the index BestCandidate returns is used on pages.
    std::vector<Candidate> candidates;
    for (PageSize const& page : pages)
      candidates.push_back({static_cast<int>(page.GetMsId()), page.GetWidth().GetDoubleValue(Dimension::MMs, 6, 0),
                            page.GetLength().GetDoubleValue(Dimension::MMs, 6, 0), page.GetMsFormName()});
    std::optional<std::size_t> best =
        BestCandidate(candidates, size, width, length, form, lookup == PaperLookup::ByFormName);
    // Pages found but none scoring leads to UnscoredPaper. With no pages at all the choice stays a
    // default PageSize, and the validity check below decides whether the model is touched.
    PageSize chosen;
    if (best)
      chosen = pages[*best];
    else if (!pages.empty())
      chosen = UnscoredPaper(model, width, length);
    if (chosen.IsValid()) SetPaperInModel(model, chosen);
  } catch (TalmoException const&) {
  }
  WriteTray(model);
  try {
    if (m_pStrategy->FindEntryOrNull(10) && model.IsFeatureSupported(FeatureIdWithContext(F(kSides)), false))
      model.GetOptionFeature(FeatureIdWithContext(F(kSides))).SetValue(V(GetMsFeatureEnumValue(10)), true, false);
  } catch (TalmoException const&) {
  }
}

// Picks a paper by dimensions alone when the lookup gave pages but none scored. The model's
// current size option is preferred if its dimensions agree, otherwise the media handler's best
// match is taken.
PageSize MsFeatureManager::UnscoredPaper(FeatureServices& model, int width, int length) {
  MediaHandler& media = model.GetMediaHandlerRef();
  Dimension const w(Number(width), Dimension::TenthsOfMMs), l(Number(length), Dimension::TenthsOfMMs);
  // The model's own custom size of these dimensions is the paper its current option names.
  FeatureIdWithContext const size164 = Path({kApplicationCol, kMediaCol, kMediaSize});
  Dimension customWidth, customLength;
  // Both dimensions must be readable; a single one says nothing about the size.
  bool const haveCustom =
      model.GetDimensionFeature(FeatureIdWithContext(size164, F(kXDimension))).GetValue(customWidth, FeatureRef::UFAE_IGNORE_UNSUPPORTED) &&
      model.GetDimensionFeature(FeatureIdWithContext(size164, F(kYDimension))).GetValue(customLength, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  // The tolerance of just under half a millimetre lets 215.9 mm and 216 mm pass as the same width.
  if (haveCustom && Dimension::IsEquivalent(customWidth, w, Dimension::MMs, 0, kRounding) &&
      Dimension::IsEquivalent(customLength, l, Dimension::MMs, 0, kRounding)) {
    ValueId current;
    if (model.GetOptionFeature(Path({kApplicationCol, kMediaCol, kSizeOption})).GetValue(current, FeatureRef::UFAE_IGNORE_UNSUPPORTED))
      return media.GetPageSize(current);
  }
  return media.GetBestMatchPageSize(w, l, V(kUnspecifiedValue), true, nullptr);
}

// Sets the application's paper and, for a forced page whose effective size is still open, the
// effective paper as well. The present state is read before the first write, because the writes
// change it.
void MsFeatureManager::SetPaperInModel(FeatureServices& model, PageSize const& chosen) {
  FeatureIdWithContext const size164 = Path({kApplicationCol, kMediaCol, kMediaSize});
  FeatureIdWithContext const effective164 = Path({kEffectiveCol, kMediaCol, kMediaSize});
  OptionFeatureRef option = model.GetOptionFeature(Path({kApplicationCol, kMediaCol, kSizeOption}));
  OptionFeatureRef effectiveOption = model.GetOptionFeature(Path({kEffectiveCol, kMediaCol, kSizeOption}));
  // The state as the DEVMODE found it: the media handler answers the dimensions set below by
  // choosing an option of its own.
  ValueId current, fit, effective;
  bool const mixed =
      option.GetValue(current, FeatureRef::UFAE_IGNORE_UNSUPPORTED) && current.GetValueEnum() == kCustomSizeOption;
  // Support is asked first, so the option is not requested from a model that lacks the feature.
  bool const forced = model.IsFeatureSupported(Path({kFitToPage}), false) &&
                      model.GetOptionFeature(Path({kFitToPage})).GetValue(fit, FeatureRef::UFAE_IGNORE_UNSUPPORTED) &&
                      fit.GetValueEnum() == kForceToPage;
  bool const effectiveOpen = !effectiveOption.GetValue(effective, FeatureRef::UFAE_IGNORE_UNSUPPORTED) ||
                             effective.GetValueEnum() == kUnspecifiedValue;

  // The dimensions go in before the option, so that the option written below replaces whatever the
  // media handler picks in response to them.
  model.GetDimensionFeature(FeatureIdWithContext(size164, F(kXDimension))).SetValue(chosen.GetWidth());
  model.GetDimensionFeature(FeatureIdWithContext(size164, F(kYDimension))).SetValue(chosen.GetLength());
  if (mixed) {
    // Mixed sizes name no one size: the option stays, its dimensions are unspecified.
    option.SetValue(V(kCustomSizeOption), true, false);
    model.GetFeature(size164)->SetIsSpecified(false);
  } else {
    option.SetValue(chosen.GetValueId(), true, false);
  }
  if (!forced || !effectiveOpen) return;
  // A page forced onto the paper with the effective size open: the effective collection takes
  // the application's paper.
  effectiveOption.CopyFrom(option);
  ValueId applicationValue;
  if (option.GetValue(applicationValue, FeatureRef::UFAE_IGNORE_UNSUPPORTED))
    effectiveOption.SetValue(applicationValue, true, false);
  DimensionFeatureRef effectiveWidth = model.GetDimensionFeature(FeatureIdWithContext(effective164, F(kXDimension)));
  DimensionFeatureRef effectiveLength = model.GetDimensionFeature(FeatureIdWithContext(effective164, F(kYDimension)));
  effectiveWidth.CopyFrom(model.GetDimensionFeature(FeatureIdWithContext(size164, F(kXDimension))));
  effectiveLength.CopyFrom(model.GetDimensionFeature(FeatureIdWithContext(size164, F(kYDimension))));
  effectiveWidth.SetValue(chosen.GetWidth());
  effectiveLength.SetValue(chosen.GetLength());
  // Carries over the specified state too: for mixed sizes the application's size was just marked
  // unspecified, and the effective one then becomes so as well.
  model.GetFeature(effective164)->SetIsSpecified(model.GetFeature(size164)->IsSpecified());
}

void MsFeatureManager::WriteTray(FeatureServices& model) {
  DEVMODEW const* dm = GetPublicDevmode();
  if (!dm || !m_pServices) return;
  try {
    ValueId const tray = m_pServices->GetTrayValueId(static_cast<unsigned int>(dm->dmDefaultSource));
    // A bin without a tray value of its own, given as 0 or as unspecified, leaves the model's tray
    // unchanged.
    if (tray.GetValueEnum() != kUnspecifiedValue && tray.GetValueEnum() != 0)
      model.GetOptionFeature(Path({kMediaCol, kInputTray})).SetValue(tray, true, false);
  } catch (TalmoException const&) {
  }
}

// Writes everything, the paper included (kind 0), without defaults, so integer features unset in
// the model keep the DEVMODE's values. The attribute state follows the public and driver settings.
void MsFeatureManager::WriteDevmode(FeatureServices& model) {
  ++m_devmodeWrites;
  SetMsDmSettingsFromDataModel(model, 0, false);
  if (m_pDevmode) DevmodeAttributeState::WriteModelSettings(model, *m_pDevmode);
}

// Watches the copies range while the capabilities are being put together. The interfaces are kept
// by pointer, for ProcessFeatureChange to unregister with later, so they must live until
// UnregisterForCurrentSettingsChanges drops the pointer.
void MsFeatureManager::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) {
  m_pObservers = &interfaces;
  interfaces.RegisterObserver(*this, SettingsInstanceId(DataModelIds::SETTINGS_CAPABILITIES), Path({kCopiesRange}),
                              FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED), kIntegratePriority);
}

void MsFeatureManager::SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
    SourceDataIntegratorInterfaces& integrator) {
  // Sources ahead of this one may give the copies range before this one integrates.
  m_pIntegrated = &integrator;
}

// Declares this source to the model: supported features first, then their values and defaults,
// then the constraint. The integrator is remembered because ApplyCopiesRange needs it when a
// copies range arrives later.
void MsFeatureManager::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
  m_pIntegrated = &integrator;
  ICapabilitiesIntegrator& capabilities = integrator.GetCapabilitiesIntegrator();
  std::vector<FeatureId> features;
  for (MsDevmodeBase::Entry const& entry : m_pStrategy->GetEntries()) {
    // A wider test than CountsForMapping: an exposed public entry without a field is declared as
    // supported here, but gets no values or default in the loop below.
    if (!entry.feature->exposed) continue;
    FeatureId const id = F(entry.feature->feature);
    bool known = false;
    // Several entries may carry the same feature number, and the list names each feature once.
    for (FeatureId const& f : features) known = known || f == id;
    if (!known) features.push_back(id);
  }
  capabilities.AddSupportedFeatures(FeatureIdWithContext(), features, true);
  ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
  // Colour is assumed unless the default settings can be read and say otherwise.
  bool colorDefault = true;
  try {
    bool value = true;
    if (defaults.GetBooleanFeature(F(kColorSupported)).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED)) colorDefault = value;
  } catch (TalmoException const&) {
  }
  for (MsDevmodeBase::Entry const& entry : m_pStrategy->GetEntries()) {
    if (!CountsForMapping(*entry.feature)) continue;
    FeatureId const id = F(entry.feature->feature);
    try {
      if (entry.HasTable()) {
        std::vector<ValueId> values;
        for (MsDevmodeValueRow const* row : entry.table) values.push_back(V(static_cast<LONG>(row->value)));
        capabilities.SetSupportedValues(FeatureIdWithContext(id), values, false);
        LONG first = static_cast<LONG>(entry.table[0]->value);
        // Feature 9 takes its default from the colour support read above instead of from its first
        // row.
        if (entry.feature->feature == 9) first = colorDefault ? kColor : kMonochrome;
        defaults.GetOptionFeature(id).SetValue(V(first), true, false);
      } else {
        defaults.GetIntegerFeature(id).SetValue(entry.feature->feature == 4 ? 100 : 1);
      }
    } catch (TalmoException const&) {
    }
  }
  // Comes last because it asks whether feature 28 is supported, which the declarations above may
  // have settled.
  AddNegativeImageConstraint(integrator);
}

void MsFeatureManager::AddNegativeImageConstraint(SourceDataIntegratorInterfaces& integrator) {
  try {
    if (!integrator.GetCapabilitiesIntegrator().IsFeatureSupported(FeatureIdWithContext(F(kNegativeImage)), true, true))
      return;
    // A booklet is not printed as a negative image.
    Condition const booklet(ConstrainableFeature(static_cast<DataModelIds::tagFeatureEnum>(kBooklet)), DataModelIds::EQUAL_TO, true,
                            ConditionOptions());
    Condition const negative(ConstrainableFeature(static_cast<DataModelIds::tagFeatureEnum>(kNegativeImage)), DataModelIds::EQUAL_TO,
                             static_cast<DataModelIds::tagValueEnum>(kNegativeImageOn), ConditionOptions());
    integrator.GetConstraintsIntegrator().AddConstraintDefinition(
        SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(booklet, negative, ConstraintMkIIOptions())));
  } catch (TalmoException const&) {
  }
}

// Moves from the integration phase to the current settings. The copies-range observer is removed
// with the same arguments it was registered with, and the tray is watched instead.
void MsFeatureManager::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) {
  m_pObservers = &interfaces;
  interfaces.UnregisterObserver(*this, SettingsInstanceId(DataModelIds::SETTINGS_CAPABILITIES), Path({kCopiesRange}),
                                FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED), kIntegratePriority);
  interfaces.RegisterObserver(*this, SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), Path({kMediaCol, kInputTray}),
                              FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED), kCurrentSettingsPriority);
  m_bTrayObserved = true;
}

// The services are kept by pointer for ProcessFeatureChange, which writes the tray into them once
// the first change arrives, so they must still exist then.
void MsFeatureManager::UpdateCurrentSettings(FeatureServices& services) {
  m_pCurrent = &services;
  // The private settings first, so that the DEVMODE's public fields have the last word.
  if (m_pDevmode) DevmodeAttributeState::ReadModelSettings(services, *m_pDevmode);
  SetCurrentMsPublicAndPrivateDmSettingsInDataModel(services);
}

void MsFeatureManager::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) {
  interfaces.UnregisterObserver(*this, SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), Path({kMediaCol, kInputTray}),
                                FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED), kCurrentSettingsPriority);
  m_bTrayObserved = false;
  m_pObservers = nullptr;
}

// Accepts a single feature change or a bundle of them. Inside a bundle only direct feature changes
// are handled; other kinds of notification are ignored.
void MsFeatureManager::ProcessNotification(INotification const& notification, unsigned int) {
  if (auto const* change = dynamic_cast<FeatureChangeNotification const*>(&notification)) {
    ProcessFeatureChange(*change);
    return;
  }
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  if (!bundle) return;
  for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();)
    if (auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext())) ProcessFeatureChange(*change);
}

// Capability changes matter only for the copies range. For the current settings the first change
// is answered once: the observer is removed and the DEVMODE's tray is written back over the
// model's choice.
void MsFeatureManager::ProcessFeatureChange(FeatureChangeNotification const& change) {
  DataModelIds::SettingsEnum const settings = change.GetSettingsInstanceId().GetSettingsEnum();
  if (settings == DataModelIds::SETTINGS_CAPABILITIES) {
    if (change.GetSettingIdWithContext().IsEqual(Path({kCopiesRange}))) ApplyCopiesRange();
    return;
  }
  if (settings != DataModelIds::SETTINGS_CURRENT || !m_bTrayObserved) return;
  // The tray the model settled on first is the DEVMODE's; later changes are the user's.
  if (m_pObservers) UnregisterForCurrentSettingsChanges(*m_pObservers);
  // Unregistering already clears the flag; this covers the case without observers, so that the
  // answer is still given once.
  m_bTrayObserved = false;
  // Must follow the unregistering: this write changes the very feature being observed and would
  // otherwise bring its own notification back here.
  if (m_pCurrent) WriteTray(*m_pCurrent);
}

// Runs when the copies range changes. It needs an integrator, from either IntegrateSourceData or
// the call made ahead of it for upgrades, and does nothing without one.
void MsFeatureManager::ApplyCopiesRange() {
  if (!m_pIntegrated) return;
  try {
    ICapabilitiesIntegrator& capabilities = m_pIntegrated->GetCapabilitiesIntegrator();
    int low = 0, high = 0;
    std::optional<std::pair<int, int>> read;
    // Stays empty when the capabilities hold no range, which CopiesRange turns into 1 to 9999.
    if (capabilities.GetIntegerRange(Path({kCopiesRange}), low, high)) read = std::make_pair(low, high);
    std::pair<int, int> const copies = CopiesRange(read);
    capabilities.SetIntegerRange(Path({kCopies}), copies.first, copies.second);
    capabilities.SetIntegerRange(Path({kScale}), kScaleMin, kScaleMax);
    } catch (TalmoException const&) {
  }
}
