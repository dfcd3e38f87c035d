#include "support/fixtures.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/engine/components.h"

namespace testing_support {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "parking-test-XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& text) const {
  auto p = std::filesystem::path(path_) / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

WorldHarness::WorldHarness() {
  app::GameRegistry().ResetStatics();
  std::string err;
  if (!scenes.Open(app::DataDir(), err)) ADD_FAILURE() << err;
  eng::Services s;
  s.prefs = &prefs;
  s.log = &log;
  s.random = &random;
  s.url = &url;
  s.reachability = &reach;
  s.quit = &quit;
  s.settings = &settings;
  world_ = std::make_unique<eng::World>(app::GameRegistry(), s);
  world_->SetSceneSource(&scenes);
  console_ = std::make_unique<eng::Console>(*world_, log);
  options_.headless = true;
  app::PartContext ctx{*world_, *console_, log, settings, options_};
  parts_ = app::InstallParts(ctx);
}

WorldHarness::~WorldHarness() {
  world_.reset();
  parts_.clear();
  console_.reset();
  app::GameRegistry().ResetStatics();
}

bool WorldHarness::TryRun(const std::string& line, std::string& out, std::string& err) {
  return console_->Run(line, out, err);
}

std::string WorldHarness::Run(const std::string& lines) {
  std::istringstream in(lines);
  std::string line, all;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    std::string out, err;
    if (!console_->Run(line, out, err)) {
      ADD_FAILURE() << "line " << n << ": " << line << ": " << err;
      return all;
    }
    if (!out.empty()) all += out + "\n";
  }
  return all;
}

namespace {
std::string ReadAll(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  return s;
}
}  // namespace

ProcessResult RunParking(const std::vector<std::string>& args, const std::string& stdinText) {
  TempDir io;
  std::string inPath = io.File("in"), outPath = io.File("out"), errPath = io.File("err");
  std::ofstream(inPath) << stdinText;
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(inPath.c_str(), O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int er = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(er, 2);
    std::vector<char*> argv;
    std::string bin = PARKING_BINARY;
    argv.push_back(bin.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ProcessResult r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  int fo = open(outPath.c_str(), O_RDONLY), fe = open(errPath.c_str(), O_RDONLY);
  r.out = ReadAll(fo);
  r.err = ReadAll(fe);
  close(fo);
  close(fe);
  return r;
}

ProcessResult RunScript(const std::string& script, const std::string& dataDir, const std::vector<std::string>& extra) {
  std::vector<std::string> args{"--headless", "--data-dir", dataDir, "--seed", "7", "--exec", "-"};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunParking(args, script);
}

}  // namespace testing_support
