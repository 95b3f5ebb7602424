// SourceDataIntegratorInterfaces: the interface's only bodies, its destructor and the empty dump.
#include "SourceDataIntegratorInterfaces.h"

SourceDataIntegratorInterfaces::~SourceDataIntegratorInterfaces() = default;

void SourceDataIntegratorInterfaces::Dump() const {}
