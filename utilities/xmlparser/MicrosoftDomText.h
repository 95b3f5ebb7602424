// MicrosoftDomText: the text handle over the system DOM's IXMLDOMText.
#pragma once

#include "ComInterfacePtr.h"
#include "XmlDomText.h"
#include "tlmwin/msxml.h"

/// A text-node handle over IXMLDOMText.
class MicrosoftDomText : public XmlDomText {
 public:
  MicrosoftDomText() = default;
  /// Takes its own reference to `text`.
  explicit MicrosoftDomText(IXMLDOMText* text) : m_text(text) {}
  ~MicrosoftDomText() override = default;

  /// Reference to the held interface pointer.
  IXMLDOMText*& getNativeObject() { return m_text.Ref(); }

 private:
  ComInterfacePtr<IXMLDOMText> m_text;
};
