// The texts by id that user messages and the failure display show (the default title, the
// failure headings and explanations, the job-ticket texts), loaded from the thread's language
// library, with built-in English texts for a process that cannot bind one.
#pragma once

#include "CXString.h"

/// The text of a message id; the empty text for an id without a text.
CXString LoadUserMessageText(unsigned int id);
