// Sounds the game makes itself and the mixer that follows the audio sources.
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/engine/tuning.h"
#include "platform/front/art/pictures.h"
#include "platform/front/audio/sound.h"
#include "platform/vehicle/vehicle.h"
#include "support/fixtures.h"

namespace {

constexpr int kSampleRateFrames = front::kSampleRate;  // one second

// Every text value of a field named `field` in the shipped data files, and
// every text of a list there, but references to objects ("#id").
std::set<std::string> NamesInData(const std::string& field) {
  std::set<std::string> out;
  const std::string key = "\"" + field + "\"";
  for (auto& e : std::filesystem::recursive_directory_iterator(app::DataDir())) {
    if (e.path().extension() != ".json") continue;
    std::ifstream f(e.path());
    std::string text((std::istreambuf_iterator<char>(f)), {});
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
      size_t colon = text.find_first_not_of(" \t\r\n", at + key.size());
      if (colon == std::string::npos || text[colon] != ':') continue;
      size_t open = text.find_first_not_of(" \t\r\n", colon + 1);
      if (open == std::string::npos) continue;
      size_t end = text[open] == '[' ? text.find(']', open) : open + 1;
      for (size_t q = text.find('"', open); q != std::string::npos && q < end; q = text.find('"', q + 1)) {
        size_t close = text.find('"', q + 1);
        if (close == std::string::npos) break;
        if (close > q + 1 && text[q + 1] != '#') out.insert(text.substr(q + 1, close - q - 1));  // "#id": an object
        q = close;
      }
    }
  }
  return out;
}

TEST(WindowSound, EveryClipTheScenesNameHasASound) {
  auto clips = NamesInData("clip");
  EXPECT_FALSE(clips.empty());
  for (const std::string& c : clips) {
    auto s = front::SynthesizeClip(c);
    ASSERT_TRUE(s) << c;
    float peak = 0;
    for (float v : *s) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.05f) << c << " is silent";
    EXPECT_LE(peak, 1.5f) << c;
  }
  EXPECT_FALSE(front::SynthesizeClip("no such thing"));
}

TEST(WindowPictures, EveryPictureTheScenesNameIsDrawn) {
  std::set<std::string> names = NamesInData("picture");
  for (auto& n : NamesInData("mainTexture")) names.insert(n);
  for (auto& n : NamesInData("icons")) names.insert(n);  // the promotions' app icons, shown in turn
  for (auto& t : NamesInData("target")) names.erase(t);  // drawn by cameras
  EXPECT_FALSE(names.empty());
  for (const std::string& n : names) {
    // Texture files are made by the art scripts and read from disk, not drawn here.
    if (n.ends_with(".png")) {
      EXPECT_TRUE(std::filesystem::exists(app::DataDir() + "/" + n)) << n;
      continue;
    }
    front::Picture p = front::DrawPicture(n);
    ASSERT_FALSE(p.empty()) << n;
    ASSERT_EQ(p.rgba.size(), size_t(p.width) * p.height * 4) << n;
    std::set<uint32_t> colours;
    for (size_t i = 0; i < p.rgba.size(); i += 4 * 7)
      colours.insert(uint32_t(p.rgba[i]) << 24 | p.rgba[i + 1] << 16 | p.rgba[i + 2] << 8 | p.rgba[i + 3]);
    EXPECT_GE(colours.size(), 2u) << n << " is one flat colour";
  }
  EXPECT_TRUE(front::DrawPicture("nobody draws this").empty());
}

// The garage's seven rim swatches read as seven: round the face, any two differ
// in how many times metal starts (spokes, forks, windows) or in the metal's colour.
TEST(WindowPictures, TheSevenRimsDifferInPatternOrFinish) {
  struct Look {
    std::string name;
    int starts = 0;
    float rgb[3] = {};
  };
  std::vector<Look> looks;
  for (const char* n : {"classic", "sport", "spokes", "turbine", "mesh", "star", "chrome"}) {
    Look l{.name = std::string("rim_") + n};
    front::Picture p = front::DrawPicture(l.name);
    ASSERT_EQ(p.width, 128) << l.name;
    auto metal = [&](int k, float* sum) {
      float a = 6.2831853f * static_cast<float>(k) / 720;
      int x = static_cast<int>(64 + 30 * std::cos(a)), y = static_cast<int>(64 + 30 * std::sin(a));
      const uint8_t* px = &p.rgba[(static_cast<size_t>(y) * 128 + x) * 4];
      bool m = px[0] + px[1] + px[2] > 3 * 60;
      for (int c = 0; c < 3 && m && sum; ++c) sum[c] += px[c];
      return m;
    };
    int count = 0;
    for (int k = 0; k < 720; ++k) {
      if (metal(k, l.rgb)) ++count;
      if (metal(k, nullptr) && !metal((k + 719) % 720, nullptr)) ++l.starts;
    }
    ASSERT_GT(count, 0) << l.name << " shows no metal";
    for (float& c : l.rgb) c /= static_cast<float>(count);
    looks.push_back(l);
  }
  for (size_t i = 0; i < looks.size(); ++i)
    for (size_t j = i + 1; j < looks.size(); ++j) {
      float far = 0;
      for (int c = 0; c < 3; ++c) far = std::max(far, std::fabs(looks[i].rgb[c] - looks[j].rgb[c]));
      EXPECT_TRUE(looks[i].starts != looks[j].starts || far > 30)
          << looks[i].name << " and " << looks[j].name << " look alike: " << looks[i].starts << " spokes, colours "
          << looks[i].rgb[0] << "," << looks[i].rgb[1] << "," << looks[i].rgb[2] << " and " << looks[j].rgb[0] << ","
          << looks[j].rgb[1] << "," << looks[j].rgb[2];
    }
}

// The steering wheel reads on dark asphalt and on pale ground: out along a
// line clear of the spokes, a light rim with a dark edge beyond it.
TEST(WindowPictures, TheSteeringWheelHasALightRimInADarkOutline) {
  front::Picture p = front::DrawPicture("steering_wheel");
  ASSERT_EQ(p.width, 128);
  int light = -1, dark = -1;  // the outermost light pixel's radius, then the dark one past it
  for (int r = 30; r < 64; ++r) {
    int x = 64 + static_cast<int>(r * 0.7071f), y = 64 - static_cast<int>(r * 0.7071f);
    const uint8_t* px = &p.rgba[(static_cast<size_t>(y) * 128 + x) * 4];
    const int luma = (px[0] * 30 + px[1] * 59 + px[2] * 11) / 100;
    if (px[3] > 200 && luma > 200) light = r;
    if (light >= 0 && r > light && px[3] > 150 && luma < 40) dark = r;
  }
  EXPECT_GE(light, 0) << "no light rim";
  EXPECT_GT(dark, light) << "no dark outline outside the light rim";
}

// Each sign in the colours and at the places a driver knows it: a few points
// that tell it apart from the other eleven (x, y in 0..1 of the picture).
TEST(WindowPictures, RoadSignsLookLikeTheirKind) {
  enum Ink { None, Red, White, Blue, Black };
  struct Probe {
    float x, y;
    Ink ink;
  };
  struct Sign {
    const char* kind;
    std::vector<Probe> probes;
  };
  const Sign signs[] = {
      {"stop", {{0.03f, 0.03f, None}, {0.5f, 0.03f, White}, {0.5f, 0.15f, Red}, {0.5f, 0.85f, Red}}},
      {"give_way", {{0.5f, 0.15f, Red}, {0.5f, 0.4f, White}, {0.5f, 0.9f, Red}, {0.08f, 0.85f, None}}},
      {"no_entry", {{0.5f, 0.5f, White}, {0.5f, 0.25f, Red}, {0.5f, 0.75f, Red}, {0.03f, 0.03f, None}}},
      {"speed_limit_30", {{0.5f, 0.05f, Red}, {0.5f, 0.25f, White}, {0.37f, 0.5f, Black}, {0.63f, 0.5f, White}}},
      {"no_parking", {{0.5f, 0.5f, Red}, {0.3f, 0.7f, Blue}, {0.5f, 0.05f, Red}}},
      {"parking", {{0.42f, 0.7f, White}, {0.8f, 0.8f, Blue}, {0.2f, 0.2f, Blue}}},
      {"no_left_turn", {{0.5f, 0.5f, Red}, {0.56f, 0.7f, Black}, {0.3f, 0.7f, White}}},
      {"roundabout", {{0.5f, 0.5f, Blue}, {0.5f, 0.05f, Blue}, {0.617f, 0.297f, White}}},
      {"pedestrian_crossing", {{0.5f, 0.2f, Red}, {0.5f, 0.03f, None}, {0.336f, 0.742f, Black}}},
      {"children", {{0.5f, 0.2f, Red}, {0.2f, 0.3f, None}, {0.44f, 0.53f, Black}}},
      {"road_works", {{0.5f, 0.2f, Red}, {0.531f, 0.609f, Black}, {0.2f, 0.3f, None}}},
      {"no_overtaking", {{0.36f, 0.53f, Red}, {0.64f, 0.53f, Black}, {0.5f, 0.53f, White}}},
  };
  auto inkAt = [](const front::Picture& p, float x, float y) {
    const uint8_t* c = &p.rgba[(static_cast<size_t>(y * p.height) * p.width + static_cast<size_t>(x * p.width)) * 4];
    if (c[3] < 128) return None;
    if (c[0] > 200 && c[1] > 200 && c[2] > 200) return White;
    if (c[0] < 70 && c[1] < 70 && c[2] < 70) return Black;
    if (c[0] > 150 && c[1] < 80 && c[2] < 90) return Red;
    if (c[2] > 120 && c[0] < 60) return Blue;
    return None;
  };
  for (const Sign& s : signs) {
    front::Picture p = front::DrawPicture(std::string("sign/") + s.kind);
    ASSERT_FALSE(p.empty()) << s.kind;
    for (const Probe& pr : s.probes) EXPECT_EQ(inkAt(p, pr.x, pr.y), pr.ink) << s.kind << " at " << pr.x << "," << pr.y;
  }
  EXPECT_TRUE(front::DrawPicture("sign/no_such_sign").empty());
}

class WindowMixer : public ::testing::Test {
 protected:
  testing_support::WorldHarness h;
  eng::World& w = h.world();
  front::Mixer mixer;
  eng::AudioSource& Source(const char* clip, bool loop) {
    eng::Object& o = w.CreateObject(clip);
    o.SetActive(false);
    auto& a = w.AddComponent<eng::AudioSource>(o);
    a.clip = clip;
    a.loop = loop;
    return a;
  }
  float Energy(int frames) {
    std::vector<float> buf(frames);
    mixer.Mix(buf.data(), frames);
    float e = 0;
    for (float v : buf) e += v * v;
    return e;
  }
};

TEST_F(WindowMixer, PlaysOnStartLoopsWhilePlayingAndStopsWhenSwitchedOff) {
  auto& chime = Source("chime", false);
  auto& music = Source("music", true);
  mixer.Sync(w);
  EXPECT_EQ(mixer.voices(), 0u) << "nothing plays before it is switched on";

  chime.object().SetActive(true);  // plays on enable
  music.object().SetActive(true);
  mixer.Sync(w);
  EXPECT_EQ(mixer.voices(), 2u);
  EXPECT_GT(Energy(4096), 0.1f);

  // Past the chime's end: it drops out; the music wraps around and goes on.
  for (int i = 0; i < 40; ++i) Energy(4096);
  mixer.Sync(w);
  EXPECT_EQ(mixer.voices(), 1u);
  for (int i = 0; i < 200; ++i) Energy(4096);
  EXPECT_GT(Energy(4096), 0.1f) << "the loop goes on after its length";

  // Play() again restarts a one-shot even while the previous one is still marked playing.
  chime.Play();
  mixer.Sync(w);
  EXPECT_EQ(mixer.voices(), 2u);
  music.Stop();
  chime.object().SetActive(false);
  mixer.Sync(w);
  EXPECT_EQ(mixer.voices(), 0u);
  EXPECT_EQ(Energy(1024), 0.0f);
}

TEST_F(WindowMixer, MuteSilencesAndADestroyedSourceStops) {
  auto& music = Source("menu_music", true);
  music.object().SetActive(true);
  mixer.SetMuted(true);
  mixer.Sync(w);
  EXPECT_EQ(Energy(2048), 0.0f);
  mixer.SetMuted(false);
  EXPECT_GT(Energy(2048), 0.0f);
  w.Destroy(music.object());
  h.Run("step");
  mixer.Sync(w);
  EXPECT_EQ(mixer.voices(), 0u);
}

TEST_F(WindowMixer, PitchFollowsItsSourceAndCopiesAreCapped) {
  auto& engine = Source("reverse", true);  // a clean square wave
  engine.object().SetActive(true);
  mixer.Sync(w);
  // Count zero crossings as a pitch measure: doubling the rate doubles them.
  auto crossings = [&] {
    std::vector<float> buf(6 * kSampleRateFrames);  // ten whole loops of the beep
    mixer.Mix(buf.data(), static_cast<int>(buf.size()));
    int n = 0;
    for (size_t i = 1; i < buf.size(); ++i) n += (buf[i - 1] < 0) != (buf[i] < 0);
    return n;
  };
  const int low = crossings();
  engine.pitch = 2;
  mixer.Sync(w);
  EXPECT_NEAR(crossings(), 2 * low, low / 10);

  // Five hit sources at once: only the clip's copy limit plays.
  for (int i = 0; i < 5; ++i) Source("hit", false).object().SetActive(true);
  mixer.Sync(w);
  EXPECT_EQ(mixer.voices(), 1u + front::FindClip("hit")->maxCopies);
}

TEST_F(WindowMixer, LimiterKeepsManyLoudVoicesUnderFullScale) {
  for (const char* c : {"music", "menu_music", "engine", "squeal", "reverse", "spike", "hit", "chime"}) {
    auto& a = Source(c, true);
    a.volume = 1;
    a.object().SetActive(true);
  }
  // The levels the game hands the engine, read by the mixer.
  eng::Tuning() = {.music = 1, .effects = 1, .engine = 1};
  mixer.Sync(w);
  float peak = 0, energy = 0;
  std::vector<float> buf(4096);
  for (int i = 0; i < 40; ++i) {
    mixer.Mix(buf.data(), 4096);
    for (float v : buf) peak = std::max(peak, std::fabs(v)), energy += v * v;
  }
  EXPECT_LE(peak, front::Mixer::kCeiling + 1e-6f);
  EXPECT_GT(energy, 1000.0f) << "limited, not silenced";
  EXPECT_EQ(mixer.BusLevel(front::Bus::Engine), 1.0f);
  eng::Tuning().music = 0;  // the player turns music off
  for (int i = 0; i < 31; ++i) mixer.Sync(w);
  EXPECT_EQ(mixer.BusLevel(front::Bus::Music), 0.0f);
  EXPECT_EQ(mixer.BusLevel(front::Bus::Effects), 1.0f);
}

// A minute of the car pushing along a cone on the shipped Easy level 1, with
// its music and engine: the mix never clips.
TEST(SoundMix, AMinuteRubbingAConeStaysUnderFullScale) {
  testing_support::WorldHarness h;
  h.Run("pref CarSelect 1\nset MainMenu.LevelNo 1\nscene 2\nstep\nwait 5.1");
  eng::World& w = h.world();
  eng::Object* car = w.Find("Car1");
  eng::Object* cone = nullptr;
  for (eng::Object* o : w.FindAllWithTag("Hurdle"))
    if (auto* mr = o->Get<eng::MeshRenderer>(); mr && mr->mesh == "cone" && !cone) cone = o;
  ASSERT_TRUE(car && cone);
  // Just beside the cone, nosing into it.
  eng::Vec3 at = cone->position() + eng::Vec3{1.3f, 0, -2.6f};
  at.y = car->position().y;
  car->SetPosition(at);
  car->SetRotation(eng::Quat::Euler({0, -12, 0}));
  front::Mixer mixer;
  auto& in = eng::InputSlot(w, eng::InputSource::Console);
  float peak = 0;
  std::vector<float> buf(kSampleRateFrames / 60);
  for (int f = 0; f < 60 * 60; ++f) {
    in.throttle = 0.6f;
    in.steer = -0.3f;
    h.Frames(1);
    mixer.Sync(w);
    mixer.Mix(buf.data(), static_cast<int>(buf.size()));
    for (float v : buf) peak = std::max(peak, std::fabs(v));
  }
  EXPECT_LT(peak, 1.0f);
  EXPECT_GT(peak, 0.05f) << "something played";
  EXPECT_NE(h.Run("get ParkingE.hit.plays"), "0\n") << "the cone was hit";
}

}  // namespace
#endif
