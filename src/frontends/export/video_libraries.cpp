// Opening the video encoder's libraries by their sonames, at the first
// video export.
#include "frontends/export/video_libraries.h"

#include <string>

#include "frontends/shared_libraries.h"

namespace textshow {

namespace video_lib {
#define TEXTSHOW_VIDEO_CALL_POINTER(name) decltype(&::name) name = nullptr;
TEXTSHOW_VIDEO_CALLS(TEXTSHOW_VIDEO_CALL_POINTER)
TEXTSHOW_VPX_CALLS(TEXTSHOW_VIDEO_CALL_POINTER)
#undef TEXTSHOW_VIDEO_CALL_POINTER
}  // namespace video_lib

namespace {

#define TEXTSHOW_VIDEO_CALL_FIND(name) TEXTSHOW_FIND_SHARED_FUNCTION(video_lib, libraries, missing, name)

// Opens libvpx and finds its functions; the reason of the failure
// otherwise. Its soname comes from the build (its headers do not give it).
std::string OpenVpx() {
  SharedLibraries libraries;
  std::string why;
  if (!OpenSharedLibraries(libraries, {TEXTSHOW_VPX_SONAME}, why)) return "the video libraries are missing (" + why + ")";
  std::string missing;
  TEXTSHOW_VPX_CALLS(TEXTSHOW_VIDEO_CALL_FIND)
  if (!missing.empty()) return "the video libraries have no " + missing;
  return "";
}

// Opens libvpx, then the other libraries of the versions the program was
// built with (util first: the others need it), and finds every function;
// the reason of the first failure otherwise.
std::string OpenAll() {
  std::string failure;
  if (!OpenVpxLibrary(failure)) return failure;
  SharedLibraries libraries;
  std::string why;
  if (!OpenSharedLibraries(libraries,
                           {"libavutil.so." TEXTSHOW_TEXT_OF(LIBAVUTIL_VERSION_MAJOR),
                            "libswresample.so." TEXTSHOW_TEXT_OF(LIBSWRESAMPLE_VERSION_MAJOR),
                            "libavcodec.so." TEXTSHOW_TEXT_OF(LIBAVCODEC_VERSION_MAJOR),
                            "libavformat.so." TEXTSHOW_TEXT_OF(LIBAVFORMAT_VERSION_MAJOR),
                            "libx264.so." TEXTSHOW_TEXT_OF(X264_BUILD)},
                           why))
    return "the video libraries are missing (" + why + ")";
  std::string missing;
  TEXTSHOW_VIDEO_CALLS(TEXTSHOW_VIDEO_CALL_FIND)
  if (!missing.empty()) return "the video libraries have no " + missing;
  return "";
}

#undef TEXTSHOW_VIDEO_CALL_FIND

}  // namespace

bool OpenVpxLibrary(std::string& error) {
  static const std::string failure = OpenVpx();
  if (!failure.empty()) error = failure;
  return failure.empty();
}

bool OpenVideoLibraries(std::string& error) {
  static const std::string failure = OpenAll();
  if (!failure.empty()) error = failure;
  return failure.empty();
}

}  // namespace textshow
