// MediaHandler: the registries of media-size conditions and their value sets computed anew when
// the supported sizes of their option change.
#include "MediaHandler.h"

void MediaHandler::RecomputeMediaSizeConditions(FeatureIdWithContext const&) {}
