#pragma once
// What a component reaches outside itself. Each is an interface with the real
// implementation and a test double; the world hands them to components.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

namespace ads {
class Sdk;
}
class ModelFiles;

// The persistent preference store: text keys to signed 32-bit integers.
class PrefStore {
 public:
  virtual ~PrefStore() = default;
  // A key never written reads 0.
  virtual int32_t GetInt(std::string_view key) = 0;
  // Committed to disk before it returns (the real store).
  virtual void SetInt(std::string_view key, int32_t value) = 0;
};

// In memory, for unit tests.
class MemoryPrefs final : public PrefStore {
 public:
  int32_t GetInt(std::string_view key) override;
  void SetInt(std::string_view key, int32_t value) override;
  size_t size() const { return values_.size(); }
  std::vector<std::string> writes;  // every key written, in order

 private:
  std::vector<std::pair<std::string, int32_t>> values_;
};

// The debug log: fixed texts, no levels. Sinks see every line.
class DebugLog {
 public:
  using Sink = std::function<void(std::string_view)>;
  void Write(std::string_view line);
  int AddSink(Sink s);
  void RemoveSink(int id);

 private:
  std::vector<std::pair<int, Sink>> sinks_;
  int next_ = 1;
};

// Collects log lines, for the console's `log` and for tests.
class LogCapture {
 public:
  static constexpr std::size_t kLogCaptureLimit = 10000;
  explicit LogCapture(DebugLog& log);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::vector<std::string> Take();
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  DebugLog& log_;
  int id_;
  std::vector<std::string> lines_;
};

class Random {
 public:
  virtual ~Random() = default;
  // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
  virtual int Range(int minInclusive, int maxExclusive) = 0;
};

class SeededRandom final : public Random {
 public:
  explicit SeededRandom(uint64_t seed) : gen_(seed) {}
  int Range(int lo, int hi) override;

 private:
  std::mt19937_64 gen_;
};

// Hands addresses to the desktop. The game never builds a command line.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual void Open(std::string_view url) = 0;
};

class RecordingUrlOpener final : public UrlOpener {
 public:
  void Open(std::string_view url) override { opened.emplace_back(url); }
  std::vector<std::string> opened;
};

class Reachability {
 public:
  virtual ~Reachability() = default;
  // True when the device has any network path at all.
  virtual bool Reachable() = 0;
};

class FixedReachability final : public Reachability {
 public:
  explicit FixedReachability(bool on) : on_(on) {}
  bool Reachable() override { return on_; }
  void Set(bool on) { on_ = on; }

 private:
  bool on_;
};

class Quitter {
 public:
  virtual ~Quitter() = default;
  virtual void Quit() = 0;
};

class FlagQuitter final : public Quitter {
 public:
  void Quit() override { requested = true; }
  bool requested = false;
};

// Settings read from data/ (store pages, ad units): text values by key.
class Settings {
 public:
  virtual ~Settings() = default;
  virtual std::string Get(std::string_view key) const = 0;
};

class MapSettings final : public Settings {
 public:
  std::string Get(std::string_view key) const override;
  void Set(std::string key, std::string value);

 private:
  std::vector<std::pair<std::string, std::string>> values_;
};

// Filled by the app (or a test) and handed to the world. Nothing here is owned.
struct Services {
  PrefStore* prefs = nullptr;
  DebugLog* log = nullptr;
  Random* random = nullptr;
  UrlOpener* url = nullptr;
  Reachability* reachability = nullptr;
  Quitter* quit = nullptr;
  const Settings* settings = nullptr;
  ads::Sdk* ads = nullptr;       // the advertising SDK layer (platform/ads)
  ModelFiles* models = nullptr;  // reads the models scenes name (models.h); none: the file check
};

}  // namespace eng
