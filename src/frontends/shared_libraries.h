// Shared libraries opened at run time by their sonames, for the parts of
// the program that only some runs use (the window and the sound device,
// video export): linked in, every run would load them and all the
// libraries they bring at its start, which costs more than a headless
// show of minutes takes to play.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace textshow {

struct SharedLibraries {
  std::vector<void*> handles;  // dlopen's, in the order named
};

// Opens each library (RTLD_NOW, local). False with the loader's reason
// when one cannot be opened; the ones opened before stay open.
bool OpenSharedLibraries(SharedLibraries& l, std::initializer_list<const char*> sonames, std::string& error);

// The address of a function in the first library that has it, or null.
void* FindSharedFunction(const SharedLibraries& l, const char* name);

// A macro's value as text (a function name that a header renames).
#define TEXTSHOW_TEXT_OF(x) TEXTSHOW_TEXT_OF_ARGUMENT(x)
#define TEXTSHOW_TEXT_OF_ARGUMENT(x) #x

// For each function of an X-macro list: the pointer in namespace space is
// set from the libraries, and the first missing one is named in missing.
#define TEXTSHOW_FIND_SHARED_FUNCTION(space, libraries, missing, name)                                     \
  space::name = reinterpret_cast<decltype(space::name)>(FindSharedFunction(libraries, TEXTSHOW_TEXT_OF(name))); \
  if (!space::name && missing.empty()) missing = TEXTSHOW_TEXT_OF(name);

}  // namespace textshow
