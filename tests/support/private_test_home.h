#pragma once

#include "platform/process/private_temporary_folder.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>

#include <memory>

namespace vorlane::test {

// Makes the test process its own home: creates the application object when
// there is none, points HOME (so Documents), XDG_CONFIG_HOME and XDG_DATA_HOME
// into a new private temporary folder and unsets the service and end-to-end
// variables. Keep the folder for as long as the tests run.
std::unique_ptr<PrivateTemporaryFolder> makePrivateTestHome(const char* prefix);

// A home for the built program run as a child process: "config", "data",
// "cache" and an owner-only "runtime" folder made inside `home`, and in
// `environment` HOME (the folder itself) and the XDG folders pointed there,
// and FONTCONFIG_FILE at a configuration of the project's fonts alone.
void prepareProgramHome(const PrivateTemporaryFolder& home, QProcessEnvironment& environment);

// The same home for a whole test program; register one with
// ::testing::AddGlobalTestEnvironment.
class PrivateTestHomeEnvironment : public ::testing::Environment {
 public:
  explicit PrivateTestHomeEnvironment(const char* prefix) : prefix_(prefix) {}
  void SetUp() override { home_ = makePrivateTestHome(prefix_); }
  void TearDown() override { home_.reset(); }

 private:
  const char* prefix_;
  std::unique_ptr<PrivateTemporaryFolder> home_;
};

}  // namespace vorlane::test
