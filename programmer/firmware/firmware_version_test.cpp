/*
 * Tests the version rules and Compare from outside, using only the public creators and rules.
 * Parse runs one rule and reduces its result to the fields a table row checks. Each table loop
 * runs its rows under SCOPED_TRACE, so a failure names the family and text. The Compare cases are
 * built while their array is initialized, and every "N/A" case uses the one shared object.
 */
#include "programmer/firmware/firmware_version.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/step_test_support.h"

namespace {

using Rule = bool (*)(std::string_view, Ref<IFirmwareVersion>*);

struct Parsed {
  bool ok = false;
  bool isNew = false;
  // For the old form GetMajorMinor writes nothing, so `a` is filled from GetBuildNumber afterwards
  // and `b` stays 0.
  uint32_t a = 0;  // major, or the build number
  uint32_t b = 0;  // minor
  std::string text;
};

Parsed Parse(Rule rule, std::string_view text) {
  Parsed p;
  Ref<IFirmwareVersion> v;
  p.ok = rule(text, &v);
  // A failed rule leaves only `ok` set, so rows expecting failure check nothing else.
  if (!p.ok) return p;
  uint32_t build = 0;
  p.isNew = v->GetMajorMinor(&p.a, &p.b);
  // Every version answers true to exactly one of GetMajorMinor and GetBuildNumber, so the two
  // results must differ.
  EXPECT_NE(p.isNew, v->GetBuildNumber(&build)) << "a version has exactly one form";
  if (!p.isNew) p.a = build;
  EXPECT_TRUE(v->GetText(&p.text));
  return p;
}

TEST(FirmwareVersionRules, ReadVersionTextsOfEveryFamily) {
  struct Case {
    const char* family;
    Rule rule;
    const char* text;
    bool ok;
    bool isNew;
    uint32_t a, b;
    const char* shown;
  };
  // `shown` is the version's own GetText, not the input: "v1.2" comes back as "v1.002", and every
  // build-0 result reads "[Unknown]".
  const Case cases[] = {
      // The common rule: major.minor, then build numbers, else unknown.
      {"qex", ParseVersionTextForQex, "v1.002", true, true, 1, 2, "v1.002"},
      {"qex", ParseVersionTextForQex, "v1.2", true, true, 1, 2, "v1.002"},
      {"qex", ParseVersionTextForQex, "V12.345", true, true, 12, 345, "v12.345"},
      {"qex", ParseVersionTextForQex, "v1.2.3", true, true, 1, 2, "v1.002"},
      {"qex", ParseVersionTextForQex, "v.5", true, true, 0, 5, "v0.005"},
      {"qex", ParseVersionTextForQex, "v1.2345", true, true, 1, 2345, "v1.2345"},
      {"qex", ParseVersionTextForQex, "build_57", true, false, 57, 0, "build 57"},
      {"qex", ParseVersionTextForQex, "BUILD 57", true, false, 57, 0, "build 57"},
      {"qex", ParseVersionTextForQex, "Build_0057x", true, false, 57, 0, "build 57"},
      {"qex", ParseVersionTextForQex, "build_", true, false, 0, 0, "[Unknown]"},
      {"qex", ParseVersionTextForQex, "build57", true, false, 0, 0, "[Unknown]"},
      {"qex", ParseVersionTextForQex, "test", true, false, 0, 0, "[Unknown]"},
      {"qex", ParseVersionTextForQex, "v12", true, false, 0, 0, "[Unknown]"},
      {"qex", ParseVersionTextForQex, "1.2", true, false, 0, 0, "[Unknown]"},
      {"qex", ParseVersionTextForQex, "", true, false, 0, 0, "[Unknown]"},
      // Numbers beyond the range of int stop at its bound rather than wrap at random.
      {"qex", ParseVersionTextForQex, "v99999999999.1", true, true, 2147483647, 1, "v2147483647.001"},
      {"harva", ParseVersionTextForHarva, "v2.10", true, true, 2, 10, "v2.010"},
      {"harva", ParseVersionTextForHarva, "build 900", true, false, 900, 0, "build 900"},
      {"mirel", ParseVersionTextForMirel, "v1.20", true, true, 1, 20, "v1.020"},
      {"mirel", ParseVersionTextForMirel, "build_42", true, false, 42, 0, "build 42"},
      // The KV-13 rule: one-digit minors, no build numbers, and it can fail.
      {"wrendal", ParseVersionTextForWrendal, "v23", true, true, 2, 3, "v2.3"},
      {"wrendal", ParseVersionTextForWrendal, "V2.3", true, true, 2, 3, "v2.3"},
      {"wrendal", ParseVersionTextForWrendal, "v2.10", true, true, 2, 10, "v2.10"},
      {"wrendal", ParseVersionTextForWrendal, "v7", true, true, 0, 7, "v0.7"},
      {"wrendal", ParseVersionTextForWrendal, "2.3", true, true, 0, 0, "v0.0"},
      {"wrendal", ParseVersionTextForWrendal, "build_5", true, true, 0, 0, "v0.0"},
      {"wrendal", ParseVersionTextForWrendal, "7", false, false, 0, 0, ""},
      {"wrendal", ParseVersionTextForWrendal, "v", false, false, 0, 0, ""},
      {"wrendal", ParseVersionTextForWrendal, "", false, false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " '" + c.text + "'");
    const Parsed p = Parse(c.rule, c.text);
    // ASSERT_EQ ends the whole test at the first wrong success flag, because the remaining checks
    // would read an empty result.
    ASSERT_EQ(p.ok, c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(p.isNew, c.isNew);
    EXPECT_EQ(p.a, c.a);
    // Old-form rows carry 0 in `b` without meaning, so `b` is compared only for the new form.
    if (c.isNew) {
      EXPECT_EQ(p.b, c.b);
    }
    EXPECT_EQ(p.text, c.shown);
  }
}

TEST(FirmwareVersionRules, FailedRuleLeavesTheOutParameterAlone) {
  Ref<IFirmwareVersion> keep;
  ASSERT_TRUE(GetFirmwareVersionNA(&keep));
  Ref<IFirmwareVersion> out = keep;
  // "3" is one character, so the KV-13 rule fails at its length check; `out` must still hold the
  // object it held before.
  EXPECT_FALSE(ParseVersionTextForWrendal("3", &out));
  EXPECT_EQ(out.get(), keep.get());
}

// Each helper builds one version and requires both a successful creator and a set reference.
Ref<IFirmwareVersion> NewQex(uint32_t major, uint32_t minor) {
  Ref<IFirmwareVersion> v;
  RequireStep(CreateFirmwareVersionForQexNew(major, minor, &v) && v);
  return v;
}
Ref<IFirmwareVersion> OldMirel(uint32_t build) {
  Ref<IFirmwareVersion> v;
  RequireStep(CreateFirmwareVersionForMirelOld(build, &v) && v);
  return v;
}
Ref<IFirmwareVersion> NewWrendal(uint32_t major, uint32_t minor) {
  Ref<IFirmwareVersion> v;
  RequireStep(CreateFirmwareVersionForWrendalNew(major, minor, &v) && v);
  return v;
}
Ref<IFirmwareVersion> NA() {
  Ref<IFirmwareVersion> v;
  RequireStep(GetFirmwareVersionNA(&v) && v);
  return v;
}

// The sign is read from the receiver's side, with 1 meaning the argument is newer. "new against
// old" gives -1 because Qex 0.0 outranks any build number, and "unknown against N/A" gives 0
// because N/A reports build 0.
TEST(FirmwareVersionCompare, AnswersWhetherTheOtherVersionIsNewer) {
  struct Case {
    const char* what;
    Ref<IFirmwareVersion> self;
    Ref<IFirmwareVersion> other;
    int32_t expected;
  };
  const Case cases[] = {
      {"newer major", NewQex(1, 9), NewQex(2, 0), 1},
      {"newer minor", NewQex(1, 9), NewQex(1, 10), 1},
      {"same", NewQex(1, 2), NewQex(1, 2), 0},
      {"older minor", NewQex(1, 10), NewQex(1, 9), -1},
      {"older major", NewQex(2, 0), NewQex(1, 999), -1},
      {"numbers alone across families", NewQex(2, 3), NewWrendal(2, 3), 0},
      {"numbers compare unsigned", NewQex(2147483647, 0), NewQex(1, 0), -1},
      {"new against old", NewQex(0, 0), OldMirel(900), -1},
      {"old against new", OldMirel(900), NewQex(0, 0), 1},
      {"older build", OldMirel(57), OldMirel(58), 1},
      {"same build", OldMirel(57), OldMirel(57), 0},
      {"newer build", OldMirel(58), OldMirel(57), -1},
      {"unknown against build", OldMirel(0), OldMirel(1), 1},
      {"new against N/A", NewQex(0, 0), NA(), -1},
      {"build against N/A", OldMirel(1), NA(), -1},
      {"unknown against N/A", OldMirel(0), NA(), 0},
      {"N/A against new", NA(), NewQex(0, 0), 1},
      {"N/A against old", NA(), OldMirel(0), 1},
      {"N/A against itself", NA(), NA(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.self->Compare(c.other.get()), c.expected);
  }
}

TEST(FirmwareVersionNA, IsOneObjectThatReadsAsBuildZeroAndShowsNA) {
  Ref<IFirmwareVersion> a = NA();
  Ref<IFirmwareVersion> b = NA();
  // Two calls must hand out the same object.
  EXPECT_EQ(a.get(), b.get());
  std::string text;
  EXPECT_TRUE(a->GetText(&text));
  EXPECT_EQ(text, "N/A");
  uint32_t build = 7;
  EXPECT_TRUE(a->GetBuildNumber(&build));
  EXPECT_EQ(build, 0u);
  uint32_t major = 0;
  uint32_t minor = 0;
  EXPECT_FALSE(a->GetMajorMinor(&major, &minor));
  // Dropping every reference never frees it.
  a.Reset();
  // Both references are dropped here; the next call can answer only if releasing the last
  // reference did not free the object.
  b.Reset();
  EXPECT_TRUE(NA()->GetText(&text));
  EXPECT_EQ(text, "N/A");
}

}  // namespace
