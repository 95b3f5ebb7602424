// The DriverVersion of this build, written into every name-spaces and persistent state.
#pragma once

#include "DriverVersion.h"

/// The version of the package this library was built for (the project's version, 4 words).
extern DriverVersion const gkoCurrentBuildDriverVersion;
