// The texts by id that user messages and the failure display show (the default title, the
// failure headings and explanations, the job-ticket texts). They stand in for the language
// library's string table until its loader is part of the library.
#pragma once

#include "CXString.h"

/// The text of a message id in English; the empty text for an id without a text.
CXString LoadUserMessageText(unsigned int id);
