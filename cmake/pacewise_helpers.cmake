# pacewise_add_gtest(NAME <name> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>] [LABELS <labels...>])
# One GoogleTest executable, its cases discovered into CTest.
function(pacewise_add_gtest)
  if(NOT PACEWISE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${T_ENV}" LABELS "${T_LABELS}")
endfunction()

# Every *_test.cpp in DIR becomes its own test executable <prefix>_<stem>.
function(pacewise_add_gtest_dir)
  if(NOT PACEWISE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "DIR;PREFIX" "LIBS;ENV;LABELS;EXTRA_SOURCES" ${ARGN})
  file(GLOB test_files CONFIGURE_DEPENDS ${T_DIR}/*_test.cpp)
  foreach(f ${test_files})
    get_filename_component(stem ${f} NAME_WE)
    pacewise_add_gtest(NAME ${T_PREFIX}_${stem} SOURCES ${f} ${T_EXTRA_SOURCES}
      LIBS ${T_LIBS} ENV ${T_ENV} LABELS ${T_LABELS})
  endforeach()
endfunction()

# pacewise_include_root(<target> <module> [INTERFACE])
# Makes the headers of src/<module> includable as "<module>/..." by <target> and by whatever
# links it, and by nothing else: each module gets an include folder of its own in the build tree
# holding one link to its source folder, so no target sees the whole src/ folder and a layer
# cannot include a layer it does not link.
function(pacewise_include_root target module)
  cmake_parse_arguments(R "INTERFACE" "" "" ${ARGN})
  string(REPLACE "/" "_" root_name ${module})
  set(root ${CMAKE_BINARY_DIR}/include_roots/${root_name})
  get_filename_component(link_parent ${root}/${module} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  if(NOT EXISTS ${root}/${module})
    file(CREATE_LINK ${PACEWISE_SRC_DIR}/${module} ${root}/${module} SYMBOLIC)
  endif()
  if(R_INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
