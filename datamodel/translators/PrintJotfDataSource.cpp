// PrintJotfDataSource: construction and the (still empty) population steps.
#include "PrintJotfDataSource.h"

PrintJotfDataSource::~PrintJotfDataSource() = default;

void PrintJotfDataSource::IntegrateSourceData(SourceDataIntegratorInterfaces&) {}

void PrintJotfDataSource::UpdateCurrentSettings(FeatureServices&) {}
