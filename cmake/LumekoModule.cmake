# Test executables, one per source folder. Files named *_test.cpp are plain core tests (label
# "core", also run under the sanitizers); files named *_qt_test.cpp need the Qt backends and real
# fonts or services (label "qt").
function(lumeko_add_tests dir)
  if(NOT BUILD_TESTING)
    return()
  endif()
  string(REPLACE "/" "_" name ${dir})
  file(GLOB allTests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_test.cpp)
  set(coreTests ${allTests})
  list(FILTER coreTests EXCLUDE REGEX "_qt_test\\.cpp$")
  set(qtTests ${allTests})
  list(FILTER qtTests INCLUDE REGEX "_qt_test\\.cpp$")
  if(dir MATCHES "^platform/qt")
    set(qtTests ${allTests})
    set(coreTests "")
  endif()
  if(coreTests)
    add_executable(${name}_tests ${coreTests})
    target_link_libraries(${name}_tests PRIVATE lumeko_core lumeko_testsupport GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name}_tests PRIVATE LUMEKO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(${name}_tests PROPERTIES LABELS core DISCOVERY_TIMEOUT 60)
  endif()
  if(qtTests AND LUMEKO_WITH_QT)
    add_executable(${name}_qt_tests ${qtTests})
    target_link_libraries(${name}_qt_tests PRIVATE lumeko_qt lumeko_core lumeko_testsupport GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name}_qt_tests PRIVATE LUMEKO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      LUMEKO_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${name}_qt_tests PROPERTIES LABELS qt
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen" DISCOVERY_TIMEOUT 60)
    lumeko_use_test_print_system(${name}_qt_tests)
  endif()
endfunction()

# The layer check of one folder: a target that the folder's library depends on, so that a file
# including a folder above it fails the build before anything of that library is compiled.
function(lumeko_check_layer target folder allowed)
  string(REPLACE "/" "_" name ${folder})
  set(stamp ${CMAKE_BINARY_DIR}/layers/${name}.checked)
  string(REPLACE ";" "," allowedList "${folder};${allowed}")
  file(GLOB folderFiles CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DALLOWED=${allowedList}
            -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${folderFiles} ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking that the includes of ${folder}/ point down" VERBATIM)
  add_custom_target(${target}_layers DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layers)
endfunction()

# The layer check of a folder above the core's libraries (the shell, the tools, the benchmarks,
# the fuzzers): every build runs it, also one that leaves the folder's programs out, and the
# targets named after `allowed` that this build makes wait for it.
function(lumeko_check_folder folder allowed)
  string(REPLACE "/" "_" name ${folder})
  add_custom_target(lumeko_${name}_folder ALL)
  lumeko_check_layer(lumeko_${name}_folder ${folder} "${allowed}")
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      add_dependencies(${target} lumeko_${name}_folder)
    endif()
  endforeach()
endfunction()

# One folder's library, lumeko_<the folder's own name> (platform/pdf: lumeko_pdf): its sources
# but tests, the folders it may include (below it) and the libraries it links (those of the
# folders right below it).
function(lumeko_add_layer folder allowed)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  get_filename_component(name ${folder} NAME)
  set(target lumeko_${name})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARGN})
  lumeko_check_layer(${target} ${folder} "${allowed}")
endfunction()

# The tests that may reach a printer talk to the tests' own print system only, never to the
# machine's scheduler: CTest starts it before them as the fixture "cups" (see
# lumeko_add_print_system_fixture) and CUPS_SERVER names its socket. gtest_discover_tests
# passes no list in a property, so this environment is set by a script that CTest runs once the
# discovered tests of `target` are known.
function(lumeko_use_test_print_system target)
  set(environment "QT_QPA_PLATFORM=offscreen" "CUPS_SERVER=${LUMEKO_TEST_CUPS}/cups.sock"
                  "LUMEKO_CUPS_CAPTURE=${LUMEKO_TEST_CUPS}/capture")
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
  file(WRITE ${script}
    "if(${target}_TESTS)\n"
    "  set_tests_properties(\${${target}_TESTS} PROPERTIES FIXTURES_REQUIRED cups\n"
    "    ENVIRONMENT \"${environment}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# The fixture that starts the tests' print system (a private CUPS scheduler with the test
# queues, scripts/start-services.sh) before the first test that needs it and stops it after the
# last, whether the whole suite runs or a part of it.
function(lumeko_add_print_system_fixture)
  if(NOT BUILD_TESTING)
    return()
  endif()
  add_test(NAME test_print_system_start
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/start-services.sh ${LUMEKO_TEST_CUPS})
  add_test(NAME test_print_system_stop
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/start-services.sh --stop ${LUMEKO_TEST_CUPS})
  set_tests_properties(test_print_system_start PROPERTIES FIXTURES_SETUP cups LABELS qt)
  set_tests_properties(test_print_system_stop PROPERTIES FIXTURES_CLEANUP cups LABELS qt)
endfunction()
