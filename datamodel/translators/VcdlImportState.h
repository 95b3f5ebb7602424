// VcdlImportState: the import state of the capabilities translator, which fills up to five
// settings trees in one import: one single-settings state per destination.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "CXString.h"
#include "ImportState.h"
#include "SingleSettingsImportState.h"
#include "ValueId.h"

class VcdlImportState : public ImportState {
 public:
  static constexpr std::size_t kDestinations = 5;

  /// One destination: its filter (taken over), its settings and the list imported into.
  struct Destination {
    std::unique_ptr<AttributeFilter> filter;
    Settings* settings;
    ListValue* list;
  };

  VcdlImportState(AttributeTranslator* translator, ValueId const& value, std::vector<CXString> const& names,
                  std::array<Destination, kDestinations> destinations);
  /// The per-destination states go last first, then the names and the value.
  ~VcdlImportState() override;

  ValueId const& GetValueId() const { return m_value; }
  std::vector<CXString> const& GetNames() const { return m_names; }
  SingleSettingsImportState& GetState(std::size_t index) { return *m_states.at(index); }
  /// Which destinations the import fills; all on construction.
  bool IsFilled(std::size_t index) const { return m_filled.at(index); }
  void SetFilled(std::size_t index, bool filled) { m_filled.at(index) = filled; }

 private:
  ValueId m_value;
  std::vector<CXString> m_names;
  std::array<std::unique_ptr<SingleSettingsImportState>, kDestinations> m_states;
  std::array<bool, kDestinations> m_filled{true, true, true, true, true};
};
