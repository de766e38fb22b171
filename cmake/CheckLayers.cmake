# Fails the build when a source reaches up a layer.
#
#   cmake -DSRC=<repo>/src -P CheckLayers.cmake
#
# src/platform may include nothing of src/book. Inside src/book each folder has a rank, and a
# file may include its own folder and folders of a lower rank only (peers of one rank stay apart).
# A new folder gets its rank here and in docs/architecture.md's drawing.

set(BOOK_RANKS
  files=0 settings=0 text=0 buttons=0
  description=1
  sound=2
  navigation=3
  page=4 toolbar=4
  custom=5 check=5 activities=5 gate=5
  updates=6
  ui=7
  shell=8 tester=8)

foreach(entry ${BOOK_RANKS})
  string(REPLACE "=" ";" pair ${entry})
  list(GET pair 0 name)
  list(GET pair 1 rank)
  set(RANK_${name} ${rank})
endforeach()

set(problems "")

file(GLOB_RECURSE platform_files ${SRC}/platform/*.hpp ${SRC}/platform/*.cpp)
foreach(f ${platform_files})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]book/")
  if(lines)
    file(RELATIVE_PATH rel ${SRC} ${f})
    list(APPEND problems "${rel}: platform code includes the book runtime")
  endif()
endforeach()

file(GLOB_RECURSE book_files ${SRC}/book/*.hpp ${SRC}/book/*.cpp)
foreach(f ${book_files})
  file(RELATIVE_PATH rel ${SRC}/book ${f})
  string(REGEX MATCH "^[^/]+" folder ${rel})
  if(NOT DEFINED RANK_${folder})
    list(APPEND problems "book/${rel}: folder '${folder}' has no place in the layers (cmake/CheckLayers.cmake)")
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"book/")
  foreach(line ${lines})
    string(REGEX MATCH "\"book/([^/\"]+)/" m "${line}")
    set(to ${CMAKE_MATCH_1})
    if(to STREQUAL folder)
      continue()
    endif()
    if(NOT DEFINED RANK_${to})
      list(APPEND problems "book/${rel}: includes unknown folder '${to}'")
    elseif(NOT RANK_${to} LESS RANK_${folder})
      list(APPEND problems "book/${rel}: ${folder}/ may not include ${to}/ (${line})")
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Layer rules broken:\n  ${text}")
endif()
