#pragma once
// For tests of Pennock's device list: the firmware catalogs of a scratch
// folder, loaded as the program loads them.

#include <sys/stat.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "programmer/device_rows.h"
#include "programmer/firmware/test_files.h"
#include "programmer/pennock_app.h"

// The four catalogs with the default patterns over `files`, placed where
// the program looks: beside itself. A file holds its text in `contents`, or
// else a word that no job can program.
class FirmwareFolder {
 public:
  explicit FirmwareFolder(const std::vector<std::string>& files,
                          const std::map<std::string, std::string>& contents = {}) {
    for (const std::string& name : files) {
      auto it = contents.find(name);
      WriteFileBytes(dir_.File(name), it == contents.end() ? std::string("firmware") : it->second);
    }
    ::mkdir(dir_.File("run").c_str(), 0700);
    StartupEnvironment env;
    env.modulePath = dir_.File("pennock");
    env.currentDirectory = dir_.path().string();
    env.runtimeFolder = dir_.File("run");
    env.userProfilePath = dir_.File("Pennock.ini");
    const char* argv[] = {"pennock"};
    app_.InitInstance(1, argv, env, nullptr);
  }

  FirmwareCollections collections() {
    return [this](DeviceFamily family) { return app_.collection(family); };
  }
  // The catalogs built again, as after the Formatter.
  std::function<void()> reloader() {
    return [this] { app_.ReloadFirmwareCollections(); };
  }
  std::string File(const std::string& name) const { return dir_.File(name); }
  const std::string& profilePath() const { return app_.profile().path(); }

 private:
  ScratchFolder dir_;
  CPennockApp app_;
};
