// Runs the calculator on designs with speaker equalisers and speaker
// processors, as a user does.

#include <gtest/gtest.h>

#include <string>

#include "shell/talvor_run_fixture.h"

namespace {

class SpeakerDesign : public TalvorRunFixture {
 protected:
  void SetUp() override {
    TalvorRunFixture::SetUp();
    example_ = Read(VELMIRA_SOURCE_DIR "/examples/speaker_processor.txt");
    ASSERT_FALSE(example_.empty());
  }
  // The example with its first from replaced by to.
  std::string With(const std::string& from, const std::string& to) const { return Replace(example_, from, to); }
  static std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }
  std::string example_;
};

TEST_F(SpeakerDesign, TheShippedExampleIsCalculated) {
  // The DSP runs the processor's gain, a filter procedure with its edges
  // and band pass, its one-tap delay, a second filter procedure with the
  // three preset filters and the two-way edges, and the bass array's 4-tap
  // delay: two delay lines of 576000 bytes each.
  EXPECT_EQ(Run(VELMIRA_SOURCE_DIR "/examples/speaker_processor.txt"), 0) << log_;
  EXPECT_EQ(report_, "CORE_BUILD=1234\nDSP=10298/20150\nDELAY=1152000/16777216\n");
}

TEST_F(SpeakerDesign, RefusedStatementsStopTheRun) {
  struct Case {
    const char* name;
    std::string design;
    const char* logged;
  };
  const Case cases[] = {
      {"unknown preset", With("SPEAKEREQ {2Way: Main}", "SPEAKEREQ {2Way: Nope}"),
       " !! Load error  'Main (4) {\"Main\"} : SPEAKEREQ {2Way: Nope}'"},
      {"unknown layout", With("SPEAKEREQ {Single, Fill}", "SPEAKEREQ {3Way, Fill}"),
       " !! Load error  'Fill (5) {\"Fill\"} : SPEAKEREQ {3Way, Fill}'"},
      {"a preset of another layout", With("SPEAKEREQ {Single, Fill}", "SPEAKEREQ {Single, Main}"),
       " !! Load error  'Fill (5) {\"Fill\"} : SPEAKEREQ {Single, Main}'"},
      {"ten processor bands", With("SPPROC {2}:", "SPPROC {10}:"), " !! Load error  'Voicing (3) {\"Voicing\"} : SPPROC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunText(c.design), 1);
    EXPECT_EQ(report_, "");
    EXPECT_NE(log_.find(c.logged), std::string::npos) << log_;
  }
}

TEST_F(SpeakerDesign, AOneBandProcessorLoadsButItsFilterCannotBeBuilt) {
  const std::string design =
      Replace(With("SPPROC {2}:", "SPPROC {1}:"), ":{3150.0, 2.0, 1.5, -6.0, Band, OFF}", "");
  EXPECT_EQ(RunText(design), 1);
  EXPECT_EQ(report_, "");
  EXPECT_EQ(log_.find(" !! Load error"), std::string::npos) << log_;
  EXPECT_NE(log_.find("Filter 'Voicing/BandPass' has 1 band(s): a filter needs at least two bands\n"
                      "Error @ Totalizer::Init()\n"),
            std::string::npos)
      << log_;
}

}  // namespace
