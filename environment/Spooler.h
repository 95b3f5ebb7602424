// Spooler: questions about the spooler's handling of a document that no single printer object
// answers: whether its output goes to a file, and the (unsupported) capability query.
#pragma once

#include "CXString.h"
#include "tlmwin/types.h"

/// Stateless; every operation works on the handle and path it is given.
class Spooler {
 public:
  Spooler();
  virtual ~Spooler();

  /// Not supported: always raises ExceptionSpoolerFailure.
  void GetCapabilities();
  /// True when `outputPath` names a file that can be opened for writing and is not one of the
  /// printer's ports. The test creates the file (empty) when it does not exist.
  bool IsPrintToFile(HANDLE printer, CXString const& outputPath);
};
