// PrintTicketXmlDocument: a print ticket as a Print Schema document: selected options and scored
// properties read, Feature/Option and parameter elements built, and the driver's DEVMODE snapshot
// and JOTF job ticket carried as private parameter initialisers.
#pragma once

#include "ByteBuffer.h"
#include "CXString.h"
#include "PrintSchemaXmlDocument.h"
#include "tlmwin/spooler.h"

/// Members raise a TalmoComException (empty message) for a failure, except where they say they
/// return one; "not found" is 0x80070490 for the option and scored-property reads.
class PrintTicketXmlDocument : public PrintSchemaXmlDocument {
 public:
  /// The most bytes a DEVMODE snapshot may decode to: a public part and a 16-bit driver-extra area.
  static constexpr DWORD kMaxDevmodeBytes = sizeof(DEVMODEW) + 0xFFFF;

  explicit PrintTicketXmlDocument(IXMLDOMDocument2* document);
  PrintTicketXmlDocument(PrintTicketXmlDocument const&) = default;
  PrintTicketXmlDocument& operator=(PrintTicketXmlDocument const&) = default;
  ~PrintTicketXmlDocument() override;

  // Reading.
  /// The local name of the option selected for the keywords feature, and its prefix when asked.
  HRESULT GetFeatureOption(BSTR feature, BSTR* option, BSTR* prefix);
  HRESULT GetSubFeatureOption(BSTR feature, BSTR subFeature, BSTR* option);
  HRESULT QueryNodeOption(BSTR xpath, BSTR* option);
  HRESULT FeaturePresent(BSTR feature, IXMLDOMNode** node);
  HRESULT GetScoredPropertyValue(BSTR feature, BSTR property, BSTR* value);
  HRESULT GetScoredPropertyValue(BSTR feature, BSTR property, int* value);
  HRESULT GetScoredPropertyValue(BSTR feature, BSTR property, float* value);
  HRESULT GetParameterInitNodeIfExists(BSTR prefix, BSTR name, IXMLDOMNode** node);
  HRESULT GetParameterInitValueNodeIfExists(BSTR prefix, BSTR name, IXMLDOMNode** node);
  /// The decoded snapshot, empty when the ticket has none; a text that would decode to more than
  /// kMaxDevmodeBytes raises E_FAIL undecoded.
  void GetPageDevmodeSnapshotFromPrintTicket(ByteBuffer& devmode);
  /// The ticket's DEVMODE when it passes every check: S_OK; S_FALSE without a snapshot; E_FAIL
  /// (or the raised result) with an empty buffer otherwise. Never raises.
  HRESULT GetDevmodeFromPrintTicket(ByteBuffer& devmode);

  // Building (elements are handed out unattached unless a member says otherwise).
  HRESULT CreateFeatureOptionPair(bool featureInKeywords, BSTR feature, IXMLDOMElement** featureElement,
                                  IXMLDOMElement** optionElement);
  HRESULT CreateFeatureOptionPair(bool featureInKeywords, BSTR feature, bool optionInKeywords, BSTR option,
                                  IXMLDOMElement** featureElement, IXMLDOMElement** optionElement);
  HRESULT CreateParamRefInitPair(BSTR name, BSTR type, BSTR value, IXMLDOMElement** reference,
                                 IXMLDOMElement** initialiser);
  HRESULT CreateParamRefInitPair(BSTR name, int value, IXMLDOMElement** reference, IXMLDOMElement** initialiser);
  HRESULT CreateStringParameterInit(BSTR prefix, BSTR name, BSTR value, IXMLDOMElement** initialiser);
  /// The value is written as the unsigned pattern of its 32 bits ("%u").
  HRESULT CreateIntegerParameterInit(BSTR prefix, BSTR name, int value, IXMLDOMElement** initialiser);
  HRESULT CreateUntypedParameterInitFromString(BSTR prefix, BSTR name, BSTR value, IXMLDOMElement** initialiser);
  HRESULT AppendStringParameterInit(BSTR prefix, BSTR name, BSTR value);
  HRESULT AppendIntegerParameterInit(BSTR prefix, BSTR name, int value);
  /// S_FALSE, appending nothing, when no element of that local name exists.
  HRESULT AppendToElement(BSTR localName, IXMLDOMNode* node);
  /// Inserts the JOTF initialiser as the root's first child; the bytes are ANSI text.
  void CreateTalmoJotfParameterInit(ByteBuffer const& jotf);
  /// Replaces the DEVMODE snapshot (dmSize + dmDriverExtra bytes of `devmode`). Never raises.
  HRESULT AddOrReplacePageDevmodeSnapshotInPrintTicket(DEVMODEW* devmode);

  // Deleting.
  HRESULT DeleteParameterInitNodeIfExists(BSTR prefix, BSTR name);
  HRESULT DeleteProperty(BSTR name);

  void DebugDumpXmlToFileInTempDirectory(CXString const& name);

 protected:
  /// Deletes every initialiser that no reference names (all of them when there is no reference).
  HRESULT DeleteParamInitOrphans(IXMLDOMNodeList* references, IXMLDOMNodeList* initialisers);
  HRESULT DeleteNodeList(IXMLDOMNodeList* nodes);

 private:
  HRESULT StripKeywordNamespace(BSTR* text);
  /// A ParameterInit named prefix + name with a Value of `type` (none when null) holding `value`.
  void CreateParameterInit(BSTR prefix, BSTR name, const WCHAR* type, BSTR value, IXMLDOMElement** initialiser,
                           const WCHAR* function);
  /// The name attribute of the node `xpath` selects, keywords prefix removed; 0x80070490 without one.
  HRESULT NamedOption(BSTR xpath, BSTR* option);
};
