// The Win32 interface of the platform layer, all areas at once.
#pragma once

#include "tlmwin/types.h"
#include "tlmwin/errors.h"
#include "tlmwin/access.h"
#include "tlmwin/handles.h"
#include "tlmwin/memory.h"
#include "tlmwin/text.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/files.h"
#include "tlmwin/registry.h"
#include "tlmwin/identity.h"
#include "tlmwin/ui.h"
#include "tlmwin/crypt.h"
