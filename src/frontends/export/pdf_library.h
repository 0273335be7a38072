// cairo, opened when the first PDF handout is written instead of when
// textshow starts (shared_libraries.h). Each function the handout calls is
// a pointer here, of cairo's own type, called as cairo_lib::NAME.
#pragma once

#include <string>

#include <cairo-pdf.h>
#include <cairo.h>

// Every function of cairo that the handout calls.
#define TEXTSHOW_CAIRO_CALLS(X) \
  X(cairo_create) \
  X(cairo_destroy) \
  X(cairo_fill) \
  X(cairo_get_source) \
  X(cairo_image_surface_create) \
  X(cairo_image_surface_get_data) \
  X(cairo_image_surface_get_stride) \
  X(cairo_pattern_set_filter) \
  X(cairo_pdf_surface_create_for_stream) \
  X(cairo_pdf_surface_set_metadata) \
  X(cairo_rectangle) \
  X(cairo_scale) \
  X(cairo_set_source_surface) \
  X(cairo_show_page) \
  X(cairo_status) \
  X(cairo_status_to_string) \
  X(cairo_surface_destroy) \
  X(cairo_surface_finish) \
  X(cairo_surface_flush) \
  X(cairo_surface_mark_dirty) \
  X(cairo_surface_status) \
  X(cairo_translate)

namespace textshow {

namespace cairo_lib {
#define TEXTSHOW_CAIRO_CALL_POINTER(name) extern decltype(&::name) name;
TEXTSHOW_CAIRO_CALLS(TEXTSHOW_CAIRO_CALL_POINTER)
#undef TEXTSHOW_CAIRO_CALL_POINTER
}  // namespace cairo_lib

// Opens cairo (once; later calls only say how the first went) and sets
// every pointer of cairo_lib. False with the reason when cairo or one of
// its functions is missing: then no handout can be written.
bool OpenCairoLibrary(std::string& error);

}  // namespace textshow
