/*
 * Tests the wildcard matcher on a table of pattern and name pairs, and the folder search on files
 * created in a ScratchFolder. Touch writes a one-byte file by name. Folder returns the path with a
 * trailing slash, while one call passes the bare path, so both spellings of a folder are covered.
 */
#include "platform/file_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(MatchesWildcard, FollowsStarQuestionMarkAndIgnoresAsciiCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"qex_*.frm", "qex_v1.002.frm", true},
      {"qex_*.frm", "QEX_V1.002.FRM", true},
      {"qex_*.frm", "qex_.frm", true},     // the star may take nothing
      {"qex_*.frm", "qex.frm", false},     // but prefix and suffix may not overlap
      {"qex_*.frm", "qex_v1.frm.bak", false},
      {"qex_*.frm", "xqex_v1.frm", false},
      {"a*b*c", "aXXbYYbZc", true},        // a later star takes the back-track
      {"a*b*c", "aXXbYYbZ", false},
      {"kv13_?.hex", "kv13_7.hex", true},
      {"kv13_?.hex", "kv13_77.hex", false},
      {"*", "", true},
      {"", "", true},
      {"", "x", false},
      {"\xc3\xa9*", "\xc3\xa9t\xc3\xa9", true},  // bytes beyond ASCII compare exactly
      {"\xc3\xa9*", "\xc3\x89t\xc3\xa9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches);
  }
}

class FindFilesByWildcardTest : public ::testing::Test {
 protected:
  void Touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }
  std::string Folder() const { return dir_.string() + "/"; }

  ScratchFolder scratch_;
  // dir_ is initialised from scratch_, which works only because scratch_ is declared first and so
  // constructed first.
  const fs::path dir_ = scratch_.path();
};

TEST_F(FindFilesByWildcardTest, ListsMatchingFilesSortedWithoutRegardToCase) {
  for (const char* name : {"qex_b.frm", "QEX_A.FRM", "qex_C.frm", "qex_a.frm", "other.frm", "qex_d.mot"})
    Touch(name);
  fs::create_directory(dir_ / "qex_dir.frm");  // a folder is no firmware file
  fs::create_symlink(dir_ / "qex_b.frm", dir_ / "qex_link.frm");

  // QEX_A.FRM and qex_a.frm tie when folded and are ordered by their raw bytes, upper case first.
  // qex_C.frm sorts after qex_b.frm by its folded letter. The folder named qex_dir.frm is left
  // out, while the link to a regular file is kept.
  EXPECT_EQ(FindFilesByWildcard(Folder(), "qex_*.frm"),
            (std::vector<std::string>{"QEX_A.FRM", "qex_a.frm", "qex_b.frm", "qex_C.frm", "qex_link.frm"}));
  EXPECT_EQ(FindFilesByWildcard(dir_.string(), "*.mot"), (std::vector<std::string>{"qex_d.mot"}));
}

TEST_F(FindFilesByWildcardTest, StaysInsideTheFolderAndToleratesMissingOnes) {
  Touch("x_1.frm");
  fs::create_directory(dir_ / "sub");
  std::ofstream(dir_ / "sub" / "x_2.frm") << "x";

  // The first two patterns hold a '/' and are refused outright. A missing folder and a path that
  // names a file both give an empty list.
  EXPECT_TRUE(FindFilesByWildcard(Folder() + "sub/", "../x_*.frm").empty());
  EXPECT_TRUE(FindFilesByWildcard(Folder(), "sub/x_*.frm").empty());
  EXPECT_TRUE(FindFilesByWildcard(Folder() + "missing/", "*").empty());
  EXPECT_TRUE(FindFilesByWildcard(Folder() + "x_1.frm/", "*").empty());
}

}  // namespace
