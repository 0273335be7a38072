// Writing the embedded files as C++.
#include "authoring/embed_source.h"

#include <cstdio>

namespace textshow {

std::string EmbeddedFilesSource(const std::vector<NamedFile>& files) {
  std::string out =
      "// Generated at build time by textshow_assets from the demo/ folder; do not edit.\n"
      "#include \"app/demo.h\"\n\n"
      "namespace textshow {\n\nnamespace {\n\n";
  char buf[8];
  for (size_t i = 0; i < files.size(); ++i) {
    const std::vector<uint8_t>& b = files[i].bytes;
    out += "const unsigned char kFile" + std::to_string(i) + "[] = {";
    for (size_t k = 0; k < b.size(); ++k) {
      if (k % 24 == 0) out += "\n    ";
      std::snprintf(buf, sizeof buf, "%u,", static_cast<unsigned>(b[k]));
      out += buf;
    }
    if (b.empty()) out += "0";  // an array needs an element; the size below says 0
    out += "\n};\n\n";
  }
  out += "const DemoFile kFiles[] = {\n";
  for (size_t i = 0; i < files.size(); ++i) {
    // Names are checked DOS names: nothing in them needs escaping.
    out += "    {\"" + files[i].name + "\", kFile" + std::to_string(i) + ", " + std::to_string(files[i].bytes.size()) +
           "},\n";
  }
  if (files.empty()) out += "    {\"\", nullptr, 0},\n";
  out += "};\n\n}  // namespace\n\n";
  out += "std::span<const DemoFile> DemoFiles() { return std::span<const DemoFile>(kFiles, " +
         std::to_string(files.size()) + "); }\n\n}  // namespace textshow\n";
  return out;
}

}  // namespace textshow
