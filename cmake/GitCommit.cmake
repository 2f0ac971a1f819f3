# Writes OUTPUT, a source file naming the commit the sources in SOURCE_DIR are at (empty outside
# a checkout). Run at every build; the file changes only when the commit does, so only the
# programs' about text is built again.
execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed)
  set(commit "")
endif()
set(text "// Written by cmake/GitCommit.cmake at build time.\nnamespace about {\nextern const char* const kCommit;\nconst char* const kCommit = \"${commit}\";\n}  // namespace about\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
