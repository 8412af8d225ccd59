/*
 * Tests the single-instance pieces in a ScratchFolder. Only one InstanceLock on a name is held at
 * a time, and it frees when its holder goes. A disallowed name makes no file outside the folder.
 * SendActivation succeeds only while an ActivationListener of the lock holder listens.
 * InstanceRuntimeFolder takes $XDG_RUNTIME_DIR only when it is absolute.
 */
#include "platform/activation_listener.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/scratch_folder.h"
#include "platform/test_event_loop.h"

namespace fs = std::filesystem;

namespace {

constexpr char kName[] = "5C0E2B7A-93D4-4F61-A8E2-1D7B46C9F035";

class SingleInstance : public ::testing::Test {
 protected:
  ScratchFolder scratch_;
  const std::string dir_ = scratch_.path().string();
};

TEST_F(SingleInstance, OnlyOneCopyHoldsTheLockUntilItEnds) {
  auto first = std::make_unique<InstanceLock>(dir_, kName);
  InstanceLock second(dir_, kName);
  EXPECT_TRUE(first->TryAcquire());
  EXPECT_FALSE(second.TryAcquire());
  // Destroying the holder closes its descriptor, which releases the flock, so the second lock can
  // now take it.
  first.reset();
  EXPECT_TRUE(second.TryAcquire());

  InstanceLock traversal(dir_, "../escape");
  EXPECT_FALSE(traversal.TryAcquire());
  EXPECT_FALSE(fs::exists(fs::path(dir_).parent_path() / "escape.lock"));
}

TEST_F(SingleInstance, LaterCopyActivatesTheListeningFirstCopy) {
  TestApplication();
  InstanceLock first(dir_, kName);
  ASSERT_TRUE(first.TryAcquire());

  // The first copy has no window yet: nobody listens, the later copy runs.
  EXPECT_FALSE(SendActivation(dir_, kName));

  InstanceLock notHeld(dir_, kName);
  ActivationListener intruder;
  // notHeld never acquired the lock, so Listen refuses it.
  EXPECT_FALSE(intruder.Listen(notHeld, [] {}));

  int activations = 0;
  ActivationListener listener;
  ASSERT_TRUE(listener.Listen(first, [&] { ++activations; }));
  EXPECT_TRUE(SendActivation(dir_, kName));
  EXPECT_TRUE(RunEventsUntil([&] { return activations == 1; }, 3000));

  // Stray bytes on the socket do not bring the window forward.
  int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un peer{};
  peer.sun_family = AF_UNIX;
  std::string path = ActivationSocketPath(dir_, kName);
  std::memcpy(peer.sun_path, path.c_str(), path.size() + 1);
  // Nine bytes that differ from kActivationMessage: activations must stay at one.
  ASSERT_EQ(::sendto(fd, "activatex", 9, 0, reinterpret_cast<sockaddr*>(&peer), sizeof peer), 9);
  ::close(fd);
  RunEventsUntil([] { return false; }, 100);
  EXPECT_EQ(activations, 1);

  listener.Close();
  // Close removes the socket file, so a later copy finds nobody listening.
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(SendActivation(dir_, kName));
}

TEST_F(SingleInstance, RuntimeFolderIsTheUsersOwn) {
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  std::string saved = old ? old : "";
  ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  EXPECT_EQ(InstanceRuntimeFolder(), dir_);
  ::setenv("XDG_RUNTIME_DIR", "relative", 1);
  std::string fallback = InstanceRuntimeFolder();
  EXPECT_EQ(fallback, "/tmp/orvane-" + std::to_string(::getuid()));
  // Restores the environment so later tests see the original value.
  if (old) {
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
}

}  // namespace
