// SpecialPagesDataSource: construction and the (still empty) population steps.
#include "SpecialPagesDataSource.h"

SpecialPagesDataSource::~SpecialPagesDataSource() = default;

void SpecialPagesDataSource::IntegrateSourceData(SourceDataIntegratorInterfaces&) {}

void SpecialPagesDataSource::UpdateCurrentSettings(FeatureServices&) {}
