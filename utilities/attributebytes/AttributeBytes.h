// AttributeBytes: one attribute-bytes record, an identifier followed by a typed value, with its
// wire form (identifier state, then value state, nothing between).
#pragma once

#include <memory>

#include "AttributeBytesId.h"
#include "AttributeBytesValue.h"
#include "ByteBuffer.h"
#include "CXString.h"
#include "SharedPtr.h"

class AttributeBytes;
/// The shared form in which lists hand out and take records.
using AttributeBytesSharedPtr = SharedPtr<AttributeBytes, SharedPtrCompare<AttributeBytes>>;

/// A record owning exactly one identifier and one value.
class AttributeBytes {
 public:
  /// Parses the record from the start of `state` (trailing bytes are ignored).
  explicit AttributeBytes(ByteBuffer const& state);
  /// Takes both parts; a null part raises ExceptionInvalidArgument.
  AttributeBytes(std::unique_ptr<AttributeBytesId> id, std::unique_ptr<AttributeBytesValue> value);
  AttributeBytes(std::unique_ptr<AttributeBytesId> id, AttributeBytesValue const& value);
  AttributeBytes(AttributeBytesId const& id, AttributeBytesValue const& value);
  AttributeBytes(AttributeBytes const& other);
  AttributeBytes& operator=(AttributeBytes const& other);
  ~AttributeBytes();

  AttributeBytesId& GetAttributeBytesId() { return *m_id; }
  AttributeBytesId const& GetAttributeBytesId() const { return *m_id; }
  AttributeBytesValue& GetAttributeBytesValue() { return *m_value; }
  AttributeBytesValue const& GetAttributeBytesValue() const { return *m_value; }

  /// Take the new part (a null pointer is ignored) and delete the old one.
  void SetAttributeBytesId(std::unique_ptr<AttributeBytesId> id);
  void SetAttributeBytesValue(std::unique_ptr<AttributeBytesValue> value);
  /// Store a clone of the new part.
  void SetAttributeBytesId(AttributeBytesId const& id);
  void SetAttributeBytesValue(AttributeBytesValue const& value);

  /// The identifier state followed by the value state.
  ByteBuffer GetAttributeBytesState() const;
  void GetAttributeBytesState(ByteBuffer& target) const;
  /// Appends the record bytes to `target`; when writing fails, `target` is left as it was.
  void AppendAttributeBytesState(ByteBuffer& target) const;
  /// Reads an identifier, then a value, from the start of `state`; the identifier is replaced
  /// before the value is read.
  void ImportAttributeBytesState(ByteBuffer const& state);
  /// Reads one record from the walk; the walk ends just after it. Nothing is created, and the
  /// walk stays where the failing read found it, when a read fails.
  static AttributeBytesSharedPtr WalkBufferToCreateAttributeBytes(unsigned char*& position, unsigned int& remaining);

  /// Equal identifiers and equal values.
  bool operator==(AttributeBytes const& other) const;
  /// By identifier only.
  bool operator<(AttributeBytes const& other) const;

  /// "ID=<identifier text> value=<value text>".
  CXString GetDumpDisplayString(bool flag = false) const;
  /// Diagnostic hook; writes nothing.
  void Dump(bool) const {}

 private:
  std::unique_ptr<AttributeBytesId> m_id;
  std::unique_ptr<AttributeBytesValue> m_value;
};
