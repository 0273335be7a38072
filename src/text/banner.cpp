// Banner letters.
#include "text/banner.h"

namespace textshow {

void PrintBanner(Machine& m, const std::string& text, BannerSettings settings) {
  // Banner letters are not built yet.
}

}  // namespace textshow
