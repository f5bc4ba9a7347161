# cmake -DBINARY=<file> -DPATTERN=<regex> -P check_no_test_seams.cmake
# Fails when the binary holds a text matching PATTERN: a symbol name of its symbol tables or a
# string of its data. The shipped program and library must hold no test seam.
file(STRINGS ${BINARY} found REGEX "${PATTERN}")
if(found)
  list(REMOVE_DUPLICATES found)
  list(JOIN found "\n  " lines)
  message(FATAL_ERROR "${BINARY} holds test seams:\n  ${lines}")
endif()
message(STATUS "${BINARY}: no test seam")
