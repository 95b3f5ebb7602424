// VcdlImportState: one single-settings import state per destination of the capabilities import.
#include "VcdlImportState.h"

// Builds one import state per destination in array order, each taking over its filter and
// dereferencing the settings and list pointers, which therefore must not be null.
VcdlImportState::VcdlImportState(AttributeTranslator* translator, ValueId const& value,
                                 std::vector<CXString> const& names,
                                 std::array<Destination, kDestinations> destinations)
    : m_value(value), m_names(names) {
  for (std::size_t i = 0; i < kDestinations; ++i) {
    Destination& destination = destinations[i];
    m_states[i] = std::make_unique<SingleSettingsImportState>(
        translator, std::move(destination.filter), *destination.settings, *destination.list, *destination.list);
  }
}

VcdlImportState::~VcdlImportState() {
  // The test precedes the decrement, so the unsigned index runs from 4 down to 0 without wrapping.
  for (std::size_t i = kDestinations; i-- > 0;) m_states[i].reset();
}
