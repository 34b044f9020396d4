# The bitmap reader's fuzzer (the completeness check and the decoder), seeded with the hostile
# corpus. Inputs up to 64 KiB: every header, table and run-length form fits, and a run stays
# fast.
marovel_add_fuzzer(bmp_fuzz
  SOURCES ${CMAKE_SOURCE_DIR}/draw/bmp_file_check.cpp ${CMAKE_SOURCE_DIR}/draw/bmp_decode.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/bmp_fuzz.cpp
  DEPENDS ${CMAKE_SOURCE_DIR}/draw/bmp_decode.h ${CMAKE_SOURCE_DIR}/draw/bmp_file_check.h
          ${CMAKE_SOURCE_DIR}/draw/bmp_bytes.h
  SEED_TOOL write_bmp_corpus
  ARGS -runs=500000 -seed=1 -max_len=65536)
