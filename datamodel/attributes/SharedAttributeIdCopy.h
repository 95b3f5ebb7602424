// SharedAttributeIdCopy: a shared copy of an identifier, made with its block in one allocation
// for the identifier classes that paths and attributes hold by the thousand.
#pragma once

#include "AttributeId.h"
#include "AttributeIdCompare.h"
#include "SharedPtr.h"

/// A copy of `id`: a feature, capability or item id is made with its shared-pointer block in one
/// allocation (SharedPtr::Make); any other class goes through its own clone.
SharedPtr<AttributeId, AttributeIdCompare> SharedAttributeIdCopy(AttributeId const& id);
