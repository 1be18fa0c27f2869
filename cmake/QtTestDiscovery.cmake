# SPDX-License-Identifier: MIT
# CTest tests found in a Qt Test program itself, one process for each test function and
# each of its data rows, so that a function added to the program cannot be left out.
include_guard(GLOBAL)

# parvex_discover_qt_tests(<target> PREFIX <prefix> [PROPERTIES <name> <value>...])
# After each build of <target>, its -datatags listing gives the tests: <prefix><function>
# run as `<program> <function>`, and <prefix><function>.<row> run as
# `<program> <function>:<row>` (blanks and colons in a row's name become _ in the test's).
# The properties (values without ;) are set on every test found.
function(parvex_discover_qt_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX" "PROPERTIES")
    set(listFile ${CMAKE_CURRENT_BINARY_DIR}/${target}_qt_tests.cmake)
    set(includeFile ${CMAKE_CURRENT_BINARY_DIR}/${target}_qt_tests_include.cmake)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${target}> -D PREFIX=${arg_PREFIX}
            -D OUTPUT=${listFile} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/QtTestList.cmake
        COMMENT "Listing the tests of ${target}"
        VERBATIM)

    set(properties "")
    foreach(item IN LISTS arg_PROPERTIES)
        string(APPEND properties " [==[${item}]==]")
    endforeach()
    file(WRITE ${includeFile}
        "if(EXISTS [==[${listFile}]==])\n"
        "    include([==[${listFile}]==])\n"
        "    if(parvex_found_tests)\n"
        "        set_tests_properties(\${parvex_found_tests} PROPERTIES${properties})\n"
        "    endif()\n"
        "else()\n"
        "    add_test([==[${arg_PREFIX}NOT_BUILT]==] [==[${arg_PREFIX}NOT_BUILT]==])\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${includeFile})
endfunction()
