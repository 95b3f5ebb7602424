// BooleanCapability: the boolean view's out-of-line destructor anchors its type.
#include "BooleanCapability.h"

BooleanCapability::~BooleanCapability() = default;
