// The maker's private keyword namespace URI, kept in one place for the documents and the provider.
#include "PrintSchemaNamespaces.h"

namespace {
constexpr WCHAR kPrivateKeywordsNamespaceUri[] =
    u"http://www.talmo.com/enterprise/print/driver/native/printSchemaPrivateKeywords/2006/11";
}

const WCHAR* GetPrivateKeywordsNamespaceUri() { return kPrivateKeywordsNamespaceUri; }
