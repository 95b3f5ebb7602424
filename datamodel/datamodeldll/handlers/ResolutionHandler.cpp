// ResolutionHandler: construction and the (still empty) population steps.
#include "ResolutionHandler.h"

ResolutionHandler::~ResolutionHandler() = default;

void ResolutionHandler::IntegrateSourceData(SourceDataIntegratorInterfaces&) {}

void ResolutionHandler::UpdateCurrentSettings(FeatureServices&) {}
