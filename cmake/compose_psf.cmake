# Builds the 8 x 16 font of IBM's VGA ROM, the one that ANSI-art programs
# such as ansilove draw with, from console-data's fonts: the code page 865
# font holds it but for the four characters in which code page 865 differs
# from 437, and those four are taken from fonts that draw them as the ROM
# does. Called at build time:
#   cmake -DFOLDER=dir -DOUTPUT=font.cpp -DSYMBOL=Name -P compose_psf.cmake
# where dir holds the uncompressed fonts named below.
set(base cp865-8x16)
# Character code, font, the code of that font that holds the glyph.
set(patches "8f:cp857-8x16:8f" "9b:iso08.f16:a2" "9d:def2_8x16:9d" "af:default8x16:af")

# The 256 glyphs of a PSF1 font of height 16 as 8192 hex digits.
function(read_glyphs name out)
  file(READ "${FOLDER}/${name}.psf" data HEX)
  string(SUBSTRING "${data}" 0 4 magic)
  string(SUBSTRING "${data}" 6 2 height)
  if(NOT magic STREQUAL "3604" OR NOT height STREQUAL "10")
    message(FATAL_ERROR "${FOLDER}/${name}.psf is not a PSF1 font of height 16")
  endif()
  string(SUBSTRING "${data}" 8 8192 glyphs)
  set(${out} "${glyphs}" PARENT_SCOPE)
endfunction()

read_glyphs(${base} glyphs)
foreach(patch ${patches})
  string(REPLACE ":" ";" parts ${patch})
  list(GET parts 0 code)
  list(GET parts 1 font)
  list(GET parts 2 from)
  read_glyphs(${font} other)
  math(EXPR at "0x${code} * 32")
  math(EXPR fromAt "0x${from} * 32")
  math(EXPR after "${at} + 32")
  string(SUBSTRING "${other}" ${fromAt} 32 glyph)
  string(SUBSTRING "${glyphs}" 0 ${at} head)
  string(SUBSTRING "${glyphs}" ${after} -1 tail)
  set(glyphs "${head}${glyph}${tail}")
endforeach()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${glyphs}")
file(WRITE "${OUTPUT}"
  "// Generated at build time from console-data's ${base} and the four glyphs of\n"
  "// code page 437 that it lacks; do not edit.\n"
  "#include <cstdint>\n"
  "namespace textshow {\n"
  "extern const uint8_t k${SYMBOL}[4096] = {${body}};\n"
  "}  // namespace textshow\n")
