# SPDX-License-Identifier: MIT
# The fuzz targets: for each, its harness and the sources of the functions it drives,
# compiled in from their own folders. Used by the libFuzzer build (fuzz/) and by the
# replay tests of every build (fuzz/regressions/).
set(PARVEX_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(PARVEX_FUZZ_TARGETS
    tabs_hex_text_to_long tabs_hex_text_to_bytes tabs_hex_digit_value tabs_byte_to_hex
    tabs_bytes_to_hex_text
    sheet_hex_char_to_nibble sheet_hex_str_to_bytes sheet_hex_str_to_uint
    sheet_format_hex_bytes
    sim_eeprom_chip sim_state_file sim_trace_file
    cli_intel_hex cli_srecord cli_numbers)

# The functions under test, each group built once for all its targets and named
# <prefix>_tabs, <prefix>_sheet, <prefix>_sim, <prefix>_cli, with <prefix>_support for the
# harnesses.
function(parvex_add_fuzz_libraries prefix)
    set(root ${PROJECT_SOURCE_DIR})
    add_library(${prefix}_support STATIC ${PARVEX_FUZZ_DIR}/FuzzSupport.cpp)
    target_include_directories(${prefix}_support PUBLIC ${PARVEX_FUZZ_DIR})

    add_library(${prefix}_tabs STATIC ${root}/tabbed_demo/HexText.cpp)
    target_include_directories(${prefix}_tabs PUBLIC ${root}/tabbed_demo)
    target_link_libraries(${prefix}_tabs PUBLIC Qt6::Core)

    add_library(${prefix}_sheet STATIC ${root}/sheet_demo/HexHelpers.cpp)
    target_include_directories(${prefix}_sheet PUBLIC ${root}/sheet_demo)

    find_package(ZLIB REQUIRED) # the checksums of the wire trace and the state files
    set(model ${root}/simulator/model)
    set(store ${root}/simulator/store)
    add_library(${prefix}_sim STATIC ${model}/ChipTypes.cpp ${model}/EepromChip.cpp
        ${model}/I2cBus.cpp ${model}/EvalBoard.cpp ${model}/WireTrace.cpp
        ${store}/SafeFiles.cpp ${store}/StateFolder.cpp ${store}/StateFile.cpp
        ${store}/DeviceWork.cpp ${store}/ChipFile.cpp ${store}/ChipJournal.cpp
        ${store}/JournalReplay.cpp ${store}/VolatileFile.cpp
        ${store}/TraceFile.cpp)
    target_include_directories(${prefix}_sim PUBLIC ${model} ${store} ${root}/adapter)
    target_link_libraries(${prefix}_sim PUBLIC ZLIB::ZLIB)

    # The command line's number rule and image formats live in the toolbox.
    add_library(${prefix}_cli STATIC ${root}/toolbox/Numbers.cpp ${root}/toolbox/IntelHex.cpp
        ${root}/toolbox/SRecord.cpp ${root}/toolbox/ImageRecords.cpp)
    target_include_directories(${prefix}_cli PUBLIC ${root}/toolbox)
endfunction()

# Adds fuzz target name's harness and what it drives (from the libraries of prefix) to
# the executable target.
function(parvex_add_fuzz_harness target name prefix)
    string(REGEX MATCH "^[a-z]+" group ${name})
    target_sources(${target} PRIVATE ${PARVEX_FUZZ_DIR}/${name}.cpp)
    target_link_libraries(${target} PRIVATE ${prefix}_${group} ${prefix}_support)
endfunction()
