# The number rule's fuzzer. Inputs up to 400 bytes: past the 199 bytes the dialog reads.
marovel_add_fuzzer(parse_integer_fuzz
  SOURCES ${CMAKE_SOURCE_DIR}/dialogs/parse_integer.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/parse_integer_fuzz.cpp
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/parse_integer_reference.h
          ${CMAKE_SOURCE_DIR}/dialogs/parse_integer.h
  ARGS -runs=1000000 -seed=1 -max_len=400 -dict=${CMAKE_CURRENT_SOURCE_DIR}/parse_integer.dict)
