/*
 * Tests the version-information reader in two ways: against resources built in memory by the
 * resource writer, and against real program files. They cover which string table GetValue answers
 * from, how damaged resources are handled, and the About-box version text. Built resources go
 * through FromTables, which adds one translation entry and requires the reader to succeed and hand
 * back an object, so each such test starts from a usable info.
 */
#include "netsetup/file_version_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/step_test_support.h"
#include "netsetup/version_resource_writer.h"

namespace wistra {
namespace {

// RequireStep stops the test when the reader fails or leaves `info` null, so callers never receive
// an empty Ref.
Ref<IFileVersionInfo> FromTables(std::vector<VersionStringTable> tables) {
  VersionResourceContent content;
  content.tables = std::move(tables);
  content.translations = {{0x0409, 0x04B0}};
  std::vector<uint8_t> resource = BuildVersionResource(content);
  Ref<IFileVersionInfo> info;
  RequireStep(CreateFileVersionInfoFromResource(resource, &info) && info);
  return info;
}

// The first table's key has a non-zero language, so it is selected without any SetLanguage call.
// Lookups search only the selected table, which is why "OnlyHere" is empty at first.
// SetLanguage(0x0411, 0x04B0) then picks the table keyed "041104b0": the key's eight hex digits
// are the language and then the code page.
TEST(FileVersionInfo, FirstTableOfALanguageOtherThanZeroIsSelected) {
  Ref<IFileVersionInfo> info =
      FromTables({{"040904b0", {{"ProductVersion", "2.1.0.7"}, {"Comments", "english"}}},
                  {"041104b0", {{"ProductVersion", "2.1.0.7j"}, {"OnlyHere", "x"}}}});
  ASSERT_TRUE(info);
  EXPECT_EQ(info->GetValue("ProductVersion"), "2.1.0.7");
  EXPECT_EQ(info->GetValue("Comments"), "english");
  // A name that exists only in another language's table.
  EXPECT_EQ(info->GetValue("OnlyHere"), "");
  EXPECT_EQ(info->GetValue("Missing"), "");

  EXPECT_TRUE(info->SetLanguage(0x0411, 0x04B0));
  EXPECT_EQ(info->GetValue("ProductVersion"), "2.1.0.7j");
  EXPECT_EQ(info->GetValue("OnlyHere"), "x");
  EXPECT_EQ(info->GetValue("Comments"), "");
}

// Tables are read in order, and a language-zero table is taken only while nothing else is
// selected. With "a" then "b" under language zero, the later one wins ("b"). Once a non-zero
// language ("040904b0") is selected, a later table ("041104b0") does not displace it, so "b" beats
// "c". Keys that are not eight hex digits ("04x904b0", "0409") are skipped, while upper-case hex
// ("000004E4") is accepted.
TEST(FileVersionInfo, TablesOfLanguageZeroTakeTheSelectionOverUntilAnotherLanguage) {
  struct Case {
    std::vector<VersionStringTable> tables;
    const char* expected;
  };
  const Case cases[] = {
      {{{"000004e4", {{"ProductVersion", "1.0.0.1"}}}}, "1.0.0.1"},
      {{{"000004e4", {{"ProductVersion", "a"}}}, {"000004b0", {{"ProductVersion", "b"}}}}, "b"},
      {{{"000004e4", {{"ProductVersion", "a"}}},
        {"040904b0", {{"ProductVersion", "b"}}},
        {"041104b0", {{"ProductVersion", "c"}}}},
       "b"},
      // A key with a character that is not hexadecimal stores nothing.
      {{{"04x904b0", {{"ProductVersion", "bad"}}}}, ""},
      {{{"04x904b0", {{"ProductVersion", "bad"}}}, {"000004E4", {{"ProductVersion", "ok"}}}},
       "ok"},
      {{{"0409", {{"ProductVersion", "short"}}}}, ""},
  };
  for (const Case& c : cases) {
    // The cases have no names, so failures are labelled by their expected value.
    SCOPED_TRACE(c.expected);
    Ref<IFileVersionInfo> info = FromTables(c.tables);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetValue("ProductVersion"), c.expected);
  }
}

// Bytes above 0x7F in a value must come back byte for byte.
TEST(FileVersionInfo, TextsOutsideAsciiAreKept) {
  Ref<IFileVersionInfo> info =
      FromTables({{"000004e4", {{"LegalCopyright", "\xC2\xA9 2024 \xE2\x84\xA2 \xF0\x9F\x8E\xB5"}}}});
  ASSERT_TRUE(info);
  EXPECT_EQ(info->GetValue("LegalCopyright"), "\xC2\xA9 2024 \xE2\x84\xA2 \xF0\x9F\x8E\xB5");
}

// The loops check no results: the test passes when no read runs past the data or loops forever.
// Only the empty span has a checked outcome: false, with the output left null.
TEST(FileVersionInfo, DamagedResourceIsReadNoFurtherThanItsData) {
  VersionResourceContent content;
  content.tables = {{"000004e4", {{"ProductVersion", "1.2.3.4"}, {"Other", "value"}}}};
  const std::vector<uint8_t> whole = BuildVersionResource(content);

  // Every cut and a few corrupted length words: never a read past the end,
  // never a walk that stops moving.
  for (size_t size = 0; size < whole.size(); ++size) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    Ref<IFileVersionInfo> info;
    CreateFileVersionInfoFromResource(cut, &info);
  }
  // Stepping by two overwrites each 16-bit word at an even offset with 0x0000, 0x0101 or 0xFFFF.
  for (size_t at = 0; at + 1 < whole.size(); at += 2) {
    for (uint8_t value : {0x00, 0x01, 0xFF}) {
      std::vector<uint8_t> bad = whole;
      bad[at] = value;
      bad[at + 1] = value;
      Ref<IFileVersionInfo> info;
      CreateFileVersionInfoFromResource(bad, &info);
    }
  }
  Ref<IFileVersionInfo> none;
  EXPECT_FALSE(CreateFileVersionInfoFromResource({}, &none));
  EXPECT_FALSE(none);
}

// Neither a missing path nor a file that is not a program yields an object, and `info` stays null
// through both calls.
TEST(FileVersionInfo, FileWithoutAVersionResource) {
  Ref<IFileVersionInfo> info;
  EXPECT_FALSE(CreateFileVersionInfo("/nonexistent/wistra", &info));
  EXPECT_FALSE(CreateFileVersionInfo(VELMIRA_SOURCE_DIR "/netsetup/CMakeLists.txt", &info));
  EXPECT_FALSE(info);
}

TEST(FileVersionInfo, TheProgramShowsItsProductVersion) {
  // The wistra program carries the resource the build made for it.
  Ref<IFileVersionInfo> info;
  ASSERT_TRUE(CreateFileVersionInfo(VELMIRA_BINARY_DIR "/bin/wistra", &info));
  EXPECT_EQ(info->GetValue("ProductVersion"), WISTRA_VERSION);
  EXPECT_EQ(AboutVersionText(info->GetValue("ProductVersion")), "Wistra Version " WISTRA_VERSION);
  // The "%s%n" case checks that the version is copied as literal text and never used as a format.
  EXPECT_EQ(AboutVersionText("1.2%s%n"), "Wistra Version 1.2%s%n");
}

TEST(FileVersionInfo, OwnProgramWhenNoFileIsNamed) {
  // This test program carries the same resource as wistra.
  Ref<IFileVersionInfo> info;
  // A null file name reads the running test binary itself.
  ASSERT_TRUE(CreateFileVersionInfo(nullptr, &info));
  EXPECT_EQ(info->GetValue("ProductVersion"), WISTRA_VERSION);
  EXPECT_EQ(info->GetValue("CompanyName"), "Orvane Corp.");
}

}  // namespace
}  // namespace wistra
