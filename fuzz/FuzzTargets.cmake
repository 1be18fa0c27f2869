# The fuzz targets: for each, its harness and the sources of the functions it drives,
# compiled in from their own folders. Used by the libFuzzer build (fuzz/) and by the
# replay tests of every build (fuzz/regressions/).
set(PARVEX_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(PARVEX_FUZZ_TARGETS
    tabs_hex_text_to_long tabs_hex_text_to_bytes tabs_hex_digit_value tabs_byte_to_hex
    sheet_hex_char_to_nibble sheet_hex_str_to_bytes sheet_hex_str_to_uint
    sheet_format_hex_bytes
    sim_eeprom_chip)

# Adds fuzz target name's harness and what it drives to the executable target.
function(parvex_add_fuzz_harness target name)
    target_sources(${target} PRIVATE
        ${PARVEX_FUZZ_DIR}/${name}.cpp ${PARVEX_FUZZ_DIR}/FuzzSupport.cpp)
    target_include_directories(${target} PRIVATE ${PARVEX_FUZZ_DIR})
    set(root ${PROJECT_SOURCE_DIR})
    if(name MATCHES "^tabs_")
        target_sources(${target} PRIVATE ${root}/tabbed_demo/HexText.cpp)
        target_include_directories(${target} PRIVATE ${root}/tabbed_demo)
        target_link_libraries(${target} PRIVATE Qt6::Core)
    elseif(name MATCHES "^sheet_")
        target_sources(${target} PRIVATE ${root}/sheet_demo/HexHelpers.cpp)
        target_include_directories(${target} PRIVATE ${root}/sheet_demo)
    elseif(name MATCHES "^sim_")
        target_sources(${target} PRIVATE
            ${root}/simulator/EepromChip.cpp ${root}/simulator/I2cBus.cpp)
        target_include_directories(${target} PRIVATE ${root}/simulator)
    endif()
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()
