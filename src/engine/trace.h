// The trace of a run: one JSON line per script line the line loop fetches.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace textshow {

// {"t": <ms>, "line": <n>, "text": "<line>"}
std::string TraceJsonLine(int64_t atNs, int line, std::string_view text);

// A JSON string literal of a script line: bytes 80h-FFh as their code
// page 437 characters, control bytes as \u escapes.
std::string JsonString(std::string_view bytes);

}  // namespace textshow
