// Carriers: a minimal DOS MZ image of our own followed by a script, and
// the script read back out of one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace textshow {

// The MZ image textshow puts in front of a script: a DOS program that says
// it holds a show and exits.
std::vector<uint8_t> MinimalMzImage();

// The image followed by the script bytes, unchanged.
std::vector<uint8_t> PackCarrier(const std::vector<uint8_t>& script);

// Whether a script has line feeds that no carriage return precedes (the
// player ends lines at CR LF only).
bool HasBareLineFeeds(const std::vector<uint8_t>& script);

// LF to CR LF where no CR precedes it.
std::vector<uint8_t> WithCrLf(const std::vector<uint8_t>& script);

}  // namespace textshow
