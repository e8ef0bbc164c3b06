# The layer check's own test: a small tree of folders whose includes point down, sideways and
# up, checked as the build checks the shell, the tools and the benchmarks. Run as
#   cmake -DSOURCE_DIR=<the project> -DWORK_DIR=<a scratch folder> -P CheckLayersTest.cmake
cmake_minimum_required(VERSION 3.25)
set(tree ${WORK_DIR}/tree)
file(REMOVE_RECURSE ${tree})
file(WRITE ${tree}/resources/ui/Layout.ui "<ui/>\n")
file(WRITE ${tree}/dialogs/layout.cpp "#include \"dialogs/layout.h\"\n#include \"job/context.h\"\n#include \"ui_Layout.h\"\n#include <QDialog>\n")
file(WRITE ${tree}/dialogs/layout_qt_test.cpp "#include \"testsupport/test_dialog_host.h\"\n")
file(WRITE ${tree}/app/main.cpp "#include \"dialogs/dialogs.h\"\n#include \"ui_Print.h\"\n")
file(WRITE ${tree}/bench/count_bench.cpp "#include \"bench/bench_corpus.h\"\n#include \"job/context.h\"\n")
file(WRITE ${tree}/bench/preview_app_bench.cpp "#include \"app/preview_view.h\"\n")
file(WRITE ${tree}/bench/rows_bench.cpp "#include \"app/preview_view.h\"\n#include \"bench_corpus.h\"\n")
file(WRITE ${tree}/tools/inspect.cpp "#include \"dialogs/dialogs.h\"\n")

# Each case: the folder, the folders it may include, and what the check must say of it, lines
# parted by "#" (nothing when the folder passes).
set(cases
  "dialogs|dialogs,job,resources|"
  "app|app,dialogs,resources|app/main.cpp: \"ui_Print.h\" names no folder"
  "bench|bench,job|bench/rows_bench.cpp: \"app/preview_view.h\" points up#bench/rows_bench.cpp: \"bench_corpus.h\" names no folder"
  "tools|tools,job|tools/inspect.cpp: \"dialogs/dialogs.h\" points up")
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  list(GET parts 2 expected)
  string(REPLACE "#" ";" expected "${expected}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DALLOWED=${allowed} -DSOURCE_DIR=${tree}
                          -DSTAMP=${WORK_DIR}/${folder}.checked -P ${SOURCE_DIR}/cmake/CheckLayers.cmake
                  RESULT_VARIABLE status ERROR_VARIABLE output OUTPUT_QUIET)
  string(REGEX REPLACE "[ \n\t]+" " " output "${output}")
  if(expected STREQUAL "" AND NOT status EQUAL 0)
    list(APPEND failures "${folder}/ was refused: ${output}")
  elseif(NOT expected STREQUAL "" AND status EQUAL 0)
    list(APPEND failures "${folder}/ was let through")
  endif()
  foreach(line IN LISTS expected)
    string(FIND "${output}" "${line}" at)
    if(at EQUAL -1)
      list(APPEND failures "${folder}/: the check did not say ${line}")
    endif()
  endforeach()
  # Only the files named: a file whose includes are fine is never listed.
  if(folder STREQUAL "bench")
    foreach(fine count_bench.cpp preview_app_bench.cpp)
      string(FIND "${output}" "bench/${fine}" at)
      if(NOT at EQUAL -1)
        list(APPEND failures "bench/${fine} was named: ${output}")
      endif()
    endforeach()
  endif()
endforeach()
file(REMOVE_RECURSE ${tree})
if(failures)
  list(JOIN failures "\n  " message)
  message(FATAL_ERROR "The layer check went wrong:\n  ${message}")
endif()
