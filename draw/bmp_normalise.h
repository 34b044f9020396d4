// Puts the two valid kinds of bitmap file that Wine's loader shows wrong into the layout it
// reads right, so the picture shows as the file holds it. Under Wine 8 a file whose rows are
// stored from the top (negative height, uncompressed) loads as an all-black bitmap, and a
// file with the old 12-byte core header shows some colours of its table wrong (it maps
// entries to near neighbours). Both are rewritten as the ordinary bottom-up file with a
// 40-byte info header; every other file, and any file that is not complete
// (draw/bmp_file_check.h), is left exactly as it is. Platform-free.
#pragma once

#include <cstdint>
#include <vector>

// Rewrites `bytes`, a whole bitmap file, in place: rows stored from the top are put in
// bottom-up order and the height made positive (only the rows and that field change); a
// core header becomes a 40-byte info header with the same size, planes and depth and
// nothing else stated, its colour table widened from three-byte to four-byte entries, the
// pixel offset and file size moved on by what the file grew. True when anything changed.
bool NormaliseBmp(std::vector<uint8_t>& bytes);
