// PutFormat: directives checked against their arguments, and "%j" pieces
// written by their formatters at their place.

#include "dspbuild/setup_text_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dspbuild/setup_text_writer_test_double.h"

namespace {

using Calls = std::vector<std::string>;

// Writes "a" and "b" as two values of a record, or refuses.
class PairFormatter : public RCObjectRootEx<RCObjectSingleThreadModel>, public ISettingStringFormatter {
 public:
  // Counts each call to Format and writes two values only when answer is true. A refusal therefore
  // returns false without writing anything.
  virtual ~PairFormatter() = default;
  bool Format(ISetupTextWriter* writer) override {
    ++formatted;
    return answer && writer->PutText(8, "a") && writer->PutText(0, "b");
  }
  HRESULT InternalQueryInterface(const IID&, void**) { return E_NOINTERFACE; }
  bool answer = true;
  int formatted = 0;
};
using Pair = RCObject2WithoutDeleting<PairFormatter>;

// Each case must reach the writer as exactly one PutFormattedText call, which the recorder logs as
// "format " followed by the text.
TEST(SetupTextWriterPutFormat, FormatsEveryDirectiveKind) {
  struct Case {
    const char* name;
    bool (*write)(ISetupTextWriter*);
    const char* text;
  };
  // A uint8_t and an int both format as hex: 0x9A under %02X gives "9A", and 188 under %02x gives
  // "bc".
  const Case cases[] = {
      {"unsigned, char, float",
       [](ISetupTextWriter* w) { return w->PutFormat("{%u,%c,%f}", 3u, 'O', -10.0f); }, "{3,O,-10.000000}"},
      {"a negative int under %u reads at its own width",
       [](ISetupTextWriter* w) { return w->PutFormat("%u", -1); }, "4294967295"},
      {"signed, width and flags", [](ISetupTextWriter* w) { return w->PutFormat("[%-4d|%03d|%+d]", 7, 5, 2); },
       "[7   |005|+2]"},
      {"hex of a byte", [](ISetupTextWriter* w) { return w->PutFormat("%02X-%02x", uint8_t{0x9A}, 188); }, "9A-bc"},
      {"text and a percent sign",
       [](ISetupTextWriter* w) { return w->PutFormat("\"%s\" 100%%", std::string("Stage")); }, "\"Stage\" 100%"},
      {"a long text is never cut",
       [](ISetupTextWriter* w) { return w->PutFormat("%s!", std::string(5000, 'x')); },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupTextRecorder writer;
    ASSERT_TRUE(c.write(&writer));
    ASSERT_EQ(writer.calls.size(), 1u);
    // A null text marks the 5000-character case, whose expected text is built here rather than
    // written out.
    const std::string expected = c.text ? std::string("format ") + c.text : "format " + std::string(5000, 'x') + "!";
    EXPECT_EQ(writer.calls[0], expected);
  }
}

TEST(SetupTextWriterPutFormat, FormatterWritesAtItsPlace) {
  SetupTextRecorder writer;
  Pair pair;
  // The text before each %j is flushed as its own call, then the formatter's two PutText calls
  // follow, and the trailing "}" comes last.
  ASSERT_TRUE(writer.PutFormat(":{%j}:{%j}", &pair, &pair));
  EXPECT_EQ(writer.calls, (Calls{"format :{", "text 8 a", "text 0 b", "format }:{", "text 8 a", "text 0 b",
                                 "format }"}));

  SetupTextRecorder alone;
  ASSERT_TRUE(alone.PutFormat("%j", &pair));
  // With no literal text around the %j, no empty PutFormattedText calls are made.
  EXPECT_EQ(alone.calls, (Calls{"text 8 a", "text 0 b"})) << "no empty pieces around it";
}

TEST(SetupTextWriterPutFormat, MismatchesAndRefusalsAnswerFalse) {
  Pair refusing;
  refusing.answer = false;
  struct Case {
    const char* name;
    bool (*write)(ISetupTextWriter*, Pair*);
  };
  // Each case fails either on a kind or count mismatch, or because the %j formatter refuses after
  // "{" has already been flushed.
  const Case cases[] = {
      {"missing argument", [](ISetupTextWriter* w, Pair*) { return w->PutFormat("%u,%u", 1u); }},
      {"argument left over", [](ISetupTextWriter* w, Pair*) { return w->PutFormat("%u", 1u, 2u); }},
      {"text under %d", [](ISetupTextWriter* w, Pair*) { return w->PutFormat("%d", "7"); }},
      {"int under %s", [](ISetupTextWriter* w, Pair*) { return w->PutFormat("%s", 7); }},
      {"int under %f", [](ISetupTextWriter* w, Pair*) { return w->PutFormat("%f", 7); }},
      {"null text", [](ISetupTextWriter* w, Pair*) { return w->PutFormat("%s", static_cast<const char*>(nullptr)); }},
      {"length modifier", [](ISetupTextWriter* w, Pair*) { return w->PutFormat("%lu", 7u); }},
      {"pointer directive", [](ISetupTextWriter* w, Pair*) { return w->PutFormat("%n", 7); }},
      {"cut directive", [](ISetupTextWriter* w, Pair*) { return w->PutFormat("%-", 7); }},
      {"formatter under %s", [](ISetupTextWriter* w, Pair* p) { return w->PutFormat("%s", p); }},
      {"text under %j", [](ISetupTextWriter* w, Pair*) { return w->PutFormat("%j", "x"); }},
      {"formatter refuses", [](ISetupTextWriter* w, Pair* p) { return w->PutFormat("{%j}", p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupTextRecorder writer;
    EXPECT_FALSE(c.write(&writer, &refusing));
  }

  SetupTextRecorder writer;
  // The first call, which flushes "1", is refused, so PutFormat returns false even though
  // formatting succeeded.
  writer.failAt = 0;
  EXPECT_FALSE(writer.PutFormat("%u", 1u)) << "the writer's refusal is the answer";
}

}  // namespace
