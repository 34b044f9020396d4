# The number rule's libFuzzer target, native build only: compiled with clang (libFuzzer comes
# with clang's runtime libraries, Debian's libclang-rt-14-dev), whatever compiler builds the
# rest, and run by CTest for a fixed number of inputs from a fixed seed.
find_program(MAROVEL_CLANGXX NAMES clang++ clang++-14)
if(NOT MAROVEL_CLANGXX)
  message(STATUS "clang++ not found: the number rule is fuzzed by parse_integer_fuzz_test only")
  return()
endif()
set(fuzzer ${CMAKE_CURRENT_BINARY_DIR}/parse_integer_fuzzer)
set(fuzz_sources ${CMAKE_SOURCE_DIR}/dialogs/parse_integer.cpp
                 ${CMAKE_CURRENT_SOURCE_DIR}/parse_integer_fuzz.cpp)
add_custom_command(
  OUTPUT ${fuzzer}
  COMMAND ${MAROVEL_CLANGXX} -std=c++20 -g -O1 -Wall -Wextra
          -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
          -I${CMAKE_SOURCE_DIR} ${fuzz_sources} -o ${fuzzer}
  DEPENDS ${fuzz_sources} ${CMAKE_CURRENT_SOURCE_DIR}/parse_integer_reference.h
          ${CMAKE_SOURCE_DIR}/dialogs/parse_integer.h
  COMMENT "Building the number rule's fuzzer with clang"
  VERBATIM)
add_custom_target(parse_integer_fuzzer ALL DEPENDS ${fuzzer})
# Inputs up to 400 bytes: past the 199 bytes the dialog reads.
add_test(NAME parse_integer_fuzz
         COMMAND ${fuzzer} -runs=1000000 -seed=1 -max_len=400
                 -dict=${CMAKE_CURRENT_SOURCE_DIR}/parse_integer.dict
                 -print_final_stats=1)
set_tests_properties(parse_integer_fuzz PROPERTIES TIMEOUT 300)
