// An X display of the test's own: Xvfb started on a free display number that
// it picks itself, stopped by its process id when the holder goes.
#pragma once

#include <memory>
#include <string>

namespace vasquil_obs_test {

class PrivateDisplay {
 public:
  // Null, with the reason, where Xvfb does not start.
  static std::unique_ptr<PrivateDisplay> Start(std::string* error);
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }

 private:
  PrivateDisplay() = default;
  int pid_ = -1;
  std::string name_;
};

}  // namespace vasquil_obs_test
