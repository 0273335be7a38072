# Writes the C++ source that holds the git revision the program is built
# from, and rewrites it only when the revision changes. Run at every build:
#   cmake -DSOURCE_DIR=... -DOUTPUT=Revision.cpp [-DREVISION=...] -P git_revision.cmake
if(NOT REVISION)
  execute_process(COMMAND git -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
                  OUTPUT_VARIABLE REVISION OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE result ERROR_QUIET)
  if(NOT result EQUAL 0 OR REVISION STREQUAL "")
    set(REVISION "unknown")
  endif()
endif()
set(text "// Generated at build time from git describe; do not edit.\nnamespace textshow {\nextern const char kGitRevision[] = \"${REVISION}\";\n}  // namespace textshow\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
