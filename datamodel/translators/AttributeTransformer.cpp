// AttributeTransformer: the finish of every import.
#include "AttributeTransformer.h"

AttributeTransformer::~AttributeTransformer() = default;

void AttributeTransformer::ReportImportChanges(ImportState&) {}
