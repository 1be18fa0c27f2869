# SPDX-License-Identifier: MIT
# Run by parvex_discover_qt_tests (QtTestDiscovery.cmake) after a build: lists the test
# functions and data rows of the Qt Test program PROGRAM and writes to OUTPUT one
# add_test per function or row, named with PREFIX, and their names in parvex_found_tests.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${PROGRAM} -datatags
    RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors TIMEOUT 120)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} -datatags failed (${status}):\n${errors}")
endif()

set(tests "")
set(names "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    # "<class> <function>", or "<class> <function> <row>" for each data row.
    if(NOT line MATCHES "^[A-Za-z_][A-Za-z0-9_]* ([A-Za-z_][A-Za-z0-9_]*)( (.+))?$")
        continue()
    endif()
    set(function ${CMAKE_MATCH_1})
    set(row "${CMAKE_MATCH_3}")
    if(row STREQUAL "")
        set(name ${PREFIX}${function})
        set(argument ${function})
    else()
        string(REGEX REPLACE "[: ]" "_" rowName "${row}")
        set(name ${PREFIX}${function}.${rowName})
        set(argument "${function}:${row}")
    endif()
    string(APPEND tests "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[${argument}]==])\n")
    list(APPEND names "[==[${name}]==]")
endforeach()
if(tests STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} -datatags listed no test")
endif()
list(JOIN names " " names)
file(WRITE ${OUTPUT} "${tests}set(parvex_found_tests ${names})\n")
