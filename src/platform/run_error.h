// A failure that ends the run: the file it concerns and the reason, kept
// apart so that whoever reports or re-throws it need not take the message
// to pieces.
#pragma once

#include <stdexcept>
#include <string>

namespace kalo {

class RunError : public std::runtime_error {
 public:
  // `path` may be empty for a failure that concerns no one file.
  RunError(std::string path, std::string reason)
      : std::runtime_error(path.empty() ? reason : path + ": " + reason),
        path_(std::move(path)),
        reason_(std::move(reason)) {}

  const std::string& Path() const { return path_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

}  // namespace kalo
