// SettingIdWithContextOperator: the default operations.
#include "SettingIdWithContextOperator.h"

SettingIdWithContextOperator::~SettingIdWithContextOperator() = default;

bool SettingIdWithContextOperator::operator()(SharedPath&, SharedPath&) const { return false; }

bool SettingIdWithContextOperator::operator()(SharedPath&) const { return false; }

// Overload resolution picks this one for const or temporary paths; a modifiable path goes to the
// bool overload, which may repoint it.
void SettingIdWithContextOperator::operator()(SharedPath const&) const {}
