// VcdlTranslator: the translator between a data model's settings trees and the maker's
// capabilities XML document ("vcdl"). So far only the choices a translator is made with.
#pragma once

#include "tlmwin/types.h"

class VcdlTranslator {
 public:
  /// What a document is for, and so which settings trees it carries.
  enum VcdlContentsOfInterestEnum : LONG {
    EVCDL_DRIVER = 1,          // the driver's capabilities, default and supplemental default settings
    EVCDL_PRINTER = 2,         // a printer's capabilities and its defaults
    EVCDL_PRINTER_STOCKS = 3,  // the printer's stock library
    EVCDL_USER_STOCKS = 4,     // the user's stock library
    EVCDL_QNMF = 5,            // the answer to a job or printer query
  };
  /// Whether an import completes the capabilities afterwards.
  enum VcdlFullyPopulateOnImportEnum : LONG {
    EVCDL_FULLY_POPULATE_ON_IMPORT = 20,
    EVCDL_DO_NOT_FULLY_POPULATE_ON_IMPORT = 21,
  };

  virtual ~VcdlTranslator() = default;
};
