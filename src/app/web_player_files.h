// The web player inside the program: the emscripten build's script and
// WebAssembly, and the page's template and script, embedded at build time
// (cmake/embed_web_player.cmake). All empty when textshow was built
// without emscripten.
#pragma once

#include "frontends/export/html_page.h"

namespace textshow {

WebPlayerFiles EmbeddedWebPlayer();

}  // namespace textshow
