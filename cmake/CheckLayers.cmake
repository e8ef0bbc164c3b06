# Refuses an include that points up the layers: run as
#   cmake -DFOLDER=engine -DALLOWED=engine,platform,model,text -DSOURCE_DIR=... -DSTAMP=... -P
# Every "#include "x/..."" of the folder's files must name one of the allowed folders (tests,
# *_test.cpp, are linked with the whole core and may include any core folder and the test
# support: they drive a folder through the context its callers build; a benchmark of the shell's
# widgets, *_app_bench.cpp, is linked with the shell and may include it). The form headers that
# uic makes from resources/ui/<name>.ui, "ui_<name>.h", belong to resources/.
# Angle-bracket includes (the system, Qt, libraries) are not ours and are not checked.
cmake_minimum_required(VERSION 3.25)
file(GLOB files ${SOURCE_DIR}/${FOLDER}/*.h ${SOURCE_DIR}/${FOLDER}/*.cpp)
string(REPLACE "," ";" ALLOWED "${ALLOWED}")
list(FILTER ALLOWED EXCLUDE REGEX "^$")
list(JOIN ALLOWED ", " allowedText)
set(failed "")
foreach(file IN LISTS files)
  get_filename_component(name ${file} NAME)
  set(allowed ${ALLOWED})
  if(name MATCHES "_test\\.cpp$")
    list(APPEND allowed platform platform/pdf model text engine decor settings job testsupport)
  endif()
  if(name MATCHES "_app_bench\\.cpp$")
    list(APPEND allowed app dialogs resources)
  endif()
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    # The folder the included file lies in, all of it: "platform/pdf/x.h" is platform/pdf.
    get_filename_component(top "${included}" DIRECTORY)
    if(top STREQUAL "" AND included MATCHES "^ui_(.+)\\.h$")
      if(EXISTS "${SOURCE_DIR}/resources/ui/${CMAKE_MATCH_1}.ui")
        set(top resources)
      endif()
    endif()
    if(top STREQUAL "")
      list(APPEND failed "${FOLDER}/${name}: \"${included}\" names no folder")
    elseif(NOT top IN_LIST allowed)
      list(APPEND failed "${FOLDER}/${name}: \"${included}\" points up from ${FOLDER}/ (allowed: ${allowedText})")
    endif()
  endforeach()
endforeach()
if(failed)
  list(JOIN failed "\n  " message)
  message(FATAL_ERROR "An include points up the layers; an arrow only points down:\n  ${message}")
endif()
file(TOUCH ${STAMP})
