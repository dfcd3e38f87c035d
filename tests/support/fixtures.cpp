/*
 * Gives tests two ways to drive the game. In-process harnesses build the app's assembly over
 * in-memory doubles, run console lines and step frames, and reset the registry's process-wide
 * fields on both sides of a test. The other way is separate processes: `Child` starts this test
 * program again at an entry registered by `ChildEntry`, with its output on a pipe, while
 * `RunParking` runs the game binary to its end with its streams in temporary files. Both report an
 * exit status the same way.
 */
#include "support/fixtures.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "parking_paths.h"
#include "platform/engine/components.h"
#include "support/test_types.h"

namespace testing_support {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "parking-test-XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  // `mkdtemp` writes the chosen name over the X's in place, so it needs a writable,
  // zero-terminated buffer.
  buf.push_back(0);
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  // Removing entries needs write permission on the folder, which a test may have taken away. The
  // `ec` overloads report errors without throwing, as a destructor must not.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& text) const {
  auto p = std::filesystem::path(path_) / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// The reference members bind to parts of `assembly_`, which the class declares first and so
// constructs before them; keep that order.
HarnessBase::HarnessBase(const Setup& setup)
    : doubles_(assembly_->UseDoubles()),
      prefs(doubles_.prefs),
      log(assembly_->log),
      random(doubles_.random),
      url(doubles_.url),
      reach(doubles_.reach),
      quit(assembly_->quit),
      settings(assembly_->settings),
      scenes(assembly_->scenes),
      registry_(setup.registry) {
  registry_.ResetStatics();
  std::string err;
  // ADD_FAILURE marks the test failed but does not leave the constructor, so the assembly is still
  // built below.
  if (!setup.dataDir.empty() && !scenes.Open(setup.dataDir, err)) ADD_FAILURE() << err;
  app::Options options;
  options.headless = setup.headless;
  assembly_->Build({.registry = registry_, .options = options, .scenes = !setup.dataDir.empty(), .parts = setup.parts});
}

HarnessBase::~HarnessBase() {
  // The assembly goes before the reset, so anything its teardown writes to process-wide fields is
  // undone too.
  assembly_.reset();
  registry_.ResetStatics();
}

bool HarnessBase::TryRun(const std::string& line, std::string& out, std::string& err) {
  return console().Run(line, out, err);
}

std::string HarnessBase::RunLines(const std::string& lines, bool numbered) {
  std::istringstream in(lines);
  std::string line, all;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    std::string out, err;
    if (!console().Run(line, out, err)) {
      if (numbered) ADD_FAILURE() << "line " << n << ": " << line << ": " << err;
      else ADD_FAILURE() << line << ": " << err;
      // Later lines often depend on earlier ones, so the run stops here and returns the output
      // gathered so far.
      return all;
    }
    if (!out.empty()) all += out + "\n";
  }
  return all;
}

void HarnessBase::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) world().Frame(dt);
}

WorldHarness::WorldHarness() : HarnessBase({.registry = app::GameRegistry(), .dataDir = app::DataDir()}) {}

SceneData::SceneData(const std::vector<std::string>& names) {
  std::string list = "{ \"scenes\": [\n";
  for (size_t i = 0; i < names.size(); ++i) {
    list += std::string(i ? ",\n" : "") + "  { \"name\": \"" + names[i] + "\", \"file\": \"" + std::to_string(i) +
            ".json\" }";
    // Every listed scene gets an empty file at once; a test then overwrites the ones it needs. Two
    // names give `0.json` and `1.json`.
    Scene(static_cast<int>(i), "{ \"objects\": [] }\n");
  }
  Write("scenes/build.json", list + "\n] }\n");
}

void SceneData::Scene(int index, const std::string& json) const {
  Write("scenes/" + std::to_string(index) + ".json", json);
}

MiniWorld::MiniWorld(const std::string& dataDir)
    : HarnessBase({.registry = TestRegistry(), .dataDir = dataDir, .parts = false}) {
  // The event list is shared by the whole process; clearing it after the base is built also drops
  // events noted during the build.
  ProbeEvents().clear();
}

namespace {
std::map<std::string, ChildEntry::Fn>& ChildEntries() {
  // Entries register from static constructors in other source files, whose order is not fixed; a
  // local static exists from its first use.
  static std::map<std::string, ChildEntry::Fn> m;
  return m;
}
}  // namespace

ChildEntry::ChildEntry(const char* name, Fn fn) { ChildEntries()[name] = fn; }

int RunChildEntry(int argc, char** argv) {
  if (argc < 3 || std::string(argv[1]) != "--child") return -1;
  auto it = ChildEntries().find(argv[2]);
  if (it == ChildEntries().end()) {
    fprintf(stderr, "no child entry '%s'\n", argv[2]);
    return 127;
  }
  std::vector<std::string> args(argv + 3, argv + argc);
  return it->second(args);
}

Child::Child(const std::string& name, const std::vector<std::string>& args) {
  int p[2];
  if (pipe(p) != 0) throw std::runtime_error("pipe failed");
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  pid_ = fork();
  if (pid_ == 0) {
    dup2(p[1], 1);
    // Descriptor 1 now holds the pipe, so both original ends can go.
    close(p[0]);
    close(p[1]);
    std::vector<std::string> all{self, "--child", name};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(self.c_str(), argv.data());
    // Reached only if `execv` failed. `_exit` skips the parent's exit handlers and does not flush
    // its copied stdio buffers a second time.
    _exit(127);
  }
  // While the parent held a write end open, reads would never see end of output.
  close(p[1]);
  fd_ = p[0];
}

Child::~Child() {
  if (!reaped_ && pid_ > 0) Kill();
  if (fd_ >= 0) close(fd_);
}

bool Child::ReadSome(std::string& into, int timeoutMs) {
  pollfd pfd{fd_, POLLIN, 0};
  // A quiet child also gives true, with `into` unchanged, so callers must look at the text, not
  // just the result.
  if (poll(&pfd, 1, timeoutMs) <= 0) return true;
  char buf[4096];
  ssize_t n = read(fd_, buf, sizeof buf);
  if (n <= 0) return false;
  into.append(buf, static_cast<size_t>(n));
  return true;
}

std::string Child::ReadRest() {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd_, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  return s;
}

void Child::Kill() {
  // Once reaped, the pid may belong to another process and must not be signalled.
  if (reaped_) return;
  kill(pid_, SIGKILL);
  Wait();
}

int Child::Wait() {
  if (!reaped_) {
    int st = 0;
    waitpid(pid_, &st, 0);
    // An exit with 3 gives 3; death by SIGKILL, signal 9, gives 137.
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    reaped_ = true;
  }
  return status_;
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

// Files rather than pipes let the child write any amount while the parent just waits, with no full
// pipe to block either side.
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
  // The fixed seed gives each run the same `--seed` argument; `extra` follows the standard
  // arguments.
  std::vector<std::string> args{"--headless", "--data-dir", dataDir, "--seed", "7", "--exec", "-"};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunParking(args, script);
}

}  // namespace testing_support
