// Loading whole design texts through the build entry, with doubles for the
// module families, terminals, connections, optimizer and action macros.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "config/build_entry.h"
#include "config/loader_test_doubles.h"
#include "config/log_capture.h"
#include "config/qex_config_interfaces.h"
#include "config/qex_configuration.h"
#include "config/trace_log.h"
#include "io/io_card.h"
#include "params/eq_setup_interfaces.h"

namespace {

using loader_doubles::Last;

// The record starts as all -1, so a load that writes nothing shows "{-1,-1,-1,-1}", which the
// tables call "untouched".
struct LoadResult {
  bool ok = false;
  LoadErrorRecord record{-1, -1, -1, -1};
  std::string log;
  Ref<IQexConfigSetup> config;
};

// A stack-held sink: reference counting and QueryInterface are stubs, and only Step calls are
// counted.
class CountingSink : public IProgressNotify2 {
 public:
  HRESULT QueryInterface(const IID&, void**) override { return E_NOTIMPL; }
  uint32_t AddRef() override { return 0; }
  uint32_t Release() override { return 0; }
  bool SetRange(int32_t) override { return true; }
  bool SetPosition(int32_t) override { return true; }
  bool Step() override { return ++steps, true; }
  bool Finish() override { return true; }
  int steps = 0;
};

// Resets the doubles and captures the log around one build. The push_back gives the text a second
// closing NUL after the one c_str supplies. A full build passes serial 9600, 7, 1; otherwise
// BuildDesign's fixed defaults apply.
LoadResult Load(const std::string& text, bool full = false, int32_t presetDsps = 0,
                IProgressNotify2* sink = nullptr) {
  loader_doubles::Reset();
  LoadResult r;
  LogCapture log;
  std::string buffer = text;
  buffer.push_back('\0');
  CountingSink defaultSink;
  IProgressNotify2* s = sink ? sink : &defaultSink;
  if (full) {
    SerialPortSettings serial{9600, 7, 1};
    r.ok = BuildDesignFull(presetDsps, 160, buffer.c_str(), &serial, &r.record, s, &r.config);
  } else {
    r.ok = BuildDesign(presetDsps, 160, buffer.c_str(), &r.record, s, &r.config);
  }
  // Capture stops before the text is read, so lines written after the load are not counted.
  log.Stop();
  r.log = log.Text();
  return r;
}

// Prints the record in field order as {reserved,section,code,moduleId}.
std::string Rec(const LoadErrorRecord& r) {
  char text[64];
  std::snprintf(text, sizeof text, "{%d,%d,%d,%d}", r.reserved, r.section, r.code, r.moduleId);
  return text;
}

// Empty CARDS, CREATOR, MODULE and CONNECTION sections; after a MISC section with a usable DSP
// count this gives a design that loads.
const std::string kMinimalTail = "[CARDS]\n[CREATOR]\n[MODULE]\n[CONNECTION]\n";

// Records read as {reserved, section, code, moduleId}. "missing CARDS" gives section 1 with code
// 4, and "factory refuses" carries module id 7 from "m1(7)". "missing CREATOR still loads"
// succeeds yet writes {0,10,4,0}: a record can be written without the load failing.
TEST(DesignLoad, ErrorRecordsAndLogLines) {
  struct Case {
    const char* name;
    std::string text;
    bool ok;
    std::string record;        // "{...}" or "untouched"
    std::string logContains;   // a line the log must hold
  };
  const Case cases[] = {
      {"no section header", "DSP=1;", false, "{0,0,9,0}", ""},
      {"minimal design", "[MISC]DSP=1;" + kMinimalTail, true, "untouched", "No GROUP section.\n"},
      {"no DSP count", "[MISC]\n" + kMinimalTail, false, "{0,3,9,0}", "Not specified number of DSPs.\n"},
      {"DSP=0", "[MISC]DSP=0;" + kMinimalTail, false, "{0,3,9,0}", "Not specified number of DSPs.\n"},
      // MISC takes any count but 0; the build refuses those the processor
      // cannot have.
      {"DSP=5 fails the build", "[MISC]DSP=5;" + kMinimalTail, false, "{0,0,9,0}", ""},
      {"DSP=-1 fails the build", "[MISC]DSP=-1;" + kMinimalTail, false, "{0,0,9,0}", ""},
      {"EQ and HIGH are prefixes", "[MISC]DSP=1;EQ=HIGH;" + kMinimalTail, true, "untouched", ""},
      {"MAX refused", "[MISC]DSP=1;EQ_OPTIMIZATION=MAX;" + kMinimalTail, false, "{0,14,2,0}",
       " !! Load error  'EQ_OPTIMIZATION=MAX'\n"},
      {"unknown MISC key", "[MISC]DSP=1; COLOUR=red ;" + kMinimalTail, false, "{0,14,2,0}",
       " !! Load error  'COLOUR=red'\n"},
      {"missing CARDS", "[MISC]DSP=1;[CREATOR][MODULE][CONNECTION]", false, "{0,1,4,0}", ""},
      {"missing MODULE", "[MISC]DSP=1;[CARDS][CREATOR][CONNECTION]", false, "{0,2,4,0}", ""},
      {"missing CONNECTION", "[MISC]DSP=1;[CARDS][CREATOR][MODULE]", false, "{0,3,4,0}", ""},
      {"missing CREATOR still loads", "[MISC]DSP=1;[CARDS][MODULE][CONNECTION]", true, "{0,10,4,0}", ""},
      {"SLOT9 refused", "[MISC]DSP=1;[CARDS]SLOT9=8IN;[CREATOR][MODULE][CONNECTION]", false, "{0,1,2,0}",
       " !! Load error  'SLOT9=8IN'\n"},
      {"GPSLOT3 refused", "[MISC]DSP=1;[CARDS]GPSLOT3=GPIO;[CREATOR][MODULE][CONNECTION]", false,
       "{0,1,2,0}", ""},
      {"lower-case slot1 refused", "[MISC]DSP=1;[CARDS]slot1=8IN;[CREATOR][MODULE][CONNECTION]", false,
       "{0,1,2,0}", ""},
      {"SLOT1= makes no card", "[MISC]DSP=1;[CARDS]SLOT1=;[CREATOR][MODULE][CONNECTION]", true,
       "untouched", ""},
      {"unknown card", "[MISC]DSP=1;[CARDS]SLOT1=surround;[CREATOR][MODULE][CONNECTION]", false,
       "{0,1,2,0}", "Undefined AUDIO card type 'surround'\n"},
      {"sections in any order", "[CONNECTION][MODULE][CREATOR][CARDS][MISC]DSP=2;", true, "untouched", ""},
      {"lower-case section name is another section", "[MISC]DSP=1;[cards][CREATOR][MODULE][CONNECTION]",
       false, "{0,1,4,0}", ""},
      {"header with blanks and a second word", "[ MISC extra ]DSP=1;" + kMinimalTail, true, "untouched", ""},
      {"brackets of punctuation are no header", "[+-][MISC]DSP=1;" + kMinimalTail, true, "untouched", ""},
      {"no module name", "[MISC]DSP=1;[CARDS][CREATOR][MODULE] (3) : IO;[CONNECTION]", false,
       "{0,2,4,0}", ""},
      {"factory refuses", "[MISC]DSP=1;[CARDS][CREATOR][MODULE]m1(7) : FAIL;[CONNECTION]", false,
       "{0,2,2,7}", " !! Load error  'm1(7) : FAIL'\n"},
      {"no punctuation before type", "[MISC]DSP=1;[CARDS][CREATOR][MODULE]m1 IO;[CONNECTION]", false,
       "{0,2,2,0}", ""},
      {"module number too large", "[MISC]DSP=1;[CARDS][CREATOR][MODULE]m1(99999999999):IO;[CONNECTION]",
       false, "{0,2,4,0}", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadResult r = Load(c.text);
    EXPECT_EQ(r.ok, c.ok) << r.log;
    // Failure and a null configuration must go together, in both directions.
    EXPECT_EQ(r.ok, static_cast<bool>(r.config)) << "the configuration is handed out only on success";
    const std::string expected = c.record == "untouched" ? "{-1,-1,-1,-1}" : c.record;
    EXPECT_EQ(Rec(r.record), expected);
    if (!c.logContains.empty()) {
      EXPECT_NE(r.log.find(c.logContains), std::string::npos) << r.log;
    }
  }
}

// In a minimal design only the SpeakerEQ, ArrayEQ and GROUP steps write to the log, each noting
// its absent section.
TEST(DesignLoad, LogOfAMinimalDesignNamesEverySectionStep) {
  LoadResult r = Load("[MISC]DSP=1;" + kMinimalTail);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.log, "Loading SpeakerEQ.\nNo SpeakerEQ section.\nLoading ArrayEQ.\nNo ArrayEQ section.\n"
                   "Loading GROUP.\nNo GROUP section.\n");
}

// The optimizer double records the DSP count it was given. The first available figure is checked
// against that count, so the preset count, when non-zero, is seen to win over MISC.
TEST(DesignLoad, DspCountRules) {
  struct Case {
    std::string misc;
    int32_t preset;
    int32_t optimizerDsps;
  };
  const Case cases[] = {
      {"DSP=2;DSP=3;", 0, 2},  // the second statement is accepted unread
      {"DSP=3;", 2, 2},        // a preset count makes DSP statements no-ops
      {"DSP = 4 ;", 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.misc);
    LoadResult r = Load("[MISC]" + c.misc + kMinimalTail, false, c.preset);
    EXPECT_TRUE(r.ok) << r.log;
    EXPECT_EQ(Last().optimizerDspCount, c.optimizerDsps);
    uint32_t used[3], available[3];
    ASSERT_TRUE(r.config->GetResourceUsage(used, available));
    EXPECT_EQ(available[0], 20150u * static_cast<uint32_t>(c.optimizerDsps));
  }
}

// A failing CARDS statement does not stop the later steps: the connection still reaches the
// doubles, while the record points at section 1 with code 2.
TEST(DesignLoad, FailingCardStatementStillLoadsModulesAndConnections) {
  LoadResult r = Load(
      "[MISC]DSP=1;\n[CARDS]SLOT9=8IN;\n[CREATOR]\n"
      "[MODULE]\n src : SRC;\n dst : SINK;\n"
      "[CONNECTION]\n c1 : src(B1), dst(A1);\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(Rec(r.record), "{0,1,2,0}");
  EXPECT_EQ(Last().connections, (std::vector<std::string>{"src.B1->dst.A1"}));
  EXPECT_NE(r.log.find(" !! Load error  'SLOT9=8IN'\n"), std::string::npos);
}

// Blanks are dropped from module names ("In Put" becomes "InPut"), a quoted name keeps its ';', a
// braced text gives a second way to find the module, and the number in parentheses is its id.
// Connections name terminals in parentheses or braces alike. Setup actions follow the order of
// definition.
TEST(DesignLoad, ModulesRegisterAndAddTheirSetupActionsInOrder) {
  LoadResult r = Load(
      "[MISC]DSP=1;[CARDS][CREATOR]\n"
      "[MODULE]\n"
      " In Put (4) {\"front\"} : SRC;\n"
      " \"mix;er\" : IO;\n"
      " out { \"back\" } (9) : SINK;\n"
      "[CONNECTION]\n"
      " c : InPut(B1), \"mix;er\"{A1};\n"
      " d : \"mix;er\" {B1} , out(A1);\n");
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(Last().macroActions, (std::vector<std::string>{"InPut", "mix;er", "out"}));
  EXPECT_EQ(Last().connections, (std::vector<std::string>{"InPut.B1->mix;er.A1", "mix;er.B1->out.A1"}));
  // Quantized in name order.
  EXPECT_EQ(Last().quantized, (std::vector<std::string>{"InPut/Q", "mix;er/Q", "out/Q"}));
  Ref<IGUIModule> m;
  EXPECT_TRUE(r.config->FindModuleById(4, &m));
  EXPECT_STREQ(m->GetName(), "InPut");
  EXPECT_TRUE(r.config->FindModule("back", true, &m));
  EXPECT_STREQ(m->GetName(), "out");
  EXPECT_FALSE(r.config->FindModuleById(5, &m));
}

// Every connection fault records section 3 with code 2, and a duplicate number carries that number
// as the module id. The load after the loop checks that an undefined module is reported exactly
// once, in each of the two log forms.
TEST(DesignLoad, DuplicatesAndBadConnectionsAreReported) {
  struct Case {
    const char* name;
    std::string modules, connections;
    std::string record;
    std::vector<std::string> logLines;
  };
  const Case cases[] = {
      {"duplicate name", "a:SRC; a:SINK;", "", "{0,2,2,0}", {" Module name 'a' duplicated.\n"}},
      {"duplicate number", "a(3):SRC; b(3):SINK;", "", "{0,2,2,3}", {" Module ID 3 duplicated.\n"}},
      {"undefined module", "a:SRC;", "c: a(B1), nobody(A1);", "{0,3,2,0}",
       {"Module name 'nobody' in CONNECTION section was not defined.\n",
        " !! Load error  'c: a(B1), nobody(A1)'\n"}},
      {"two outputs", "a:SRC; b:SRC; s:SINK;", "c: a(B1), b(B1), s(A1);", "{0,3,2,0}", {}},
      {"no output", "s:SINK; t:SINK;", "c: s(A1), t(A1);", "{0,3,2,0}", {}},
      {"single terminal", "a:SRC;", "c: a(B1);", "{0,3,2,0}", {}},
      {"unknown terminal", "a:SRC; s:SINK;", "c: a(B7), s(A1);", "{0,3,2,0}", {}},
      {"input already fed", "a:SRC; b:SRC; s:SINK;", "c: a(B1), s(A1); d: b(B1), s(A1);", "{0,3,2,0}",
       {" conflict connection :  !! Load error  'd: b(B1), s(A1)'\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadResult r = Load("[MISC]DSP=1;[CARDS][CREATOR][MODULE]" + c.modules + "[CONNECTION]" + c.connections);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(Rec(r.record), c.record);
    for (const std::string& line : c.logLines) EXPECT_NE(r.log.find(line), std::string::npos) << r.log;
  }
  // Exactly one "not defined" line and one load-error line for an undefined module.
  LoadResult r = Load("[MISC]DSP=1;[CARDS][CREATOR][MODULE]a:SRC;[CONNECTION]c: a(B1), nobody(A1);");
  EXPECT_EQ(r.log.find("was not defined"), r.log.rfind("was not defined"));
  EXPECT_EQ(r.log.find("Load error"), r.log.rfind("Load error"));
}

// Dropping blanks makes "Main Out" collide with "MainOut", and "a + b - c" is found as "a+b-c",
// with '+' and '-' kept.
TEST(DesignLoad, ModuleNamesDropBlanksAndKeepPlusAndMinus) {
  LoadResult r = Load("[MISC]DSP=1;[CARDS][CREATOR][MODULE] Main Out : SRC; MainOut : SINK; a + b - c : SRC;"
                      "[CONNECTION]");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.log.find(" Module name 'MainOut' duplicated.\n"), std::string::npos);
  Ref<IGUIModule> m;
  ASSERT_TRUE(r.config == nullptr);
  LoadResult ok = Load("[MISC]DSP=1;[CARDS][CREATOR][MODULE] a + b - c : SRC;[CONNECTION]");
  ASSERT_TRUE(ok.ok);
  EXPECT_TRUE(ok.config->FindModule("a+b-c", false, &m));
}

// Only the second CARDS section survives, so slot index 0 is empty and SLOT2 sits at index 1. The
// "[CONNECTION]" inside the braces, quotes and comment does not split the MODULE section, so m is
// still defined.
TEST(DesignLoad, SectionFrame) {
  // A '[' inside braces or quotes is no header; two CARDS sections: the
  // second wins.
  LoadResult r = Load(
      "[MISC]DSP=1;\n[CARDS]SLOT1=8IN;\n[CARDS]SLOT2=8OUT;\n[CREATOR]\n"
      "[MODULE] m {\"[CONNECTION]\" [x]} : SRC; # [CONNECTION] in a comment\n"
      "[CONNECTION]\n");
  ASSERT_TRUE(r.ok) << r.log;
  Ref<IIOCard> card;
  EXPECT_FALSE(r.config->GetCardInSlot(0, &card));
  ASSERT_TRUE(r.config->GetCardInSlot(1, &card));
  EXPECT_EQ(card->GetCardId(), 0xA0010005u);
  Ref<IGUIModule> m;
  EXPECT_TRUE(r.config->FindModule("m", false, &m));
}

TEST(DesignLoad, StatementSplitting) {
  // "a;;b" is three statements: the empty middle one is rejected by MISC.
  LoadResult r = Load("[MISC]DSP=1;;EQ=HIGH" + kMinimalTail);
  EXPECT_FALSE(r.ok);
  // The empty statement is logged with empty quotes.
  EXPECT_NE(r.log.find(" !! Load error  ''\n"), std::string::npos) << r.log;
  // A ';' followed only by blanks and a comment adds nothing.
  EXPECT_TRUE(Load("[MISC]DSP=1;  # done\n" + kMinimalTail).ok);
  // The last statement needs no ';'.
  EXPECT_TRUE(Load("[MISC]DSP=1\n" + kMinimalTail).ok);
}

// The doubles throw during quantizing, and Load catches it: the record shows code 3 against the
// build section with no module.
TEST(DesignLoad, ExceptionRecordsErrorThree) {
  loader_doubles::Reset();
  LoadResult r;
  {
    std::string text = "[MISC]DSP=1;[CARDS][CREATOR][MODULE]m(5):SRC;[CONNECTION]";
    CountingSink sink;
    // Throw from inside the build step.
    loader_doubles::Last().throwInQuantize = true;
    r.ok = BuildDesign(0, 160, text.c_str(), &r.record, &sink, &r.config);
  }
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(Rec(r.record), "{0,0,3,0}");
}

// A failed Optimize records code 9 against the build section.
TEST(DesignLoad, OptimizerFailureRecordsNine) {
  loader_doubles::Reset();
  loader_doubles::Last().failOptimize = true;
  std::string text = "[MISC]DSP=1;" + kMinimalTail;
  LoadErrorRecord record{-1, -1, -1, -1};
  CountingSink sink;
  Ref<IQexConfigSetup> config;
  EXPECT_FALSE(BuildDesign(0, 160, text.c_str(), &record, &sink, &config));
  EXPECT_EQ(Rec(record), "{0,0,9,0}");
}

// Three stages checked: step counts, a full build with two collections, and one where the
// optimizer offers only one.
TEST(DesignLoad, ProgressStepsAndFullBuild) {
  CountingSink sink;
  LoadResult r = Load("[MISC]DSP=2;" + kMinimalTail, false, 0, &sink);
  ASSERT_TRUE(r.ok);
  // Two around the split, eight section steps, three from the build.
  EXPECT_EQ(sink.steps, 13);

  // A full build builds one processor per collection.
  loader_doubles::Reset();
  loader_doubles::Last().collectionsOffered = 2;
  std::string text = "[MISC]DSP=2;" + kMinimalTail;
  LoadErrorRecord record{};
  CountingSink fullSink;
  Ref<IQexConfigSetup> config;
  SerialPortSettings serial{9600, 7, 1};
  ASSERT_TRUE(BuildDesignFull(0, 160, text.c_str(), &serial, &record, &fullSink, &config));
  // A full build adds one step per processor, so two collections give 15.
  EXPECT_EQ(fullSink.steps, 15);
  Ref<IProcessor> processor;
  EXPECT_TRUE(config->GetProcessor(1, &processor));
  EXPECT_FALSE(config->GetProcessor(2, &processor));

  // The build takes the collections the optimizer has, up to the first it
  // does not.
  loader_doubles::Reset();
  loader_doubles::Last().collectionsOffered = 1;
  Ref<IQexConfigSetup> partial;
  ASSERT_TRUE(BuildDesignFull(0, 160, text.c_str(), &serial, &record, &fullSink, &partial));
  EXPECT_TRUE(partial->GetProcessor(0, &processor));
  EXPECT_FALSE(partial->GetProcessor(1, &processor));
}

// A calculate-only build makes no processors, yet it keeps the default preset and the resource
// figures. GetResourceUsage accepts a null used array.
TEST(DesignLoad, CalculateOnlyHoldsNoProcessorsAndKeepsTheDefaultPreset) {
  LoadResult r = Load("[MISC]DSP=1;" + kMinimalTail);
  ASSERT_TRUE(r.ok);
  Ref<IProcessor> processor;
  EXPECT_FALSE(r.config->GetProcessor(0, &processor));
  Ref<IAction> preset;
  EXPECT_TRUE(r.config->FindPreset("%%DEFAULT_PRESET%%", &preset));
  uint32_t available[3] = {0, 0, 0};
  EXPECT_TRUE(r.config->GetResourceUsage(nullptr, available));
  EXPECT_EQ(available[1], 0x1000000u);
}

// A single-layout preset: 37 words.
std::string SpeakerPreset(const std::string& head, const char* firstWord) {
  // The head goes in the first braces, and the first word opens the second pair.
  std::string text = "{" + head + "}, {" + firstWord;
  // Adds 36 zero words after the first, for 37 in all.
  for (int i = 1; i < 37; ++i) text += ", 0";
  return text + "};\n";
}

// A successful row checks the order of the step lines. Each row also checks that a "No X section."
// line appears exactly when that section's header is absent from the text.
TEST(DesignLoad, SpeakerEQAndArrayEQSections) {
  struct Case {
    const char* name;
    std::string sections;
    bool ok;
    std::string record;  // "{...}" or "untouched"
    std::string logContains;
    bool loadErrorLine;
  };
  const Case cases[] = {
      {"both sections", "[SpeakerEQ]\n" + SpeakerPreset("1, Lobby", "A5") + "[ArrayEQ]\n{2, 30, 1.5, 7, 8};\n{1, 45, 0, 0, 0};\n",
       true, "untouched", "Loading SpeakerEQ.\nLoading ArrayEQ.\nLoading GROUP.\n", false},
      {"empty sections", "[SpeakerEQ]\n[ArrayEQ]\n", true, "untouched",
       "Loading SpeakerEQ.\nLoading ArrayEQ.\nLoading GROUP.\n", false},
      // A failing step records nothing itself: the load ends with error 9.
      {"two-way preset with 37 words", "[SpeakerEQ]\n" + SpeakerPreset("2, Big", "1") + SpeakerPreset("1, Lobby", "A5"),
       false, "{0,3,9,0}", " !! Load error  '{2, Big}, {1, 0, 0", true},
      {"bad ArrayEQ row", "[ArrayEQ]\n{2, 30, 1.5, 7};\n{1, 45, 0, 0, 0};\n", false, "{0,3,9,0}",
       "Loading ArrayEQ.\nLoading GROUP.\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadResult r = Load(c.sections + "[MISC]DSP=1;" + kMinimalTail);
    EXPECT_EQ(r.ok, c.ok) << r.log;
    EXPECT_EQ(Rec(r.record), c.record == "untouched" ? "{-1,-1,-1,-1}" : c.record);
    EXPECT_NE(r.log.find(c.logContains), std::string::npos) << r.log;
    for (const char* section : {"SpeakerEQ", "ArrayEQ"}) {
      bool present = c.sections.find(std::string("[") + section + "]") != std::string::npos;
      EXPECT_EQ(r.log.find(std::string("No ") + section + " section.") == std::string::npos, present) << r.log;
    }
    EXPECT_EQ(r.log.find(" !! Load error") != std::string::npos, c.loadErrorLine) << r.log;
  }
}

// Inside the brackets of a row or a setting, '#' starts a comment up to the
// end of its line, as everywhere else in a design.
TEST(DesignLoad, CommentsInsideTheBracketsOfRowsAndSettings) {
  // The comments sit inside both brace groups, so Lobby and the word 7 each come after a comment.
  // "A5" reads as 0xA5, as the check below shows.
  std::string preset = "{1, # single layout\n Lobby}, {A5, # first word\n 7";
  for (int i = 2; i < 37; ++i) preset += ", 0";
  preset += "};\n";
  struct Case {
    const char* name;
    std::string sections;  // in front of the MISC section
    std::string creator;
    void (*check)(QexConfiguration*);
  };
  const Case cases[] = {
      {"SpeakerEQ row", "[SpeakerEQ]\n" + preset, "",
       [](QexConfiguration* config) {
         Ref<ISpeakerEQParamSet> presets;
         ASSERT_TRUE(static_cast<IModuleSetup*>(config)->GetSpeakerEQSetup(&presets));
         const SINGLE_PARAM* block = nullptr;
         ASSERT_TRUE(presets->GetParam(-1, "Lobby", -1, &block));
         EXPECT_EQ(block->words[0], 0xA5u);
         EXPECT_EQ(block->words[1], 7u);
       }},
      // The section keeps no rows the rest of the load could show: that it
      // loads is the point.
      {"ArrayEQ row", "[ArrayEQ]\n{2, 30, # angle\n 1.5, 7, 8};\n", "", [](QexConfiguration*) {}},
      {"RS232C setting", "", "RS232C=(BAUDRATE=9600, # slow link\n PARITY=EVEN);\n",
       [](QexConfiguration* config) {
         EXPECT_EQ(config->GetSerialSettings().baudRate, 9600);
         EXPECT_EQ(config->GetSerialSettings().dataBits, 8);
         EXPECT_EQ(config->GetSerialSettings().parity, 1);
       }},
      {"DAYLIGHTSAVING setting", "", "DAYLIGHTSAVING=((2024,3, # spring\n 31,2)(2024,10,27,3)  # autumn\n);\n",
       [](QexConfiguration* config) {
         const std::vector<DaylightSavingPeriod>& periods = config->GetCreatorSettings().periods;
         ASSERT_EQ(periods.size(), 1u);
         EXPECT_EQ(periods[0].start.day, 31);
         EXPECT_EQ(periods[0].start.hour, 2);
         EXPECT_EQ(periods[0].end.month, 10);
       }},
  };
  for (const Case& c : cases) {
    // A comment ends at a CR as at an LF: the design with CR line ends alone
    // loads as its LF twin.
    for (const char lineEnd : {'\n', '\r'}) {
      SCOPED_TRACE(std::string(c.name) + (lineEnd == '\r' ? ", CR line ends" : ", LF line ends"));
      std::string text = c.sections + "[MISC]DSP=1;\n[CARDS]\n[CREATOR]\n" + c.creator + "[MODULE]\n[CONNECTION]\n";
      // Every LF becomes the chosen line end, including those that end the comments.
      std::replace(text.begin(), text.end(), '\n', lineEnd);
      LoadResult r = Load(text);
      ASSERT_TRUE(r.ok) << r.log;
      EXPECT_EQ(Rec(r.record), "{-1,-1,-1,-1}");
      EXPECT_EQ(r.log.find(" !! Load error"), std::string::npos) << r.log;
      // The check reads the settings through the concrete configuration that the build hands out.
      c.check(static_cast<QexConfiguration*>(r.config.get()));
    }
  }
}

// The speaker presets reach modules through IModuleSetup: "Lobby" is looked up with -1 for the
// other two arguments.
TEST(DesignLoad, ModulesFindTheSpeakerPresets) {
  LoadResult r = Load("[SpeakerEQ]" + SpeakerPreset("1, Lobby", "A5") + "[MISC]DSP=1;" + kMinimalTail);
  ASSERT_TRUE(r.ok) << r.log;
  IModuleSetup* setup = static_cast<QexConfiguration*>(r.config.get());
  Ref<ISpeakerEQParamSet> presets;
  ASSERT_TRUE(setup->GetSpeakerEQSetup(&presets));
  const SINGLE_PARAM* block = nullptr;
  ASSERT_TRUE(presets->GetParam(-1, "Lobby", -1, &block));
  EXPECT_EQ(block->words[0], 0xA5u);

  // Without a section the registry is there, empty.
  LoadResult empty = Load("[MISC]DSP=1;" + kMinimalTail);
  ASSERT_TRUE(empty.ok);
  setup = static_cast<QexConfiguration*>(empty.config.get());
  ASSERT_TRUE(setup->GetSpeakerEQSetup(&presets));
  // Without a SpeakerEQ section the registry still exists, but the lookup finds nothing.
  EXPECT_FALSE(presets->GetParam(0, nullptr, -1, &block));
}

}  // namespace
