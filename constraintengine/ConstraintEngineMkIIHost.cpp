// ConstraintEngineMkIIHost: construction.
#include "ConstraintEngineMkIIHost.h"

ConstraintEngineMkIIHost::~ConstraintEngineMkIIHost() = default;
