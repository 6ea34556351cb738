# Adds src/<unit> when it exists, so units can arrive one at a time.
function(quorvel_add_unit unit)
  if(EXISTS ${PROJECT_SOURCE_DIR}/src/${unit}/CMakeLists.txt)
    add_subdirectory(${PROJECT_SOURCE_DIR}/src/${unit} ${PROJECT_BINARY_DIR}/src/${unit})
  endif()
endfunction()

# quorvel_add_test(<name> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>] [XVFB])
# Builds one GoogleTest executable and registers its cases with CTest. XVFB marks
# tests that need a real X server with a window manager: they get the label "xvfb",
# run one at a time on the xcb platform, and the test command runs them under
# scripts/with-xvfb.sh; every other test runs on the offscreen platform.
function(quorvel_add_test name)
  cmake_parse_arguments(ARG "XVFB" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  if(ARG_XVFB)
    gtest_discover_tests(${name}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb;${ARG_ENV}" LABELS xvfb RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${name}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}")
  endif()
endfunction()
