// Fills a device path into 32-bit DIB bits with cairo: winding fill of every figure, the clip
// rectangle applied, R2_COPYPEN painting the colour and R2_MASKPEN keeping only the bits that
// both the colour and the picture have.
#include <cairo.h>

#include <algorithm>

#include "tlmwin/gdi.h"
#include "ui/GdiEntries.h"

namespace tlm::platform::ui {

bool FillPathWithCairo(FillRequest const& request) {
  if (!request.bits || request.width <= 0 || request.height <= 0 || request.points.size() != request.types.size())
    return false;
  // cairo's ARGB32 rows run top-down; a bottom-up DIB is drawn mirrored so its rows land right.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(request.bits, CAIRO_FORMAT_RGB24, request.width,
                                                                 request.height, request.stride);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  if (request.bottomUp) {
    cairo_translate(cr, 0, request.height);
    cairo_scale(cr, 1, -1);
  }
  if (request.clipped) {
    cairo_rectangle(cr, request.clip.left, request.clip.top, request.clip.right - request.clip.left,
                    request.clip.bottom - request.clip.top);
    cairo_clip(cr);
  }
  for (std::size_t i = 0; i < request.points.size(); ++i) {
    BYTE const type = request.types[i] & ~PT_CLOSEFIGURE;
    POINT const p = request.points[i];
    if (type == PT_MOVETO) cairo_move_to(cr, p.x, p.y);
    else if (type == PT_LINETO) cairo_line_to(cr, p.x, p.y);
    else if (type == PT_BEZIERTO && i + 2 < request.points.size()) {
      POINT const b = request.points[i + 1], c = request.points[i + 2];
      cairo_curve_to(cr, p.x, p.y, b.x, b.y, c.x, c.y);
      i += 2;
    }
    if (request.types[i] & PT_CLOSEFIGURE) cairo_close_path(cr);
  }
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  double const red = (request.colour & 0xFF) / 255.0, green = ((request.colour >> 8) & 0xFF) / 255.0,
               blue = ((request.colour >> 16) & 0xFF) / 255.0;
  cairo_set_source_rgb(cr, red, green, blue);
  // Masking with a colour keeps each channel's minimum, which a multiply gives for 0 and 255;
  // cairo's darken operator is exactly the per-channel minimum.
  cairo_set_operator(cr, request.rop2 == R2_MASKPEN ? CAIRO_OPERATOR_DARKEN : CAIRO_OPERATOR_SOURCE);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return true;
}

}  // namespace tlm::platform::ui
