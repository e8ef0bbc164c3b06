# Test executables, one per source folder. Files named *_test.cpp are plain core tests (label
# "core", also run under the sanitizers); files named *_qt_test.cpp need the Qt backends and real
# fonts or services (label "qt").
function(lumeko_add_tests dir)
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
    target_link_libraries(${name}_tests PRIVATE lumeko_core GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name}_tests PRIVATE LUMEKO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(${name}_tests PROPERTIES LABELS core DISCOVERY_TIMEOUT 60)
  endif()
  if(qtTests AND LUMEKO_WITH_QT)
    add_executable(${name}_qt_tests ${qtTests})
    target_link_libraries(${name}_qt_tests PRIVATE lumeko_qt GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name}_qt_tests PRIVATE LUMEKO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      LUMEKO_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${name}_qt_tests PROPERTIES LABELS qt
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen" DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
