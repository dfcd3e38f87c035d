// Bytes as the save folder's prefs.db. Whatever the file holds, the store
// opens without crashing and says what it did in single lines; when it can
// save, a value written in this run is read by the next start, which opens
// without a word.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/store/sqlite_prefs.h"

namespace fs = std::filesystem;

namespace {
// On a memory file system where there is one: the store syncs its log and
// folder, and the disk would set the pace of the whole run.
// Kept to the end: the exit handler that removes the folder still reads it.
const std::string& SaveDir() {
  static const std::string* dir = [] {
    std::error_code ec;
    if (!fs::is_directory("/dev/shm", ec)) return new std::string(fuzz::Scratch() + "/save");
    // A run that stopped on a finding skipped its exit handler: clear what
    // runs no longer alive left behind.
    const std::string prefix = "parking-store-fuzz-";
    for (auto& e : fs::directory_iterator("/dev/shm", ec)) {
      std::string name = e.path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
      if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(e.path(), ec);
    }
    auto* d = new std::string("/dev/shm/" + prefix + std::to_string(getpid()));
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(SaveDir(), ignored);
    });
    return d;
  }();
  return *dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = SaveDir();
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  fuzz::WriteFile(dir + "/prefs.db", std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> said;
  auto tell = [&](const std::string& m) { said.push_back(m); };
  bool saved = false;
  {
    eng::SqlitePrefs s(dir, tell);
    const int32_t before = s.GetInt("Cash");
    s.SetInt("Cash", before == 700 ? 701 : 700);
    s.SetInt("fuzz", 12345);
    if (s.GetInt("fuzz") != 12345) fuzz::Fail("a value written does not read back at once");
    saved = s.persistent() && s.waiting() == 0;
  }
  for (auto& m : said)
    if (m.empty() || m.find('\n') != std::string::npos) fuzz::Fail("not one line: '" + m + "'");
  if (!saved) return 0;
  said.clear();
  eng::SqlitePrefs next(dir, tell);
  if (!said.empty()) fuzz::Fail("the store left behind does not open quietly: " + said.front());
  if (next.GetInt("fuzz") != 12345) fuzz::Fail("a value saved in one run is not read by the next");
  return 0;
}
