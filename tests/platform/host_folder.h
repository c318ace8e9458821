// A scratch folder on the host's disk for the tests of the host file
// system: made afresh before each test, named for the test, removed after
// it; files are put in it and read back without the file system under test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

#include "platform/host_file_system.h"

namespace kalo {
namespace testing {

class HostFolderTest : public ::testing::Test {
 protected:
  // `tag` tells the folders of two test programs apart (such as the
  // process id).
  explicit HostFolderTest(std::string tag) : tag_(std::move(tag)) {}

  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("kaloscope-" + tag_ + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // The file system under test, over the folder, with env_ as the
  // environment it reads its drive settings from.
  HostFileSystem Fs() {
    return HostFileSystem(root_.string(), [this](const std::string& name) -> std::optional<std::string> {
      auto it = env_.find(name);
      if (it == env_.end()) return std::nullopt;
      return it->second;
    });
  }
  void Put(const std::filesystem::path& rel, const std::string& bytes) {
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
  }
  std::string Get(const std::filesystem::path& rel) {
    std::ifstream in(root_ / rel, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path root_;
  std::map<std::string, std::string> env_;

 private:
  std::string tag_;
};

}  // namespace testing
}  // namespace kalo
