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
