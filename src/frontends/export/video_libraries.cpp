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
TEXTSHOW_VPX_CALLS(TEXTSHOW_VIDEO_CALL_POINTER)
#undef TEXTSHOW_VIDEO_CALL_POINTER
}  // namespace video_lib

namespace {

// A macro's value as text (x264's function names carry its build number).
#define TEXTSHOW_TEXT_OF(x) TEXTSHOW_TEXT_OF_ARGUMENT(x)
#define TEXTSHOW_TEXT_OF_ARGUMENT(x) #x

// The sonames of the versions the program was built with, util first: the
// others need it.
const std::array<std::string, 5>& LibraryNames() {
  static const std::array<std::string, 5> names = {
      "libavutil.so." TEXTSHOW_TEXT_OF(LIBAVUTIL_VERSION_MAJOR),
      "libswresample.so." TEXTSHOW_TEXT_OF(LIBSWRESAMPLE_VERSION_MAJOR),
      "libavcodec.so." TEXTSHOW_TEXT_OF(LIBAVCODEC_VERSION_MAJOR),
      "libavformat.so." TEXTSHOW_TEXT_OF(LIBAVFORMAT_VERSION_MAJOR),
      "libx264.so." TEXTSHOW_TEXT_OF(X264_BUILD),
  };
  return names;
}

// libvpx's soname comes from the build (its headers do not give it).
constexpr const char* kVpxName = TEXTSHOW_VPX_SONAME;

// Opens each library by name into handles; the reason of the first
// failure otherwise.
template <size_t N>
std::string OpenEach(const std::array<std::string, N>& names, std::array<void*, N>& handles) {
  for (size_t i = 0; i < N; ++i) {
    handles[i] = dlopen(names[i].c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handles[i]) {
      const char* why = dlerror();
      return "the video libraries are missing (" + std::string(why ? why : names[i]) + ")";
    }
  }
  return "";
}

// A function of one of the libraries, or nullptr.
template <size_t N>
void* Find(const std::array<void*, N>& handles, const char* name) {
  for (void* h : handles)
    if (void* f = dlsym(h, name)) return f;
  return nullptr;
}

#define TEXTSHOW_VIDEO_CALL_FIND(name)                                                                  \
  video_lib::name = reinterpret_cast<decltype(video_lib::name)>(Find(handles, TEXTSHOW_TEXT_OF(name))); \
  if (!video_lib::name && missing.empty()) missing = TEXTSHOW_TEXT_OF(name);

// Opens libvpx and finds its functions; the reason of the failure otherwise.
std::string OpenVpx() {
  std::array<void*, 1> handles{};
  std::string failure = OpenEach(std::array<std::string, 1>{kVpxName}, handles);
  if (!failure.empty()) return failure;
  std::string missing;
  TEXTSHOW_VPX_CALLS(TEXTSHOW_VIDEO_CALL_FIND)
  if (!missing.empty()) return "the video libraries have no " + missing;
  return "";
}

// Opens libvpx, then every other library, and finds every function.
std::string OpenAll() {
  std::string failure;
  if (!OpenVpxLibrary(failure)) return failure;
  std::array<void*, 5> handles{};
  failure = OpenEach(LibraryNames(), handles);
  if (!failure.empty()) return failure;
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
