// INotification: the shared parts of the notification base.
#include "INotification.h"

INotification::~INotification() = default;

void INotification::Dump(bool, std::uint64_t) const {}
