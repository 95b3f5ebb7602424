// DefaultsFileExtensions: the three extension constants, made when the library loads.
#include "DefaultsFileExtensions.h"

// Plain ASCII texts, written as UTF-16 literals so that making them at load time needs no code-page
// conversion (which would read the host profile before any caller has chosen the system root).
CXString const g_strQueueDefaultsFileExtension(u".que");
CXString const g_strModelDefaultsFileExtension(u".mdl");
CXString const g_strFamilyDefaultsFileExtension(u".fam");
