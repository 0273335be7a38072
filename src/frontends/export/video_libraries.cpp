// Opening the video encoder's libraries by their sonames, at the first
// video export.
#include "frontends/export/video_libraries.h"

#include <dlfcn.h>

#include <array>
#include <string>

namespace textshow {

namespace video_lib {
#define TEXTSHOW_VIDEO_CALL_POINTER(name) decltype(&::name) name = nullptr;
TEXTSHOW_VIDEO_CALLS(TEXTSHOW_VIDEO_CALL_POINTER)
#undef TEXTSHOW_VIDEO_CALL_POINTER
}  // namespace video_lib

namespace {

// A macro's value as text (x264's function names carry its build number).
#define TEXTSHOW_TEXT_OF(x) TEXTSHOW_TEXT_OF_ARGUMENT(x)
#define TEXTSHOW_TEXT_OF_ARGUMENT(x) #x

// The sonames of the versions the program was built with, util first: the
// others need it.
const std::array<std::string, 6>& LibraryNames() {
  static const std::array<std::string, 6> names = {
      "libavutil.so." TEXTSHOW_TEXT_OF(LIBAVUTIL_VERSION_MAJOR),
      "libswresample.so." TEXTSHOW_TEXT_OF(LIBSWRESAMPLE_VERSION_MAJOR),
      "libavcodec.so." TEXTSHOW_TEXT_OF(LIBAVCODEC_VERSION_MAJOR),
      "libavformat.so." TEXTSHOW_TEXT_OF(LIBAVFORMAT_VERSION_MAJOR),
      "libx264.so." TEXTSHOW_TEXT_OF(X264_BUILD),
      TEXTSHOW_VPX_SONAME,  // from the build (libvpx's headers do not give it)
  };
  return names;
}

// Opens every library and finds every function; the reason of the first
// failure otherwise.
std::string OpenAll() {
  std::array<void*, 6> handles{};
  for (size_t i = 0; i < handles.size(); ++i) {
    handles[i] = dlopen(LibraryNames()[i].c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handles[i]) {
      const char* why = dlerror();
      return "the video libraries are missing (" + std::string(why ? why : LibraryNames()[i]) + ")";
    }
  }
  auto find = [&](const char* name) -> void* {
    for (void* h : handles)
      if (void* f = dlsym(h, name)) return f;
    return nullptr;
  };
  std::string missing;
#define TEXTSHOW_VIDEO_CALL_FIND(name)                                                  \
  video_lib::name = reinterpret_cast<decltype(video_lib::name)>(find(TEXTSHOW_TEXT_OF(name))); \
  if (!video_lib::name && missing.empty()) missing = TEXTSHOW_TEXT_OF(name);
  TEXTSHOW_VIDEO_CALLS(TEXTSHOW_VIDEO_CALL_FIND)
#undef TEXTSHOW_VIDEO_CALL_FIND
  if (!missing.empty()) return "the video libraries have no " + missing;
  return "";
}

}  // namespace

bool OpenVideoLibraries(std::string& error) {
  static const std::string failure = OpenAll();
  if (!failure.empty()) error = failure;
  return failure.empty();
}

}  // namespace textshow
