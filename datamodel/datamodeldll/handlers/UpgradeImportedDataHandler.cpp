// UpgradeImportedDataHandler: construction and the (still empty) population steps.
#include "UpgradeImportedDataHandler.h"

UpgradeImportedDataHandler::~UpgradeImportedDataHandler() = default;

void UpgradeImportedDataHandler::IntegrateSourceData(SourceDataIntegratorInterfaces&) {}

void UpgradeImportedDataHandler::UpdateCurrentSettings(FeatureServices&) {}
