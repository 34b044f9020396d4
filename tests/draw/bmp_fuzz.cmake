# The bitmap reader's libFuzzer target, native build only: compiled with clang (libFuzzer
# comes with clang's runtime libraries, Debian's libclang-rt-14-dev) under AddressSanitizer
# and UndefinedBehaviorSanitizer, seeded with the hostile corpus (written by the
# write_bmp_corpus tool) and run by CTest for a fixed number of inputs from a fixed seed. The
# seeds are handed in as a list, so the run adds nothing to them.
find_program(MAROVEL_CLANGXX NAMES clang++ clang++-14)
if(NOT MAROVEL_CLANGXX)
  message(STATUS "clang++ not found: the bitmap reader is not fuzzed")
  return()
endif()
set(fuzzer ${CMAKE_CURRENT_BINARY_DIR}/bmp_fuzzer)
set(fuzz_sources ${CMAKE_SOURCE_DIR}/draw/bmp_file_check.cpp ${CMAKE_SOURCE_DIR}/draw/bmp_decode.cpp
                 ${CMAKE_CURRENT_SOURCE_DIR}/bmp_fuzz.cpp)
add_custom_command(
  OUTPUT ${fuzzer}
  COMMAND ${MAROVEL_CLANGXX} -std=c++20 -g -O1 -Wall -Wextra
          -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
          -I${CMAKE_SOURCE_DIR} ${fuzz_sources} -o ${fuzzer}
  DEPENDS ${fuzz_sources} ${CMAKE_SOURCE_DIR}/draw/bmp_decode.h
          ${CMAKE_SOURCE_DIR}/draw/bmp_file_check.h ${CMAKE_SOURCE_DIR}/draw/bmp_bytes.h
  COMMENT "Building the bitmap reader's fuzzer with clang"
  VERBATIM)
set(seeds ${CMAKE_CURRENT_BINARY_DIR}/bmp_fuzz_seeds)
add_custom_command(
  OUTPUT ${seeds}.list
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${seeds}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${seeds}
  COMMAND write_bmp_corpus ${seeds}
  COMMAND sh -c "ls -d ${seeds}/*.bmp | paste -sd, > ${seeds}.list"
  DEPENDS write_bmp_corpus
  COMMENT "Writing the bitmap fuzzer's seeds"
  VERBATIM)
add_custom_target(bmp_fuzzer ALL DEPENDS ${fuzzer} ${seeds}.list)
# Inputs up to 64 KiB: every header, table and run-length form fits, and a run stays fast.
add_test(NAME bmp_fuzz
         COMMAND sh -c "exec '${fuzzer}' -runs=500000 -seed=1 -max_len=65536 -print_final_stats=1 -seed_inputs=@${seeds}.list"
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(bmp_fuzz PROPERTIES TIMEOUT 300)
