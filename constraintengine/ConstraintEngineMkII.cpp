// ConstraintEngineMkII: construction.
#include "ConstraintEngineMkII.h"

ConstraintEngineMkII::~ConstraintEngineMkII() = default;
