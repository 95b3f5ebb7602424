// PrintWith: construction and the (still empty) population steps.
#include "PrintWith.h"

PrintWith::~PrintWith() = default;

void PrintWith::IntegrateSourceData(SourceDataIntegratorInterfaces&) {}

void PrintWith::UpdateCurrentSettings(FeatureServices&) {}
