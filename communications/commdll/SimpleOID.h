// SimpleOID and the array forms in which SNMP requests and answers travel.
#pragma once

#include <cstdint>

#include "tlmwin/types.h"

/// One object of a request: the caller fills the OID, the SNMP stack the type and value.
struct SimpleOID {
  WCHAR szOID[512];     ///< dotted decimal without a leading dot; after GET-NEXT, the one that answered
  WCHAR szValue[256];   ///< OCTET STRING or OBJECT IDENTIFIER value; for a SET, the text sent
  std::int32_t nType;   ///< BER tag of the value (2, 4, 5, 6, 0x41-0x43); 0 before an answer
  std::int32_t nValue;  ///< value of the integer types
  std::int32_t nLength; ///< bytes of a text value; the value itself for integers; a SET's width
};

/// A caller's array of records.
struct MultiSimpleObject {
  SimpleOID* pObjects;
  std::uint32_t nCount;
};

/// One OID text and the slots its answer goes to.
struct OIDValueEntry {
  std::uint32_t nCapacity;    ///< characters of pszResult
  WCHAR const* pszOID;
  WCHAR* pszResult;           ///< the value text, or null
  std::int32_t* pnResult;     ///< the integer value, or null
};

struct OIDMultiValuePair {
  OIDValueEntry* pEntries;
  std::uint32_t nCount;
};
