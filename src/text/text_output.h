// Text with timing: typed with key clicks, typed silently, and crawled
// through a one-row window.
#pragma once

#include <string>

#include "console/machine.h"

namespace textshow {

void TypeText(Machine& m, const std::string& text, int row, int column);
void SilentTypeText(Machine& m, const std::string& text, int row, int column);

// Crawls the text; when a key ends the crawl the key string replaces the
// text.
void CrawlText(Machine& m, std::string& text, int row, int left, int right, int seconds);

}  // namespace textshow
