// SpecialPagesServices: construction.
#include "SpecialPagesServices.h"

SpecialPagesServices::~SpecialPagesServices() = default;
