// The C++ source that compiles a set of files into the program.
#pragma once

#include <string>
#include <vector>

#include "authoring/demo_sources.h"

namespace textshow {

// A source file that defines DemoFiles() (app/demo.h) over the files, in
// the order given, each as a byte array.
std::string EmbeddedFilesSource(const std::vector<NamedFile>& files);

}  // namespace textshow
