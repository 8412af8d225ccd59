/*
 * Exercises ProfileStore against real files in a scratch folder: defaults and case-blind names on
 * read, writes that keep the rest of the file, hex binary values, refused names and values, and
 * the private folder made on first write. UserProfilePath is checked with HOME and XDG_CONFIG_HOME
 * set for each case through ScopedEnv, which restores them afterwards.
 */
#include "platform/profile_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

class ProfileStoreTest : public ::testing::Test {
 protected:
  // Overwrites the one profile file in the scratch folder and returns its path, so each call
  // replaces the test's input.
  std::string Write(const std::string& text) {
    std::string path = (dir_ / "pennock.INI").string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  ScratchFolder scratch_;
  // dir_ can use scratch_ because members are built in declaration order.
  const fs::path dir_ = scratch_.path();
};

TEST_F(ProfileStoreTest, AbsentEntriesReadAsDefaultsPresentEmptyAsEmpty) {
  // The mixed CRLF and LF line ends and the blanks around "1 = ..." check that CRs are dropped and
  // values trimmed.
  ProfileStore store(Write("; patterns put here by the installer\r\n"
                           "[FN_Base_QEX]\r\n"
                           "1 = qex_v:.frm \r\n"
                           "[fn_base_mirel]\n"
                           "1=\n"
                           "Count=42xyz\n"
                           "Big=99999999999\n"
                           "Word=abc\n"));
  struct Case {
    const char* section;
    const char* entry;
    const char* expected;
  };
  // The fallback passed below is what the absent cases expect, which shows the default came back
  // rather than an empty string.
  const Case cases[] = {
      {"FN_Base_QEX", "1", "qex_v:.frm"},
      {"fn_base_qex", "1", "qex_v:.frm"},     // names compare without case
      {"FN_Base_MIREL", "1", ""},             // present but empty
      {"FN_Base_MIREL", "2", "kv41_:.mot"},   // absent
      {"FN_Base_HARVA", "1", "kv41_:.mot"},   // section absent
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.entry);
    EXPECT_EQ(store.GetString(c.section, c.entry, "kv41_:.mot"), c.expected);
  }
  // Count reads its leading digits, Word has none and gives 0, and Big overflows and is pinned at
  // INT32_MAX.
  EXPECT_EQ(store.GetInt("FN_Base_MIREL", "Count", 7), 42);
  EXPECT_EQ(store.GetInt("FN_Base_MIREL", "Word", 7), 0);
  EXPECT_EQ(store.GetInt("FN_Base_MIREL", "Big", 7), INT32_MAX);
  EXPECT_EQ(store.GetInt("FN_Base_MIREL", "Missing", 7), 7);

  ProfileStore missingFile((dir_ / "none.INI").string());
  EXPECT_EQ(missingFile.GetString("FN_Base_QEX", "1", "qex_:.frm"), "qex_:.frm");
  EXPECT_FALSE(missingFile.GetBinary("Fmt", "Time").has_value());
}

TEST_F(ProfileStoreTest, WritesKeepTheRestOfTheFile) {
  std::string path = Write("; comment\n[A]\nx=1\n\n[B]\ny=2\n");
  ProfileStore store(path);
  ASSERT_TRUE(store.WriteString("a", "X", "one"));  // names match without case: replaced in place
  ASSERT_TRUE(store.WriteString("A", "z", "3"));    // added after A's last entry
  ASSERT_TRUE(store.WriteInt("C", "n", -5));        // new section at the end
  // X keeps the caller's casing, z lands after x=1 but before the blank line, and [C] follows a
  // blank separator line.
  EXPECT_EQ(Read(path), "; comment\n[A]\nX=one\nz=3\n\n[B]\ny=2\n\n[C]\nn=-5\n");
  EXPECT_EQ(store.GetInt("C", "N", 0), -5);
}

TEST_F(ProfileStoreTest, BinaryValuesAreHexText) {
  std::string path = Write("");
  ProfileStore store(path);
  const std::vector<uint8_t> time = {0x00, 0x1F, 0xA0, 0xFF, 0x10, 0x20, 0x30, 0x40};
  ASSERT_TRUE(store.WriteBinary("Fmt", "Time", time));
  EXPECT_EQ(Read(path), "[Fmt]\nTime=001FA0FF10203040\n");
  EXPECT_EQ(store.GetBinary("Fmt", "Time"), time);

  // Rewrites the same file; the store picks it up on its next read because nothing is cached.
  Write("[Fmt]\nOdd=ABC\nBad=zz\nEmpty=\n");
  EXPECT_FALSE(store.GetBinary("Fmt", "Odd").has_value());
  EXPECT_FALSE(store.GetBinary("Fmt", "Bad").has_value());
  EXPECT_EQ(store.GetBinary("Fmt", "Empty"), std::vector<uint8_t>());
}

TEST_F(ProfileStoreTest, RefusesTextThatWouldPlantEntries) {
  std::string path = Write("[Fmt]\nOutputPath=/srv\n");
  ProfileStore store(path);
  // Every one of these writes is refused, and the file is compared afterwards to show nothing
  // reached it.
  EXPECT_FALSE(store.WriteString("Fmt", "OutputPath", "/x\n[FN_Base_QEX]\n1=evil_:.frm"));
  EXPECT_FALSE(store.WriteString("Fmt", "a=b", "v"));
  EXPECT_FALSE(store.WriteString("Fmt]x", "k", "v"));
  EXPECT_FALSE(store.WriteString("Fmt", "[k", "v"));
  EXPECT_EQ(Read(path), "[Fmt]\nOutputPath=/srv\n");
}

TEST_F(ProfileStoreTest, CreatesThePrivateFolderOnFirstWrite) {
  ProfileStore store((dir_ / "cfg" / "Orvane Corp." / "pennock.INI").string());
  EXPECT_EQ(store.GetString("Fmt", "OutputPath", "none"), "none");
  ASSERT_TRUE(store.WriteString("Fmt", "OutputPath", "/srv"));
  EXPECT_EQ(store.GetString("Fmt", "OutputPath", "none"), "/srv");
  struct stat info;
  ASSERT_EQ(::stat((dir_ / "cfg" / "Orvane Corp.").c_str(), &info), 0);
  // No group or other permission bits are set on the new folder, because mkdir was given 0700.
  EXPECT_EQ(info.st_mode & 077, 0u);
}

class ScopedEnv {
 public:
  // Records whether the variable existed, so the destructor can restore it or unset it; a null
  // value unsets it for the test's duration.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    if (old) old_ = old;
    had_ = old != nullptr;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// HOME is fixed so the fallback cases are predictable: unset, empty and relative config folders
// all fall back to .config under it.
TEST(UserProfilePath, FollowsTheXdgConfigFolder) {
  ScopedEnv home("HOME", "/home/ann");
  struct Case {
    const char* config;
    const char* expected;
  };
  const Case cases[] = {
      {"/cfg", "/cfg/Orvane Corp./pennock.INI"},
      {nullptr, "/home/ann/.config/Orvane Corp./pennock.INI"},
      {"", "/home/ann/.config/Orvane Corp./pennock.INI"},
      {"relative/cfg", "/home/ann/.config/Orvane Corp./pennock.INI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config ? c.config : "(unset)");
    ScopedEnv config("XDG_CONFIG_HOME", c.config);
    EXPECT_EQ(UserProfilePath("Orvane Corp.", "pennock.INI"), c.expected);
  }
}

}  // namespace
