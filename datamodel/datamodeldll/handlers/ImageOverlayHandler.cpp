// ImageOverlayHandler: construction and the (still empty) population steps.
#include "ImageOverlayHandler.h"

ImageOverlayHandler::~ImageOverlayHandler() = default;

void ImageOverlayHandler::IntegrateSourceData(SourceDataIntegratorInterfaces&) {}

void ImageOverlayHandler::UpdateCurrentSettings(FeatureServices&) {}
