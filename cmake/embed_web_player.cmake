# Writes the C++ source that embeds the web player (player.js, player.wasm)
# and the page's template (page.html, page.js) in the program, through the
# assembler's .incbin. Each file's MD5 is written into the source, so that
# a compiler cache sees a new player as a new source. Without PLAYER_DIR
# the source embeds nothing. Called at build time:
#   cmake -DPLAYER_DIR=dir -DPAGE_DIR=dir -DOUTPUT=file.cpp -P embed_web_player.cmake
set(body "// Generated at build time by cmake/embed_web_player.cmake; do not edit.\n")
string(APPEND body "#include \"app/web_player_files.h\"\n\nnamespace textshow {\n\n")
if(PLAYER_DIR)
  set(entries "playerJs:${PLAYER_DIR}/player.js" "playerWasm:${PLAYER_DIR}/player.wasm"
              "pageHtml:${PAGE_DIR}/page.html" "pageJs:${PAGE_DIR}/page.js")
  set(asm "")
  set(fields "")
  foreach(entry ${entries})
    string(REGEX MATCH "^[^:]+" name "${entry}")
    string(REGEX REPLACE "^[^:]+:" "" path "${entry}")
    file(MD5 "${path}" md5)
    string(APPEND body "// ${path}: MD5 ${md5}\n")
    string(APPEND asm "    \".balign 16\\n\"\n    \"textshow_web_${name}_begin:\\n\"\n"
                      "    \".incbin \\\"${path}\\\"\\n\"\n    \"textshow_web_${name}_end:\\n\"\n"
                      "    \".byte 0\\n\"\n")
    string(APPEND decls "extern \"C\" const char textshow_web_${name}_begin[];\nextern \"C\" const char textshow_web_${name}_end[];\n")
    string(APPEND fields "  files.${name} = std::string_view(textshow_web_${name}_begin, static_cast<size_t>(textshow_web_${name}_end - textshow_web_${name}_begin));\n")
  endforeach()
  string(APPEND body "\n__asm__(\n    \".pushsection .rodata\\n\"\n${asm}    \".popsection\\n\");\n\n${decls}\n")
  string(APPEND body "WebPlayerFiles EmbeddedWebPlayer() {\n  WebPlayerFiles files;\n${fields}  return files;\n}\n")
else()
  string(APPEND body "WebPlayerFiles EmbeddedWebPlayer() { return {}; }\n")
endif()
string(APPEND body "\n}  // namespace textshow\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
