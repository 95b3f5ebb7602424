// MediaWeightHandler: construction and the (still empty) population steps.
#include "MediaWeightHandler.h"

MediaWeightHandler::MediaWeightHandler(ProductStringLoader& strings) : m_pStrings(&strings) {}

MediaWeightHandler::~MediaWeightHandler() = default;

void MediaWeightHandler::IntegrateSourceData(SourceDataIntegratorInterfaces&) {}

void MediaWeightHandler::UpdateCurrentSettings(FeatureServices&) {}
