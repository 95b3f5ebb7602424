// The DriverVersion of this build: the project's version as the build passes it.
#include "CurrentBuildDriverVersion.h"

DriverVersion const gkoCurrentBuildDriverVersion(TLM_VERSION_MAJOR, TLM_VERSION_MINOR, TLM_VERSION_PATCH,
                                                 TLM_VERSION_TWEAK);
