// PostScriptPageStream: the parts of a PostScript printer's job stream: the prolog, the job's
// settings as one page-device request, each page's matrix and its content.
#pragma once

#include <string>

#include "JobSettings.h"
#include "JobTicket.h"
#include "tlmwin/types.h"

namespace PostScriptPageStream {

/// The job's opening: the prolog the watermark procedures rely on, with `ticket` (the job
/// ticket's comment lines, may be empty) after its first line, in the job's header.
std::string Prolog(std::string const& ticket = {});
/// The setup's page-device request: the media of `width` x `height` points (as it lies in its
/// tray, not turned for landscape), copies, collation, sides, media type, tray and output bin.
std::string Setup(JobSettings const& settings, long width, long height);
/// The page-device request of special pages: their sides and media type, the job's others kept.
std::string SpecialPagesRequest(JobTicket::SpecialPages const& pages);
/// The page's matrix: device units at `dpiX` x `dpiY`, y downwards from the top left of a media
/// `height` points high; a landscape page turned a quarter counter-clockwise onto the media.
std::string PageMatrix(JobSettings const& settings, int dpiX, int dpiY, long height);
/// The page's own content: its number at (`x`, `y`) device units, `size` units high.
std::string PageContent(DWORD page, int x, int y, long size);

}  // namespace PostScriptPageStream
