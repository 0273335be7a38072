// Digitized sound: the Sound Blaster found at start-up and VOC files
// played on it.
#pragma once

#include <string>

#include "console/machine.h"

namespace textshow {

// Looks for the card and sets it up (the result is kept, never reported).
void StartDigitizedSound(Machine& m);

// Plays a VOC file to its end; failures are silent.
void PlayVocFile(Machine& m, const std::string& fileName);

}  // namespace textshow
