// Test helpers: the attribute records of a job's settings, one per kind of value, for the
// private part the tests' job DEVMODEs carry (DevmodeWithAttributes.h).
#pragma once

#include <vector>

#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "CXString.h"
#include "Dimension.h"
#include "Number.h"

namespace tlm::testing::job_attributes {

inline AttributeBytes Option(LONG feature, LONG value) {
  return AttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesOptionValue(AttributeBytesValueId(value)));
}
/// An option made at run time, named by its keyword.
inline AttributeBytes NewValue(LONG feature, char16_t const* keyword) {
  return AttributeBytes(AttributeBytesFeatureId(feature),
                        AttributeBytesOptionValue(AttributeBytesNewValueId(CXString(keyword))));
}
inline AttributeBytes Boolean(LONG feature, bool value) {
  return AttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesBooleanValue(value));
}
inline AttributeBytes Text(LONG feature, char16_t const* value) {
  return AttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesStringValue(CXString(value)));
}
inline AttributeBytes Integer(LONG feature, LONG value) {
  return AttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesIntegerValue(value));
}
inline AttributeBytes Size(LONG feature, double millimetres) {
  return AttributeBytes(AttributeBytesFeatureId(feature),
                        AttributeBytesDimensionValue(Dimension(Number(millimetres), Dimension::MMs)));
}
/// A collection feature holding `members`.
inline AttributeBytes Collection(LONG feature, std::vector<AttributeBytes> const& members) {
  AttributeBytesRawList nested;
  for (AttributeBytes const& member : members) nested.AddAttributeBytes(member);
  return AttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesListValue(0, nested));
}

}  // namespace tlm::testing::job_attributes
