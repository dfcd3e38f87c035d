#include "platform/engine/services.h"

#include <algorithm>

namespace eng {

int32_t MemoryPrefs::GetInt(std::string_view key) {
  for (auto& [k, v] : values_)
    if (k == key) return v;
  return 0;
}

void MemoryPrefs::SetInt(std::string_view key, int32_t value) {
  writes.emplace_back(key);
  for (auto& [k, v] : values_)
    if (k == key) {
      v = value;
      return;
    }
  values_.emplace_back(std::string(key), value);
}

void DebugLog::Write(std::string_view line) {
  for (auto& [id, s] : sinks_) s(line);
}

int DebugLog::AddSink(Sink s) {
  sinks_.emplace_back(next_, std::move(s));
  return next_++;
}

void DebugLog::RemoveSink(int id) {
  std::erase_if(sinks_, [id](auto& p) { return p.first == id; });
}

LogCapture::LogCapture(DebugLog& log) : log_(log) {
  // The console's capture lives as long as the game: when nobody asks for the
  // lines it keeps the newest kLogCaptureLimit to 2x that, not the whole session.
  id_ = log_.AddSink([this](std::string_view l) {
    if (lines_.size() >= 2 * kLogCaptureLimit)
      lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(kLogCaptureLimit));
    lines_.emplace_back(l);
  });
}
LogCapture::~LogCapture() { log_.RemoveSink(id_); }

std::vector<std::string> LogCapture::Take() {
  auto out = std::move(lines_);
  lines_.clear();
  return out;
}

int SeededRandom::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  // Plain modulo of 64 random bits: the bias is far below anything a player sees,
  // and the sequence is the same on every standard library.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
  return lo + static_cast<int>(gen_() % span);
}

std::string MapSettings::Get(std::string_view key) const {
  for (auto& [k, v] : values_)
    if (k == key) return v;
  return {};
}

void MapSettings::Set(std::string key, std::string value) {
  for (auto& [k, v] : values_)
    if (k == key) {
      v = std::move(value);
      return;
    }
  values_.emplace_back(std::move(key), std::move(value));
}

}  // namespace eng
