// VcdlDomDocument: the layout of the capabilities document, indented by two blanks; it also
// keeps the number of the document section being written.
#pragma once

#include "TalmoDomDocument.h"

class VcdlDomDocument : public TalmoDomDocument {
 public:
  VcdlDomDocument(std::unique_ptr<XmlDomDocument> document, int prettyPrint)
      : TalmoDomDocument(std::move(document), CXString(u"  "), prettyPrint) {}

  int GetCurrentSection() const { return m_iCurrentSection; }
  void SetCurrentSection(int section) { m_iCurrentSection = section; }

 private:
  int m_iCurrentSection = 2;
};
