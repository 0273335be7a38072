# Turns an uncompressed PSF1 font into a C++ source file that holds its
# glyphs as a byte array. Called at build time:
#   cmake -DINPUT=font.psf -DOUTPUT=font.cpp -DSYMBOL=Name -P embed_psf.cmake
file(READ "${INPUT}" data HEX)
string(LENGTH "${data}" hexLength)
math(EXPR size "${hexLength} / 2")
string(SUBSTRING "${data}" 0 4 magic)
if(NOT magic STREQUAL "3604")
  message(FATAL_ERROR "${INPUT} is not a PSF1 font")
endif()
string(SUBSTRING "${data}" 6 2 heightHex)
math(EXPR height "0x${heightHex}")
math(EXPR glyphBytes "256 * ${height}")
math(EXPR needed "4 + ${glyphBytes}")
if(size LESS needed)
  message(FATAL_ERROR "${INPUT} is too short for 256 glyphs")
endif()
math(EXPR hexGlyphs "${glyphBytes} * 2")
string(SUBSTRING "${data}" 8 ${hexGlyphs} glyphs)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${glyphs}")
file(WRITE "${OUTPUT}"
  "// Generated at build time from ${INPUT}; do not edit.\n"
  "#include <cstdint>\n"
  "namespace textshow {\n"
  "extern const uint8_t k${SYMBOL}[${glyphBytes}] = {${body}};\n"
  "extern const int k${SYMBOL}Height = ${height};\n"
  "}  // namespace textshow\n")
