# Turns text files into a C++ source that defines ReferenceFiles()
# (app/reference.h): each file's path below BASE and its bytes. Called at
# build time:
#   cmake -DBASE=docs -DOUTPUT=ReferenceFiles.cpp -DFILES="a;b" -P embed_text.cmake
set(arrays "")
set(entries "")
set(i 0)
foreach(path IN LISTS FILES)
  file(READ "${path}" data HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${data}")
  file(RELATIVE_PATH name "${BASE}" "${path}")
  string(APPEND arrays "const unsigned char kFile${i}[] = {${body}0};\n")
  string(LENGTH "${data}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(APPEND entries "    {\"${name}\", std::string_view(reinterpret_cast<const char*>(kFile${i}), ${size})},\n")
  math(EXPR i "${i} + 1")
endforeach()
file(WRITE "${OUTPUT}.new"
  "// Generated at build time from the files under docs/; do not edit.\n"
  "#include \"app/reference.h\"\n"
  "namespace textshow {\n"
  "namespace {\n"
  "${arrays}"
  "const ReferenceFile kFiles[] = {\n${entries}};\n"
  "}  // namespace\n"
  "std::span<const ReferenceFile> ReferenceFiles() { return kFiles; }\n"
  "}  // namespace textshow\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
