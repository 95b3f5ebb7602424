// The layout answers an XPS filter's print-ticket reader hands out: page and output sizes, the
// imageable area, pages per sheet, scaling and booklet binding, with their defaults.
#pragma once

#include "tlmwin/types.h"

namespace PrintSchema {

namespace JobDuplexAllDocumentsContiguously {
enum EDuplexOption { OneSided = 0, TwoSidedLongEdge = 1, TwoSidedShortEdge = 2 };
}

namespace PageOrientation {
enum EOrientationOption { Landscape = 0, Portrait = 1, ReverseLandscape = 2, ReversePortrait = 3 };
}

namespace PageMediaSize {
/// Micrometres.
struct PageMediaSizeData {
  LONG width = 215900;
  LONG height = 279400;
};
}  // namespace PageMediaSize

namespace OutputPaperSize {
struct OutputPaperSizeData {
  LONG width = 215900;
  LONG height = 279400;
  LONG paperSizeValue = 5001;
  LONG isWildcardSize = 0;
};
}  // namespace OutputPaperSize

namespace PageImageableSize {
struct PageImageableData {
  LONG originWidth = 0;
  LONG originHeight = 0;
  LONG extentWidth = 0;
  LONG extentHeight = 0;
  LONG mediaWidth = 0;
  LONG mediaHeight = 0;
};
}  // namespace PageImageableSize

namespace NUp {
struct NUpData {
  LONG presentationDirection = 0;
  LONG pagesPerSheet = 1;
  LONG reserved = 0;
  LONG outlinesValue = 7611;
  LONG marginsValue = 8010;
};
}  // namespace NUp

namespace PageScaling {
struct PageScalingData {
  LONG scalingKind = 6;
  LONG offsetWidth = 0;
  LONG offsetHeight = 0;
  LONG scaleWidth = 100;
  LONG scaleHeight = 100;
  LONG anchor = 3;
  bool scaled = false;
  LONG fitValue = 7261;
  LONG rotationValue = 5600;
};
}  // namespace PageScaling

namespace Binding {
struct BindingData {
  LONG bindingKind = 0;
  LONG bindingEdge = 13;
  LONG gutter = 0;
  LONG reserved = 0;
};
}  // namespace Binding

}  // namespace PrintSchema
