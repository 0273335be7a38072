// dlopen and dlsym for the libraries opened at run time.
#include "frontends/shared_libraries.h"

#include <dlfcn.h>

namespace textshow {

bool OpenSharedLibraries(SharedLibraries& l, std::initializer_list<const char*> sonames, std::string& error) {
  for (const char* name : sonames) {
    // RTLD_NOW makes an unresolved symbol fail here, not in the middle of a later call.
    void* h = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      // dlerror forgets its message once read, so one call's result is kept.
      const char* why = dlerror();
      error = why ? why : std::string(name) + " cannot be opened";
      return false;
    }
    l.handles.push_back(h);
  }
  return true;
}

void* FindSharedFunction(const SharedLibraries& l, const char* name) {
  // dlsym also searches the dependencies of each handle, so an earlier library's dependency wins
  // over a later library.
  for (void* h : l.handles)
    if (void* f = dlsym(h, name)) return f;
  return nullptr;
}

}  // namespace textshow
