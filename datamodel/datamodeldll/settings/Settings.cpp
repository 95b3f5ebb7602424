// Settings: construction, copying and destruction of a settings tree.
#include "Settings.h"

#include "ListItemCountTracker.h"
#include "ListOfAttributes.h"

namespace {

constexpr WCHAR kFeatureListCachesName[] = u"Feature List Caches";

}  // namespace

Settings::Settings(SettingsContext const& context)
    : SettingsContext(context),
      m_root(std::make_unique<Attribute>(FeatureId(DataModelIds::FE_TLMD_JOB), std::make_unique<ListOfAttributes>())),
      m_featureListCache(CXString(kFeatureListCachesName)) {}

Settings::Settings(Settings const& other)
    : SettingsContext(other),
      FeatureListSettingsLookup(other),
      m_root(std::make_unique<Attribute>(*other.m_root)),
      m_featureListCache(other.m_featureListCache) {}

// The members go in reverse order: the caches, the tree, then the trackers; the context and the
// notification base follow as bases.
Settings::~Settings() = default;

ListOfAttributes* Settings::GetRootList() const { return static_cast<ListOfAttributes*>(m_root->GetValue()); }

