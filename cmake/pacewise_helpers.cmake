# The folder of these helpers and of the scripts they run.
set(PACEWISE_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# pacewise_add_gtest(NAME <name> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>] [LABELS <labels...>])
# One GoogleTest executable, its cases discovered into CTest; it sees the shared test helpers
# of testing/.
function(pacewise_add_gtest)
  if(NOT PACEWISE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} pacewise_testing GTest::gtest GTest::gmock GTest::gtest_main
                                          Threads::Threads)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${T_ENV}" LABELS "${T_LABELS}")
endfunction()

# pacewise_add_gtest_dir(DIR <folder> PREFIX <prefix> LIBS <targets...> [EXCLUDE_REGEX <regex>]
#                        [EXTRA_SOURCES <files...>] [ENV ...] [LABELS ...])
# Every *_test.cpp in DIR (but those whose path matches EXCLUDE_REGEX) goes into one test
# executable <prefix>_tests: one link per folder, not one per file, and the extra sources built
# once. A new test file joins it with no CMake edit. The files keep their fixtures and helpers in
# anonymous namespaces, as two files' names may meet in one program; CTest still runs every
# case in a process of its own.
function(pacewise_add_gtest_dir)
  if(NOT PACEWISE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "DIR;PREFIX;EXCLUDE_REGEX" "LIBS;ENV;LABELS;EXTRA_SOURCES" ${ARGN})
  file(GLOB test_files CONFIGURE_DEPENDS ${T_DIR}/*_test.cpp)
  if(T_EXCLUDE_REGEX)
    list(FILTER test_files EXCLUDE REGEX "${T_EXCLUDE_REGEX}")
  endif()
  if(test_files)
    pacewise_add_gtest(NAME ${T_PREFIX}_tests SOURCES ${test_files} ${T_EXTRA_SOURCES}
      LIBS ${T_LIBS} ENV ${T_ENV} LABELS ${T_LABELS})
  endif()
endfunction()

# pacewise_include_root(<target> <module> [INTERFACE] [BASE <folder>] [ONLY <entries...>])
# Makes the headers of <folder>/<module> (src/ unless BASE says otherwise) includable as
# "<module>/..." by <target> and by whatever links it, and by nothing else: each module gets an
# include folder of its own in the build tree holding one link to its source folder, so no
# target sees a whole source tree and a layer cannot include a layer it does not link.
# With ONLY, the target's own include folder holds links to just those files or subfolders of
# the module, for a target that may see a module's seam but not the rest of it.
function(pacewise_include_root target module)
  cmake_parse_arguments(R "INTERFACE" "BASE" "ONLY" ${ARGN})
  if(NOT R_BASE)
    set(R_BASE ${PACEWISE_SRC_DIR})
  endif()
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${R_BASE}/${module})
  string(REPLACE "/" "_" root_name ${relative})
  if(R_ONLY)
    set(root ${CMAKE_BINARY_DIR}/include_roots/${root_name}__${target})
    set(entries ${R_ONLY})
  else()
    set(root ${CMAKE_BINARY_DIR}/include_roots/${root_name})
    set(entries ".")
  endif()
  foreach(entry ${entries})
    cmake_path(APPEND module ${entry} OUTPUT_VARIABLE linked)
    cmake_path(NORMAL_PATH linked)
    string(REGEX REPLACE "/$" "" linked ${linked})
    get_filename_component(link_parent ${root}/${linked} DIRECTORY)
    file(MAKE_DIRECTORY ${link_parent})
    if(NOT EXISTS ${R_BASE}/${linked})
      message(FATAL_ERROR "pacewise_include_root: ${R_BASE}/${linked} does not exist")
    endif()
    if(NOT EXISTS ${root}/${linked})
      file(CREATE_LINK ${R_BASE}/${linked} ${root}/${linked} SYMBOLIC)
    endif()
  endforeach()
  if(R_INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# pacewise_fuzz_short_run(<target> SEEDS <folders...> [ARGS <options...>])
# The short run of a libFuzzer target as a test: the same inputs every time, whatever the
# machine's speed or load. A fixed seed and a fixed number of runs over the committed seeds
# (every input that ever made the target fail among them), nothing found by an earlier run, and
# no time limit but one per input that only a hang reaches. The corpus folder is never read
# again during the run (-reload=0): reloading it on a timer made two runs differ. Longer runs:
# scripts/fuzz.sh.
function(pacewise_fuzz_short_run target)
  if(NOT PACEWISE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(S "" "RUNS;MAX_LEN" "SEEDS;ARGS;PROPERTIES" ${ARGN})
  if(NOT S_RUNS)
    set(S_RUNS 20000)
  endif()
  if(NOT S_MAX_LEN)
    set(S_MAX_LEN 4096)
  endif()
  # New inputs go to a folder emptied before each run, so no run starts from another's finds.
  set(found ${CMAKE_CURRENT_BINARY_DIR}/${target}_short_run_found)
  add_test(NAME ${target}_short_run
           COMMAND sh ${PACEWISE_CMAKE_DIR}/fuzz_short_run.sh ${found} $<TARGET_FILE:${target}>
                   -seed=1 -runs=${S_RUNS} -reload=0 -max_len=${S_MAX_LEN} -timeout=120 ${S_ARGS} ${S_SEEDS})
  set_tests_properties(${target}_short_run PROPERTIES LABELS fuzz TIMEOUT 900 ${S_PROPERTIES})
endfunction()

# pacewise_add_fuzz_target(NAME <name> SOURCE <file> INSTRUMENT <sources...> LIBS <targets...>
#                          [SEEDS <folder>] [ARGS <options of the short run...>])
# A libFuzzer target (clang, PACEWISE_FUZZ): the sources under test are compiled again into it
# with coverage instrumentation; the libraries give their include folders and dependencies. A
# short run from the seeds is a test, as every fuzz target's is.
function(pacewise_add_fuzz_target)
  if(NOT PACEWISE_FUZZ OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  cmake_parse_arguments(F "" "NAME;SOURCE;SEEDS" "INSTRUMENT;LIBS;ARGS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCE} ${F_INSTRUMENT})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer-no-link)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  pacewise_fuzz_short_run(${F_NAME} SEEDS ${F_SEEDS} ARGS ${F_ARGS})
endfunction()
