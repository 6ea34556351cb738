# quorvel_add_test(<name> SOURCES <files...> [LIBS <targets...>]
#                  [MAIN GTest|QGuiApplication|QApplication|TApplication] [ENV <VAR=value...>]
#                  [XVFB])
# Builds one GoogleTest executable and registers its cases with CTest. MAIN picks the
# program's main function (tests/support/CMakeLists.txt): gtest's own by default, or one
# that makes the named application object for the whole run. XVFB marks tests that
# need a real X server with a window manager: they get the label "xvfb", run one at a
# time on the xcb platform, and the test command runs them under scripts/with-xvfb.sh;
# every other test runs on the offscreen platform.
function(quorvel_add_test name)
  cmake_parse_arguments(ARG "XVFB" "MAIN" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT ARG_MAIN OR ARG_MAIN STREQUAL "GTest")
    set(main GTest::gtest_main)
  elseif(ARG_MAIN MATCHES "^(QGuiApplication|QApplication|TApplication)$")
    set(main TestMain${ARG_MAIN})
  else()
    message(FATAL_ERROR "quorvel_add_test(${name}): unknown MAIN ${ARG_MAIN}")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${main} GTest::gtest GTest::gmock)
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
