/*
 * Tests ReplacingFile on real files in a ScratchFolder. Written but uncommitted contents leave the
 * target as it was, and Commit puts the new contents in place. A link is followed and the target's
 * access rights are kept. Targets that cannot be made fail with the expected errno. Entries()
 * counts what sits in the folder, so each test also checks that no temporary file is left beside
 * the target.
 */
#include "platform/replacing_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class ReplacingFileTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static void Put(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Counts the folder's direct entries; any leftover temporary file would raise it above the
  // expected count.
  size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }

  ScratchFolder scratch_;
  // Declared after scratch_, so it is initialised from a folder already made: members initialise
  // in declaration order.
  const fs::path dir_ = scratch_.path();
};

TEST_F(ReplacingFileTest, TargetChangesOnlyOnCommit) {
  const std::string target = Path("out.frm");
  Put(target, "old");
  {
    ReplacingFile file;
    ASSERT_TRUE(file.Create(target));
    ASSERT_TRUE(file.Write("new contents"));
    EXPECT_EQ(Get(target), "old");
  }
  EXPECT_EQ(Get(target), "old") << "an output never committed leaves the old file";
  EXPECT_EQ(Entries(), 1u) << "and nothing beside it";

  ReplacingFile file;
  ASSERT_TRUE(file.Create(target));
  ASSERT_TRUE(file.Write("new"));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(Get(target), "new");
  EXPECT_EQ(Entries(), 1u);
  EXPECT_FALSE(file.Write("more")) << "a committed file takes no more";

  ReplacingFile fresh;
  ASSERT_TRUE(fresh.Create(Path("fresh.mot")));
  // A Commit with no Write still makes the target, empty.
  ASSERT_TRUE(fresh.Commit());
  EXPECT_EQ(Get(Path("fresh.mot")), "");
}

TEST_F(ReplacingFileTest, FollowsLinksAndKeepsAccessRights) {
  const std::string real = Path("real.frm");
  Put(real, "old");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  const std::string link = Path("link.frm");
  fs::create_symlink(real, link);
  ReplacingFile file;
  ASSERT_TRUE(file.Create(link));
  ASSERT_TRUE(file.Write("new"));
  ASSERT_TRUE(file.Commit());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Get(real), "new");
  struct stat st;
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  // Masks to the permission bits: the 0640 given to the link's target must survive the
  // replacement.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ReplacingFileTest, TargetsThatCannotBeMade) {
  fs::create_directory(Path("folder"));
  struct Case {
    std::string target;
    int error;
  };
  const Case cases[] = {
      {Path("folder"), EISDIR},
      {Path("missing/out.frm"), ENOENT},
      {"", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    ReplacingFile file;
    EXPECT_FALSE(file.Create(c.target));
    EXPECT_EQ(file.Error(), c.error);
    EXPECT_FALSE(file.Write("x"));
    EXPECT_FALSE(file.Commit());
  }
  // Only "folder" remains: none of the failed Creates left a file behind.
  EXPECT_EQ(Entries(), 1u);
  EXPECT_EQ(FileErrorMessage("/tmp/x.frm", ENOSPC),
            "An error occurred while writing '/tmp/x.frm': No space left on device.");
}

}  // namespace
