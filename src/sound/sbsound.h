// Digitized sound: the Sound Blaster found at start-up and VOC files
// played on it through the sound kit.
#pragma once

#include <string>

#include "console/machine.h"

namespace textshow {

// Looks for the card and sets it up; the result goes to soundStatus and is
// never reported.
void StartDigitizedSound(Machine& m);

// Plays a VOC file to its end: the buffer sized to the file, created,
// loaded, played and destroyed, each step only when the one before
// succeeded (the destroy always). Failures are silent; a file of 1 MB or
// more, a missing file and a bad header play nothing and take no time;
// without a card the file is read and nothing plays.
void PlayVocFile(Machine& m, const std::string& fileName);

}  // namespace textshow
