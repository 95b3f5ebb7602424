// DefaultsFileExtensions: the file-name extensions of the administrator's defaults files of a print
// queue, a model and a product family.
#pragma once

#include "CXString.h"

/// The extension of a print queue's defaults file (joined to the queue's name); tried first.
extern CXString const g_strQueueDefaultsFileExtension;
/// The extension of a model's defaults file; tried when the queue has none and a model is named.
extern CXString const g_strModelDefaultsFileExtension;
/// The extension of a product family's defaults file; tried last, when a family is named.
extern CXString const g_strFamilyDefaultsFileExtension;
