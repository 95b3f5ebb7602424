// SpecialPagesServices: construction.
#include "PagesServices.h"

// Defines the services' destructor, which does nothing beyond default destruction.
SpecialPagesServices::~SpecialPagesServices() = default;
