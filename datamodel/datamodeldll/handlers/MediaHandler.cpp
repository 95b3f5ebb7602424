// MediaHandler: the page-size lookup answers the empty handle until the page-size dictionary comes.
#include "MediaHandler.h"

MediaHandler::MediaHandler(ProductStringLoader& strings, DataModelFeatureServices& services,
                           ApplicationFeatureServicesBase* application)
    : m_pStrings(&strings), m_pServices(&services), m_pApplication(application) {}

MediaHandler::~MediaHandler() = default;

PageSize MediaHandler::GetPageSize(ValueId const&) const { return PageSize(); }

void MediaHandler::IntegrateSourceData(SourceDataIntegratorInterfaces&) {}

void MediaHandler::UpdateCurrentSettings(FeatureServices&) {}
