// Random texts through every cursor operation. Each text sits in a heap block
// of exactly its own size (or its size plus the two NULs a loaded design ends
// with), so under the sanitizers any read past the range is reported.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "config/config_text_cursor_exerciser.h"
#include "config/trace_log.h"

namespace {

constexpr int kTexts = 3000;

// Bytes that steer the cursor into its interesting paths; the NUL is the
// array's own terminator, picked like the others.
constexpr char kSyntax[] = "{}()[]\"\\#;,.=+-:xX09aF_ \t\r\n&\x80\xff";

std::string RandomText(std::mt19937& rng) {
  std::string text(rng() % 160, '\0');
  const bool raw = rng() % 4 == 0;
  for (char& c : text) c = raw ? static_cast<char>(rng()) : kSyntax[rng() % sizeof kSyntax];
  return text;
}

TEST(ConfigTextCursorFuzz, RandomTextsStayInsideTheirRange) {
  // A sink, so that the "Not TopLevel" trace is formatted too.
  std::FILE* sink = std::fopen("/dev/null", "w");
  ASSERT_NE(sink, nullptr);
  SetLogSink(sink);
  for (int seed = 1; seed <= kTexts; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(static_cast<uint32_t>(seed));
    const std::string text = RandomText(rng);
    const size_t n = text.size();

    // The range is the whole block: reading at its end is already an overrun.
    std::unique_ptr<char[]> exact(new char[n]);
    if (n) std::memcpy(exact.get(), text.data(), n);
    ConfigTextCursor c(exact.get(), exact.get() + n, rng() % 2 == 0);
    ASSERT_TRUE(cursor_exerciser::Exercise(&c, rng, 0));

    // As a design is held: the text and two NULs.
    std::unique_ptr<char[]> design(new char[n + 2]);
    if (n) std::memcpy(design.get(), text.data(), n);
    design[n] = design[n + 1] = '\0';
    ConfigTextCursor asString(design.get(), rng() % 2 == 0);
    ASSERT_TRUE(cursor_exerciser::Exercise(&asString, rng, 0));
    cursor_exerciser::ExerciseDesignText(design.get(), rng);
  }
  SetLogSink(nullptr);
  std::fclose(sink);
}

}  // namespace
