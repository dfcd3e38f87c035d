/*
 * Keeps one pending notice under a mutex; posting replaces it and taking empties it, while the
 * count only grows.
 */
#include "platform/engine/notices.h"

namespace eng {

Notices& Notices::Get() {
  static Notices n;
  return n;
}

void Notices::Post(std::string text) {
  std::lock_guard<std::mutex> l(m_);
  newest_ = std::move(text);
  ++posted_;
}

std::optional<std::string> Notices::TakeNewest() {
  std::lock_guard<std::mutex> l(m_);
  std::optional<std::string> out = std::move(newest_);
  // A moved-from optional still holds a value, so without this the next call would return a
  // leftover string.
  newest_.reset();
  return out;
}

uint64_t Notices::posted() const {
  std::lock_guard<std::mutex> l(m_);
  return posted_;
}

}  // namespace eng
