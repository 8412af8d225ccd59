/*
 * Checks how the module factory turns a MODULE statement's type word into a module. It tests the
 * two table lookups alone, then CreateGUIModule refusing words it cannot place, then a whole
 * design load failing on such a word. Each case runs under SCOPED_TRACE, so a failing expectation
 * names its input.
 */
#include "dspbuild/module_factory.h"

#include <gtest/gtest.h>

#include <string>

#include "dspbuild/module_factory_tables.h"
#include "config/build_entry.h"
#include "config/config_text_cursor.h"
#include "config/log_capture.h"
#include "config/qex_config_interfaces.h"
#include "dspbuild/module_interfaces.h"
#include "control/action_interfaces.h"

namespace {

// Matching is case-sensitive and by prefix: "Pk" finds the same processing row as "PkRMS", while
// "Gain" and "PKRMS" find none. One word can hit both tables, as "A" gives I/O row 3 and
// processing row 0, and "S" gives rows 6 and 5.
TEST(ModuleFactory, TypeWordsSelectTheirRows) {
  struct Case {
    const char* word;
    int32_t io;          // row in the I/O table, -1 when none
    int32_t processing;  // row in the processing table, -1 when none
  };
  const Case cases[] = {
      {"GAIN", -1, 1},      {"Gain", -1, -1},     {"I", 2, -1},         {"A", 3, 0},
      {"MATRIX", -1, 8},    {"MATRIXH", -1, 9},   {"MATRIXMIXER", -1, 8}, {"S", 6, 5},
      {"G", 10, 1},         {"D", -1, 10},        {"ME", -1, 16},       {"PkRMS", -1, 25},
      {"PKRMS", -1, -1},    {"Pk", -1, 25},       {"4IN4OUT", 0, -1},   {"4IN4OUT_", 1, -1},
      {"PEQ", -1, 6},       {"SIGNAL", -1, 5},    {"TONECTRLEQ", -1, 14}, {"", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(FindIOModuleType(c.word), c.io);
    EXPECT_EQ(FindProcessingModuleType(c.word), c.processing);
  }
}

TEST(ModuleFactory, RefusesWithoutAKnownTypeWord) {
  struct Case {
    const char* rest;
    const char* log;
  };
  const Case cases[] = {
      {"", ""},
      {": GAIN", ""},
      {"Gain LEVEL=0", ""},
      {"NOSUCH", ""},
  };
  // Each refusal must leave the module null and write nothing to the log, whether the type word is
  // missing, follows a colon, has the wrong case or is unknown.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    LogCapture log;
    Ref<IAction> action;
    Ref<IGUIModule> module;
    EXPECT_FALSE(CreateGUIModule("m1", ConfigTextCursor("", true), -1, ConfigTextCursor(c.rest, true),
                                 nullptr, nullptr, &action, &module));
    EXPECT_FALSE(module);
    EXPECT_EQ(log.Text(), c.log);
  }
}

// A word the factory does not know fails the design's load at that
// statement: the record names the MODULE section and the module's number,
// and the log quotes the statement.
TEST(ModuleFactory, AnUnknownTypeFailsTheLoadAtItsStatement) {
  const char* statements[] = {"m1(7) : NOSUCH LEVEL=0", "m1(7) : Gain LEVEL=0"};
  for (const char* statement : statements) {
    SCOPED_TRACE(statement);
    // The statement is wrapped in a design whose other sections are empty, so the failure record
    // and the quoted log line point at this statement.
    const std::string text = std::string("[MISC]DSP=1;[CARDS][CREATOR][MODULE]") + statement + ";[CONNECTION]";
    LoadErrorRecord record;
    Ref<IQexConfigSetup> config;
    LogCapture log;
    EXPECT_FALSE(BuildDesign(0, 160, text.c_str(), &record, nullptr, &config));
    EXPECT_FALSE(config);
    EXPECT_EQ(record.section, 2);
    EXPECT_EQ(record.code, 2);
    EXPECT_EQ(record.moduleId, 7);
    const std::string logged = log.Text();
    EXPECT_NE(logged.find(std::string(" !! Load error  '") + statement + "'\n"), std::string::npos) << logged;
  }
}

}  // namespace
