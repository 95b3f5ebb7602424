// CSNMPAttributesArray and CSNMPAttributes: the bindings of an SNMP version 1 SET.
#pragma once

#include <cstdint>

/// The bindings of one SET, n of them in arrays of n + 1 entries (the last OID text stays null).
class CSNMPAttributesArray {
 public:
  explicit CSNMPAttributesArray(int count);
  ~CSNMPAttributesArray();
  CSNMPAttributesArray(CSNMPAttributesArray const&) = delete;
  CSNMPAttributesArray& operator=(CSNMPAttributesArray const&) = delete;

  int Count() const { return m_count; }
  unsigned char* m_pTypes;     ///< value tag 2, 4, 5 or 6 per binding
  void const** m_pValues;      ///< the integer itself (type 2), the bytes (4), the dotted text (6)
  std::int32_t* m_pLengths;    ///< type 4: -1 a terminated text, else the byte count
  char const** m_pOIDs;        ///< the dotted OID texts, null after the last

 private:
  int m_count;
};

/// One SET binding as an object; owns a copy of an OCTET STRING value.
class CSNMPAttributes {
 public:
  CSNMPAttributes();
  /// A null OID leaves the object unset.
  CSNMPAttributes(char const* oid, unsigned char type, void const* value, std::int32_t length);
  CSNMPAttributes(CSNMPAttributes const& other);
  CSNMPAttributes& operator=(CSNMPAttributes const& other);
  ~CSNMPAttributes();

  char const* GetOID() const { return m_oid; }
  unsigned char GetType() const { return m_type; }
  void const* GetValue() const { return m_value; }
  std::int32_t GetLength() const { return m_length; }
  bool IsSet() const { return m_set; }

 private:
  void Assign(char const* oid, unsigned char type, void const* value, std::int32_t length);
  void Release();

  char m_oid[512];
  unsigned char m_type;
  void const* m_value;
  std::int32_t m_length;
  bool m_set;
  bool m_ownsValue;
};
