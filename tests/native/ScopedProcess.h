// What a test changes of the whole process (an environment variable, the working folder)
// for a scope, put back as it was afterwards: the tests after this one run in the same
// process.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

// An environment variable set for a scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* was = std::getenv(name)) was_ = was, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_, was_.c_str(), 1);
    else unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::string was_;
  bool had_ = false;
};

// The working folder changed for a scope.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const std::string& path) : was_(std::filesystem::current_path()) {
    std::filesystem::current_path(path, changed_);
  }
  ~ScopedWorkingFolder() {
    std::error_code ignored;
    std::filesystem::current_path(was_, ignored);
  }
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;
  bool Changed() const { return !changed_; }

 private:
  std::filesystem::path was_;
  std::error_code changed_;
};

}  // namespace testsupport
