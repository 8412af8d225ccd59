// libFuzzer driver for the design-text cursor (built only with a compiler
// that has -fsanitize=fuzzer). The first four bytes seed the choice of
// operations, the rest is the text.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "config/config_text_cursor_exerciser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t seed;
  std::memcpy(&seed, data, 4);
  const size_t n = size - 4;
  std::mt19937 rng(seed);

  std::unique_ptr<char[]> exact(new char[n]);
  if (n) std::memcpy(exact.get(), data + 4, n);
  ConfigTextCursor c(exact.get(), exact.get() + n, (seed & 1) != 0);
  if (!cursor_exerciser::Exercise(&c, rng, 0)) std::abort();

  std::unique_ptr<char[]> design(new char[n + 2]);
  if (n) std::memcpy(design.get(), data + 4, n);
  design[n] = design[n + 1] = '\0';
  ConfigTextCursor asString(design.get(), (seed & 2) != 0);
  if (!cursor_exerciser::Exercise(&asString, rng, 0)) std::abort();
  cursor_exerciser::ExerciseDesignText(design.get(), rng);
  return 0;
}
