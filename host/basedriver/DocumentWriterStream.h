// DocumentWriterStream: the stream of a job printed through the XPS print path, as the document
// writer's rendering side makes it for the printer's language: the same job as a device
// context's (settings, pages and their content), without the device context's macros.
#pragma once

#include <string>
#include <vector>

#include "JobSettings.h"
#include "PclXlPageStream.h"
#include "tlmwin/types.h"

/// The languages the writer renders into.
enum class DocumentLanguage { kPostScript, kPclXl };

/// The job's stream in pieces, as it is spooled: the opening (with `ticket`, the job ticket's
/// comment lines in the language's form, may be empty), each of `pages` pages at `dpi`, the end.
/// The media is the settings' paper (Letter when they give none).
std::vector<std::string> DocumentWriterStream(DocumentLanguage language, JobSettings const& settings, int dpi,
                                              DWORD pages, PclXlClass protocol, std::string const& ticket = {});
