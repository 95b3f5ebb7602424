// FeatureChangeDebugger: the trace line of a feature change.
#include "FeatureChangeDebugger.h"

#include <cstdint>

#include "ExecutionContextStack.h"
#include "FeatureChangeNotification.h"
#include "NotificationBundle.h"
#include "TalmoUtilities.h"
#include "UtilitiesDllPerThreadStorage.h"

namespace {

// Turns feature changes into trace lines on an execution context stack. ProcessNotification
// unpacks a bundle by calling itself on each entry, drops other notification types, filters by
// settings instance and formats the changed path. The stack reference is bound once in the
// constructor, so the stack has to outlive the observer.
constexpr std::uint64_t kFeatChangeDbgCategory = 1ull << 54;  // "featchangedbg"

}  // namespace

FeatureChangeDebugger::FeatureChangeDebugger(DataModelFeatureServices& services)
    : m_services(services), m_stack(UtilitiesDllPerThreadStorage::GetExecutionContextStack()) {}

FeatureChangeDebugger::~FeatureChangeDebugger() = default;

void FeatureChangeDebugger::ProcessNotification(INotification const& notification, unsigned int priority) {
  if (auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification)) {
    NotificationBundleIterator iterator = bundle->GetIterator();
    while (iterator.MoreNotifications()) ProcessNotification(iterator.GetNext(), priority);
    return;
  }
  auto const* change = dynamic_cast<FeatureChangeNotification const*>(&notification);
  if (!change) return;
  const LONG settings = change->GetSettingsInstanceId().GetSettingsEnum();
  // Both ends are included. The test relies on the enum values of the traced instances lying
  // between these two.
  if (settings < DataModelIds::SETTINGS_CURRENT || settings > DataModelIds::SETTINGS_PRINTER_DEFAULT) return;
  // The named string stays alive while the formatter reads its raw pointer.
  CXString path = change->GetSettingIdWithContext().GetDumpDisplayString();
  m_stack.Dump(TalmoUtilities::SafeFormatString(u"Change to %s. ", static_cast<LPCWSTR>(path)),
               CXString(u"FeatureChangeDebugger: "), true, kFeatChangeDbgCategory);
}
