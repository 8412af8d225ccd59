#pragma once
// A row of a family's procedure-variant table: one DSP routine serving up
// to `capacity` modules of one form, with the figures of the whole block
// however many places are filled.

#include <cstdint>
#include <span>

#include "dspbuild/optimizer.h"

struct ProcedureVariant {
  int32_t key;       // 0 the mono routine, 1 the stereo one
  int32_t capacity;  // places of one block
  uint32_t routine;  // DSP program address, word 0 of the block
  uint32_t time;     // processing time
  uint32_t work;     // work memory; delay memory is always 0
};

// The row for count modules of the key's form: a row of exactly that
// capacity at once, else the smallest larger capacity (the earlier row among
// equals); null when no row of the key holds count. Row is ProcedureVariant
// or a longer row with the same key and capacity fields.
template <class Row>
const Row* FindProcedureVariant(std::span<const Row> table, int32_t key, int32_t count) {
  const Row* best = nullptr;
  for (const Row& row : table) {
    if (row.key != key) continue;
    if (row.capacity == count) return &row;
    if (row.capacity > count && (!best || row.capacity < best->capacity)) best = &row;
  }
  return best;
}

template <class Row>
ResourceFigures VariantFigures(const Row& row) {
  ResourceFigures figures;
  figures.time = row.time;
  figures.delay = 0;
  figures.work = row.work;
  return figures;
}
