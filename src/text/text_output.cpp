// Typed and crawling text.
#include "text/text_output.h"

namespace textshow {

void TypeText(Machine& m, const std::string& text, int row, int column) {
  // Typed text is not built yet.
}

void SilentTypeText(Machine& m, const std::string& text, int row, int column) {
  // Silently typed text is not built yet.
}

void CrawlText(Machine& m, std::string& text, int row, int left, int right, int seconds) {
  // Crawling text is not built yet.
}

}  // namespace textshow
