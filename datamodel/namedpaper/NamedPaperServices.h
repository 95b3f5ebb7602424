// NamedPaperServices: the named papers (stocks) of the printer and of the user, read from and
// written to the capabilities XML document through two translators. Only its construction is
// here yet.
#pragma once

#include <memory>

#include "FeatureRefComponents.h"
#include "VcdlTranslator.h"

class NamedPaperServices {
 public:
  NamedPaperServices(FeatureRefComponents const& components, std::unique_ptr<VcdlTranslator> printerStocks,
                     std::unique_ptr<VcdlTranslator> userStocks);
  NamedPaperServices(NamedPaperServices const&) = delete;
  NamedPaperServices& operator=(NamedPaperServices const&) = delete;
  virtual ~NamedPaperServices();

 private:
  FeatureRefComponents m_components;
  std::unique_ptr<VcdlTranslator> m_printerStocks;
  std::unique_ptr<VcdlTranslator> m_userStocks;
};
