// The starter show that `textshow new` writes: a commented script that uses
// the main commands, two screens and a library entry in the text form, and
// a tune, laid out as a show's source folder (demo_sources.h).
#pragma once

#include <vector>

#include "authoring/demo_sources.h"

namespace textshow {

// The source files, with their paths inside the folder: SHOW.TXT,
// screens/title.txt, screens/page.txt, show.lbr/logo.txt, TUNE.MUS and
// README. Text files end their lines with CR LF, so that the script packs
// as it is.
std::vector<NamedFile> StarterShowSources();

}  // namespace textshow
