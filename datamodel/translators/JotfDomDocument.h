// JotfDomDocument: the layout of the job ticket and the restrictions document, indented by tabs.
#pragma once

#include "TalmoDomDocument.h"

class JotfDomDocument : public TalmoDomDocument {
 public:
  JotfDomDocument(std::unique_ptr<XmlDomDocument> document, int prettyPrint)
      : TalmoDomDocument(std::move(document), CXString(u"\t"), prettyPrint) {}
  /// With the elements the translator prepared before the export.
  JotfDomDocument(std::unique_ptr<XmlDomDocument> document, int prettyPrint, PreparedElements prepared)
      : JotfDomDocument(std::move(document), prettyPrint) {
    TakePreparedElements(std::move(prepared));
  }
};
