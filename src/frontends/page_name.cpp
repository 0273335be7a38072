// Page names: a label line as a viewer names it.
#include "frontends/page_name.h"

#include <cctype>

#include "base/cp437.h"

namespace textshow {

std::string PageName(const std::string& label) {
  size_t end = label.find_last_not_of(' ');
  std::string name;
  // Stops at the last character that is not a blank. A label that is empty or all blanks has no
  // such character (npos) and gives an empty name, as does a lone colon, where i starts past end.
  for (size_t i = label.empty() || label[0] != ':' ? 0 : 1; end != std::string::npos && i <= end; ++i)
    AppendUtf8(name, Cp437ToUnicode(static_cast<uint8_t>(label[i])));
  return name;
}

bool SamePage(const std::string& label, const std::string& wanted) {
  std::string a = PageName(label), b = PageName(wanted);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace textshow
