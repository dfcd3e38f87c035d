#pragma once
// Short notices for the player from anywhere in the engine (the store on its
// background thread included): the window shows the newest one for a while.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace eng {

class Notices {
 public:
  // The process-wide channel.
  static Notices& Get();
  void Post(std::string text);
  // The newest notice not taken yet, if any; older untaken ones are dropped.
  std::optional<std::string> TakeNewest();
  // How many were posted, taken or not (tests).
  uint64_t posted() const;

 private:
  mutable std::mutex m_;
  std::optional<std::string> newest_;
  uint64_t posted_ = 0;
};

}  // namespace eng
