// The plug-in's built-in halftone threshold matrices, generated from tables/halftones.tsv, and
// the lookup of one by name.
#pragma once

/// One built-in matrix: `sizeX` x `sizeY` threshold bytes, row after row.
struct PclHalftoneMatrix {
  char const* name;
  int sizeX;
  int sizeY;
  unsigned char const* bytes;
};

extern PclHalftoneMatrix const kPclHalftoneMatrices[];
extern unsigned const kPclHalftoneMatrixCount;

/// The matrix of that name, or null.
PclHalftoneMatrix const* FindPclHalftoneMatrix(char const* name);
