// NamedPaperItem: one named paper's entry, its name read and written, the name-only test, the
// order by name without case and the device check's records.
#include "NamedPaperItem.h"

#include "NamedPaperFeatures.h"
#include "Settings.h"
#include "ValueDictionaryEntry.h"

using namespace named_paper;

namespace {

/// The members of an entry that describe a paper beyond its name and size, in the order tested.
constexpr LONG kDescribingMembers[] = {kMediaColor,    kMediaHoleCount, kMediaWeightMetric, kSidesCoated,
                                       kMediaGrain,    kMediaTooth,     kMediaDescription,  kMediaType,
                                       kMediaRecycled, kMediaPrePrinted};

void Record(std::unique_ptr<std::vector<FeatureId>>& list, FeatureId const& feature) {
  if (!list) list = std::make_unique<std::vector<FeatureId>>();
  list->push_back(feature);
}

}  // namespace

CXString NamedPaperKeyword(ValueId const& value) { return value.GetValueDictionaryEntry().GetValueName(); }

NamedPaperItem::NamedPaperItem(Settings& settings, FeatureIdWithContext const& path)
    : m_settings(&settings), m_path(path), m_name(Value(kUnspecifiedValue)) {
  ReinitializeFromSettings();
}

NamedPaperItem::NamedPaperItem(Settings& settings, unsigned int index, bool user)
    : NamedPaperItem(settings, EntryPath(user, index)) {}

NamedPaperItem::NamedPaperItem(Settings& settings, ValueId const& name, bool user)
    : m_settings(&settings),
      m_path(EntryPath(user, settings.GetListValueCount(ListPath(user)))),
      m_name(Value(kUnspecifiedValue)) {
  SetNameInSettings(name);
}

NamedPaperItem::NamedPaperItem(NamedPaperItem const& source, ValueId const& name)
    : m_settings(source.m_settings),
      m_path(EntryPath(true, source.m_settings->GetListValueCount(ListPath(true)))),
      m_name(Value(kUnspecifiedValue)),
      m_temporary(source.m_temporary) {
  m_settings->CopySettingValue(source.m_path, m_path);
  SetNameInSettings(name);
}

NamedPaperItem::NamedPaperItem(NamedPaperItem const& other)
    : m_settings(other.m_settings), m_path(other.m_path), m_name(other.m_name), m_temporary(other.m_temporary) {}

NamedPaperItem::~NamedPaperItem() {
  if (m_scratchOwner != nullptr) m_scratchOwner->DropScratchEntry(*this);
}

NamedPaperItem& NamedPaperItem::operator=(NamedPaperItem const& other) {
  if (this == &other) return *this;
  m_settings = other.m_settings;
  m_path = other.m_path;
  m_name = other.m_name;
  return *this;
}

SharedPtr<NamedPaperItem> NamedPaperItem::CreateNewItem(Settings& settings, ValueId const& name) {
  return SharedPtr<NamedPaperItem>(new NamedPaperItem(settings, name, true));
}

SharedPtr<NamedPaperItem> NamedPaperItem::CreateCopyButWithDifferentName(NamedPaperItem const& source,
                                                                         ValueId const& name) {
  return SharedPtr<NamedPaperItem>(new NamedPaperItem(source, name));
}

void NamedPaperItem::SetNameInSettings(ValueId const& name) {
  m_name = name;
  m_settings->SetOptionValue(Below(m_path, {kMediaCol, kMediaKey}), name);
}

void NamedPaperItem::ReinitializeFromSettings() {
  ValueId name = Value(kUnspecifiedValue);
  if (m_settings->GetOptionValue(Below(m_path, {kMediaCol, kMediaKey}), name) == Settings::SETTING_SPECIFIED)
    m_name = name;
  else
    m_name = Value(kUnspecifiedValue);
}

bool NamedPaperItem::IsNameOnly() const {
  for (LONG member : kDescribingMembers)
    if (m_settings->IsSettingSpecified(Below(m_path, {kMediaCol, member}))) return false;
  return !m_settings->IsSettingSpecified(Below(m_path, {kEffectiveCol, kMediaCol, kMediaSizeOption}));
}

void NamedPaperItem::IdentifyFeatureAsUnsupported(FeatureId const& feature) { Record(m_unsupported, feature); }

void NamedPaperItem::IdentifyFeatureAsHavingAnUnsupportedValue(FeatureId const& feature) {
  Record(m_unsupportedValues, feature);
}

void NamedPaperItem::ValidateAgainstCurrentDevice(FeatureServices&) {
  if (m_unsupported) m_unsupported->clear();
  if (m_unsupportedValues) m_unsupportedValues->clear();
}

bool NamedPaperItem::operator==(NamedPaperItem const& other) const {
  return NamedPaperKeyword(m_name).CompareNoCase(NamedPaperKeyword(other.m_name)) == 0;
}

bool NamedPaperItem::operator<(NamedPaperItem const& other) const {
  return NamedPaperKeyword(m_name).CompareNoCase(NamedPaperKeyword(other.m_name)) < 0;
}

CXString NamedPaperItem::GetDumpDisplayString(bool) const {
  CXString text(u"Name: ");
  text += NamedPaperKeyword(m_name);
  text += u", FeatureIdWithContext: ";
  text += m_path.GetDumpDisplayString();
  text += u", ";
  if (m_usedInJob) text += u"Used in Job!, ";
  if (ContainsUnsupportedFeatures()) text += u"Has Unsupported Features, ";
  if (ContainsUnsupportedValues()) text += u"Has Unsupported Values - Paper not usable";
  return text;
}
