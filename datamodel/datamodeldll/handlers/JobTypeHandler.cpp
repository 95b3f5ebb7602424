// JobTypeHandler: construction and the (still empty) population steps.
#include "JobTypeHandler.h"

JobTypeHandler::~JobTypeHandler() = default;

void JobTypeHandler::IntegrateSourceData(SourceDataIntegratorInterfaces&) {}

void JobTypeHandler::UpdateCurrentSettings(FeatureServices&) {}
