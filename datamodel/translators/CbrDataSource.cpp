// CbrDataSource: construction and the (still empty) population steps.
#include "CbrDataSource.h"

CbrDataSource::~CbrDataSource() = default;

void CbrDataSource::IntegrateSourceData(SourceDataIntegratorInterfaces&) {}

void CbrDataSource::UpdateCurrentSettings(FeatureServices&) {}
