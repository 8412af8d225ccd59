#pragma once
// Test support: runs the talvor binary (TALVOR_BINARY, defined by the test
// target) on a design, the way a user does, in a directory of the test's
// own, and reads back the report and the log.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/scratch_folder.h"

class TalvorRunFixture : public ::testing::Test {
 protected:
  // Runs talvor on design (a path) and answers the exit status; the report
  // and the log land in report_ and log_.
  int Run(const std::string& design) {
    std::string cmd = "cd '" + dir_.string() + "' && '" TALVOR_BINARY "' '" + design + "' r.txt l.txt >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    report_ = Read(dir_ / "r.txt");
    log_ = Read(dir_ / "l.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
  }
  int RunText(const std::string& design) {
    std::ofstream(dir_ / "d.txt") << design;
    return Run((dir_ / "d.txt").string());
  }

  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  ScratchFolder scratch_;
  const std::filesystem::path dir_ = scratch_.path();
  std::string report_;
  std::string log_;
};
