// LayoutFeatureManager: the print features' layout lookups the plug-in asks. Declared here for its
// callers; the answers come with the print features.
#pragma once

#include "tlmwin/types.h"

class LayoutFeatureManager {
 public:
  /// The margins (left, top, right, bottom) of a paper size on the printer; none known yet.
  static void GetImageableAreaMargins(HANDLE /*printer*/, short /*paperSize*/, LONG margins[4]) {
    margins[0] = margins[1] = margins[2] = margins[3] = 0;
  }
};
