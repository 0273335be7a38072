// Opening cairo by its soname, at the first PDF handout.
#include "frontends/export/pdf_library.h"

#include <string>

#include "frontends/shared_libraries.h"

namespace textshow {

namespace cairo_lib {
#define TEXTSHOW_CAIRO_CALL_POINTER(name) decltype(&::name) name = nullptr;
TEXTSHOW_CAIRO_CALLS(TEXTSHOW_CAIRO_CALL_POINTER)
#undef TEXTSHOW_CAIRO_CALL_POINTER
}  // namespace cairo_lib

namespace {

// Opens cairo and finds every function; the reason of the first failure
// otherwise.
std::string OpenAll() {
  SharedLibraries libraries;
  std::string why;
  if (!OpenSharedLibraries(libraries, {"libcairo.so.2"}, why)) return "cairo is missing (" + why + ")";
  std::string missing;
#define TEXTSHOW_CAIRO_CALL_FIND(name) TEXTSHOW_FIND_SHARED_FUNCTION(cairo_lib, libraries, missing, name)
  TEXTSHOW_CAIRO_CALLS(TEXTSHOW_CAIRO_CALL_FIND)
#undef TEXTSHOW_CAIRO_CALL_FIND
  if (!missing.empty()) return "cairo has no " + missing;
  return "";
}

}  // namespace

bool OpenCairoLibrary(std::string& error) {
  static const std::string failure = OpenAll();
  if (!failure.empty()) error = failure;
  return failure.empty();
}

}  // namespace textshow
