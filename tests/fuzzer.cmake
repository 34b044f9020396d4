# marovel_add_fuzzer(<name> SOURCES ... [DEPENDS ...] [SEED_TOOL tool] ARGS ...)
# A libFuzzer target, native build only: compiled with clang (libFuzzer comes with clang's
# runtime libraries, Debian's libclang-rt-14-dev), whatever compiler builds the rest, under
# AddressSanitizer and UndefinedBehaviorSanitizer, and run by CTest as <name> with ARGS (a
# fixed number of inputs from a fixed seed). SEED_TOOL names a host tool that writes seed
# files into a folder; they are handed in as a list, so the run adds nothing to them.
function(marovel_add_fuzzer name)
  if(MAROVEL_WINDOWS)
    return()
  endif()
  cmake_parse_arguments(F "" "SEED_TOOL" "SOURCES;DEPENDS;ARGS" ${ARGN})
  find_program(MAROVEL_CLANGXX NAMES clang++ clang++-14)
  if(NOT MAROVEL_CLANGXX)
    message(STATUS "clang++ not found: ${name} is not built")
    return()
  endif()
  set(fuzzer ${CMAKE_CURRENT_BINARY_DIR}/${name}er)
  add_custom_command(
    OUTPUT ${fuzzer}
    COMMAND ${MAROVEL_CLANGXX} -std=c++20 -g -O1 -Wall -Wextra
            -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
            -I${CMAKE_SOURCE_DIR} ${F_SOURCES} -o ${fuzzer}
    DEPENDS ${F_SOURCES} ${F_DEPENDS}
    COMMENT "Building ${name}er with clang"
    VERBATIM)
  set(outputs ${fuzzer})
  set(args ${F_ARGS})
  if(F_SEED_TOOL)
    set(seeds ${CMAKE_CURRENT_BINARY_DIR}/${name}_seeds)
    add_custom_command(
      OUTPUT ${seeds}.list
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${seeds}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${seeds}
      COMMAND ${F_SEED_TOOL} ${seeds}
      COMMAND sh -c "ls -d ${seeds}/* | paste -sd, > ${seeds}.list"
      DEPENDS ${F_SEED_TOOL}
      COMMENT "Writing the seeds of ${name}er"
      VERBATIM)
    list(APPEND outputs ${seeds}.list)
    list(APPEND args -seed_inputs=@${seeds}.list)
  endif()
  add_custom_target(${name}er ALL DEPENDS ${outputs})
  add_test(NAME ${name} COMMAND ${fuzzer} ${args} -print_final_stats=1
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()
