// NamedPaperServices: construction.
#include "NamedPaperServices.h"

NamedPaperServices::NamedPaperServices(FeatureRefComponents const& components,
                                       std::unique_ptr<VcdlTranslator> printerStocks,
                                       std::unique_ptr<VcdlTranslator> userStocks)
    : m_components(components), m_printerStocks(std::move(printerStocks)), m_userStocks(std::move(userStocks)) {}

NamedPaperServices::~NamedPaperServices() = default;
