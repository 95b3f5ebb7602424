// CustomAttributeFilter: the attribute filter whose export and import sides each take part by
// a caller's set of attribute ids, matched against a setting's path in one of four modes.
#pragma once

#include <set>
#include <vector>

#include "AttributeFilter.h"
#include "AttributeId.h"
#include "AttributeIdCompare.h"
#include "SharedPtr.h"

class CustomAttributeFilter : public AttributeFilter {
 public:
  using SharedAttributeId = SharedPtr<AttributeId, AttributeIdCompare>;
  /// Ordered by the ids' own order (AttributeId::LessThan).
  struct IdLess {
    using is_transparent = void;
    static AttributeId const& Of(SharedAttributeId const& id) { return *id.Get(); }
    static AttributeId const& Of(AttributeId const& id) { return id; }
    template <class A, class B>
    bool operator()(A const& a, B const& b) const {
      return Of(a).LessThan(Of(b));
    }
  };
  using AttributeIdSet = std::set<SharedAttributeId, IdLess>;

  /// The match modes: the leaf, the first element, every element, the first `depth` elements.
  enum MatchModeEnum : int { MATCH_LEAF = 1, MATCH_FIRST = 2, MATCH_ALL = 3, MATCH_DEPTH = 4 };

  CustomAttributeFilter(FeaturePolicies const* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                        DataModelIds::IncludeOrExcludeFeaturesEnum features);

  bool IsParticipatingInExport(SettingIdWithContext const& setting, bool isList) const override;
  bool IsParticipatingInImport(SettingIdWithContext const& setting, bool isList) const override;
  std::unique_ptr<AttributeFilter> Clone() const override;

  /// Adds the ids (present ones stay) and sets the export side's mode and depth.
  void SetExportAttributes(std::vector<SharedAttributeId> const& ids, int matchMode, int depth);
  /// Adds the ids (present ones stay) and sets the import side's mode and depth.
  void SetImportAttributes(std::vector<SharedAttributeId> const& ids, int matchMode, int depth);

  int GetExportMatchMode() const { return m_iExportMatchMode; }
  int GetImportMatchMode() const { return m_iImportMatchMode; }
  int GetExportDepth() const { return m_iExportDepth; }
  int GetImportDepth() const { return m_iImportDepth; }
  AttributeIdSet const& GetExportAttributes() const { return m_exportAttributes; }
  AttributeIdSet const& GetImportAttributes() const { return m_importAttributes; }

 private:
  CustomAttributeFilter(CustomAttributeFilter const& other);

  /// Whether the setting's path matches the set in `mode` (with `depth` for mode 4).
  static bool Matches(SettingIdWithContext const& setting, AttributeIdSet const& ids, int mode, int depth);
  bool Test(SettingIdWithContext const& setting, AttributeIdSet const& ids, int mode, int depth) const;

  int m_iImportMatchMode = MATCH_LEAF;
  int m_iExportMatchMode = MATCH_LEAF;
  int m_iImportDepth = 1;
  int m_iExportDepth = 1;
  AttributeIdSet m_exportAttributes;
  AttributeIdSet m_importAttributes;
};
