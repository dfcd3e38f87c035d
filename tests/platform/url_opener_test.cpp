/*
 * Checks which addresses may be opened, how the opener program is started with them, and when a
 * list of network interfaces counts as a network path. The address cases call IsOpenableUrl
 * directly. The spawn tests share a fixture that puts a small shell script in a temporary folder;
 * they compare what the script recorded with the lines caught by a LogCapture. The interface test
 * links its own ifaddrs entries, so its result does not depend on the machine it runs on.
 */
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/net/desktop.h"
#include "support/fixtures.h"

namespace {

TEST(UrlOpenerCheck, AcceptsStoreAddressesOnly) {
  struct Case {
    const char* url;
    bool ok;
  };
  // Most refused cases break one rule each, so a failure points at that rule. The escapes show the
  // range: %E2%9C%93 passes, %zz is not hex, %4 is cut short, and %0a is well formed but stands
  // for a line feed.
  const Case cases[] = {
      {"https://play.google.com/store/apps/details?id=com.parking.sniper", true},
      {"https://play.google.com/store/apps/details?id=a.b&hl=en_GB#top", true},
      {"https://apps.example.com:8443/app/%E2%9C%93", true},
      {"http://play.google.com/store/apps/details?id=x", false},
      {"market://details?id=com.parking.sniper", false},
      {"HTTPS://play.google.com/", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"https://", false},
      {"https:///path", false},
      {"https://user@play.google.com/", false},
      {"https://play.google.com:/x", false},
      {"https://play..google.com/", false},
      {"https://-bad.com/", false},
      {"https://play.google.com/ id=x", false},
      {"https://play.google.com/x\n-rf", false},
      {"https://play.google.com/$(reboot)", false},
      {"https://play.google.com/`id`", false},
      {"https://play.google.com/a;rm", false},
      {"https://play.google.com/a|b", false},
      {"https://play.google.com/'a'", false},
      {"https://play.google.com/\"a\"", false},
      {"https://play.google.com/%zz", false},
      {"https://play.google.com/%0a", false},
      {"https://play.google.com/%4", false},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(eng::IsOpenableUrl(c.url, why), c.ok) << c.url << " (" << why << ")";
    if (!c.ok) { EXPECT_FALSE(why.empty()) << c.url; }
  }
  std::string why;
  EXPECT_FALSE(eng::IsOpenableUrl("https://a.com/" + std::string(3000, 'a'), why));
  // The explicit length keeps the NUL: 14 characters of address, the NUL and the x make 16. Built
  // from the literal alone, the string would stop at the NUL and the case would test a plain
  // address.
  EXPECT_FALSE(eng::IsOpenableUrl(std::string("https://a.com/\0x", 16), why));
}

// A stand-in for xdg-open that records how it was started.
class UrlOpenerSpawn : public ::testing::Test {
 protected:
  void SetUp() override {
    // Writes the argument count, then each argument on its own line. The rename at the end makes
    // args appear complete, so the polling in Args cannot read a half-written file.
    dir_.Write("opener",
               "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
               "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args\"\n");
    chmod(dir_.File("opener").c_str(), 0700);
  }
  // What the stand-in was given, once it has run (empty if it never ran).
  std::string Args(int waitMs = 5000) {
    // The script runs as its own process, so its result is polled for every 10 ms: 5000 gives up
    // to 500 tries, 300 gives 30.
    for (int i = 0; i < waitMs / 10; ++i) {
      if (std::filesystem::exists(dir_.File("args"))) {
        std::stringstream s;
        s << std::ifstream(dir_.File("args")).rdbuf();
        return s.str();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }
  testing_support::TempDir dir_;
  eng::DebugLog log_;
};

TEST_F(UrlOpenerSpawn, HandsTheAddressOverAsOneArgument) {
  eng::LogCapture lines(log_);
  auto opener = eng::MakeDesktopUrlOpener(log_, dir_.File("opener"));
  const std::string url = "https://play.google.com/store/apps/details?id=a.b&hl=en#x";
  opener->Open(url);
  // A count of 1 shows that the ?, & and # reached the script inside a single argument; a shell
  // would have split the command at the &.
  EXPECT_EQ(Args(), "1\n" + url + "\n");
  EXPECT_EQ(lines.Take(), std::vector<std::string>{"open " + url});
}

TEST_F(UrlOpenerSpawn, RefusedAddressesStartNothing) {
  eng::LogCapture lines(log_);
  auto opener = eng::MakeDesktopUrlOpener(log_, dir_.File("opener"));
  const std::string marker = dir_.File("pwned");
  // The backtick and semicolon entries would create the marker file if a shell ever ran them, and
  // the last entry would look like an option to the opener.
  for (const std::string& bad :
       std::vector<std::string>{"market://details?id=x", "https://a.com/`touch " + marker + "`",
                                "https://a.com/;touch " + marker, "file://" + marker, "-x https://a.com/"})
    opener->Open(bad);
  // Nothing is expected to appear, so a passing run spends this whole wait; hence the shorter
  // limit.
  EXPECT_EQ(Args(300), "");
  EXPECT_FALSE(std::filesystem::exists(marker));
  auto got = lines.Take();
  ASSERT_EQ(got.size(), 5u);
  for (auto& l : got) EXPECT_EQ(l.rfind("open refused (", 0), 0u) << l;
}

TEST_F(UrlOpenerSpawn, AMissingOpenerIsLogged) {
  eng::LogCapture lines(log_);
  eng::MakeDesktopUrlOpener(log_, dir_.File("no-such-opener"))->Open("https://a.com/");
  auto got = lines.Take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].rfind("open failed: ", 0), 0u) << got[0];
}

TEST(UrlReachability, NeedsARunningInterfaceWithAnAddress) {
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  sockaddr packet{};
  packet.sa_family = AF_PACKET;
  // The entry only borrows the name and address, which must outlive it. Its ifa_next starts out
  // null, so an entry ends the list until it is linked on.
  auto entry = [](const char* name, unsigned flags, sockaddr* a) {
    ifaddrs e{};
    e.ifa_name = const_cast<char*>(name);
    e.ifa_flags = flags;
    e.ifa_addr = a;
    return e;
  };
  auto* ip = reinterpret_cast<sockaddr*>(&v4);
  ifaddrs lo = entry("lo", IFF_UP | IFF_RUNNING | IFF_LOOPBACK, ip);
  ifaddrs down = entry("eth0", IFF_UP, ip);
  ifaddrs noIp = entry("eth1", IFF_UP | IFF_RUNNING, &packet);
  ifaddrs noAddr = entry("eth2", IFF_UP | IFF_RUNNING, nullptr);
  ifaddrs up = entry("wlan0", IFF_UP | IFF_RUNNING, ip);
  // The first four entries each lack one thing: lo is a loopback, eth0 is not running, eth1 has a
  // packet address instead of IP, and eth2 has no address. Adding wlan0 at the end turns the
  // answer to true, so the search must go past unsuitable entries and a null address.
  lo.ifa_next = &down;
  down.ifa_next = &noIp;
  noIp.ifa_next = &noAddr;
  EXPECT_FALSE(eng::HasNetworkPath(nullptr));
  EXPECT_FALSE(eng::HasNetworkPath(&lo));
  noAddr.ifa_next = &up;
  EXPECT_TRUE(eng::HasNetworkPath(&lo));
}

}  // namespace
