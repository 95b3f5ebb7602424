// The namespace URIs that the Print Schema documents know, in one table, and the maker's private
// keyword namespace, the one setting that this library and the print-ticket provider share.
#pragma once

#include "tlmwin/types.h"

namespace PrintSchema {

/// The three namespaces whose prefix a document hands out.
enum MsPrintTicketNamespacesEnum {
  PrintSchemaFrameworkNamespace = 0,
  PrintSchemaKeywordsNamespace = 1,
  PrintSchemaUserKeywordsNamespace = 2,
};

/// The published namespaces of the Print Schema and of XML Schema.
inline constexpr WCHAR kFrameworkNamespaceUri[] =
    u"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
inline constexpr WCHAR kKeywordsNamespaceUri[] =
    u"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";
inline constexpr WCHAR kXmlSchemaInstanceNamespaceUri[] = u"http://www.w3.org/2001/XMLSchema-instance";
inline constexpr WCHAR kXmlSchemaNamespaceUri[] = u"http://www.w3.org/2001/XMLSchema";

}  // namespace PrintSchema

/// The maker's private keyword namespace URI: the documents give it the prefix "tlmk:", the
/// print-ticket provider writes its private features in it.
const WCHAR* GetPrivateKeywordsNamespaceUri();
