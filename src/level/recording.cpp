/*
 * Packs a recording into a compact, checksummed byte string and unpacks it again, and moves that
 * string to and from disk. Encode writes header, frame count, end pose, input channels, sampled
 * poses and checksum with no tags between them, so Decode must read in exactly that order. Inputs
 * come back bit for bit because writer and reader make the same guesses and store only the
 * corrections; poses are rounded, thinned out and blended back in. SaveRecording and LoadRecording
 * wrap the two with file handling, and a failed load leaves the caller's recording as it was.
 */
#include "level/recording.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace level {

namespace {

constexpr char kMagic[4] = {'P', 'K', 'R', 'P'};
// Decode chooses by this number which channels to expect, so a layout change needs a new one.
constexpr uint8_t kFormat = 2;
constexpr uint8_t kFormatWithoutScale = 1;  // read still: its frames all ran at scale 1
// Poses are kept at every sixth frame, in millimetres and 1/30000ths of a
// quaternion's parts, as changes of their change: a ghost needs no more.
constexpr int kPoseEvery = 6;
constexpr float kPosScale = 1000, kRotScale = 30000;

uint32_t Fnv32(const char* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<uint8_t>(p[i])) * 16777619u;
  return h;
}

class Writer {
 public:
  std::string bytes;
  void U8(uint8_t v) { bytes.push_back(static_cast<char>(v)); }
  // Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes 0xAC 0x02, and
  // anything below 128 takes one byte.
  void Var(uint64_t v) {
    while (v >= 0x80) {
      U8(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    U8(static_cast<uint8_t>(v));
  }
  // Folds the sign into the lowest bit, so 0, -1, 1, -2 become 0, 1, 2, 3 and small changes either
  // way stay one byte; a plain cast would make -1 ten bytes long.
  void Signed(int64_t v) { Var((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
  void Raw32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Float(float f) {
    uint32_t b = 0;
    std::memcpy(&b, &f, 4);
    Raw32(b);
  }
  void Str(const std::string& s) {
    Var(s.size());
    bytes += s;
  }
};

// A failed read clears `ok` for good, and bytes past the end read as zero, so callers may read
// several values and test once.
class Reader {
 public:
  Reader(const char* p, size_t n) : p_(p), n_(n) {}
  bool ok = true;
  uint8_t U8() {
    if (at_ >= n_) {
      ok = false;
      return 0;
    }
    return static_cast<uint8_t>(p_[at_++]);
  }
  uint64_t Var() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64 && ok; shift += 7) {
      uint8_t b = U8();
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    ok = false;
    return 0;
  }
  int64_t Signed() {
    uint64_t v = Var();
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
  }
  uint32_t Raw32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(U8()) << (8 * i);
    return v;
  }
  float Float() {
    uint32_t b = Raw32();
    float f = 0;
    std::memcpy(&f, &b, 4);
    return f;
  }
  std::string Str() {
    uint64_t len = Var();
    // Compared with what is left instead of added to the position, since a huge length would wrap
    // the sum and slip through.
    if (!ok || len > n_ - at_) {
      ok = false;
      return {};
    }
    std::string s(p_ + at_, len);
    at_ += len;
    return s;
  }

 private:
  const char* p_;
  size_t n_;
  size_t at_ = 0;
};

uint32_t Bits(float f) {
  uint32_t b = 0;
  std::memcpy(&b, &f, 4);
  return b;
}
float FromBits(uint32_t b) {
  float f = 0;
  std::memcpy(&f, &b, 4);
  return f;
}

// What a channel's next value is guessed to be: a smooth one (a steering
// wheel, a pedal let up) goes on as it went, anything else stays.
uint32_t Guess(bool smooth, uint32_t prev, uint32_t before) {
  if (!smooth) return prev;
  float p = FromBits(prev), q = FromBits(before);
  // From 0.4 then 0.5 the guess is about 0.6. Encoder and decoder both rely on this result to the
  // last bit, so changing the arithmetic makes existing files play different inputs.
  float g = p + (p - q);
  return std::isfinite(g) ? Bits(g) : prev;
}

// One input channel as the bits of each value against its guess: the runs
// of right guesses are counted, a wrong one keeps what differs. Nothing
// rounds, a held value costs one pair, a smooth one about three bytes a frame.
template <class Get>
void PutChannel(Writer& w, const std::vector<RecordedFrame>& f, bool smooth, Get get) {
  std::vector<std::pair<uint64_t, uint32_t>> misses;
  uint32_t prev = 0, before = 0;
  uint64_t hits = 0;
  for (const auto& x : f) {
    uint32_t v = get(x), g = Guess(smooth, prev, before);
    if (v == g) {
      ++hits;
    } else {
      // A held channel of 1, 1, 1, 2 gives (0, 1) and (2, 3): no hits then 0 ^ 1, two hits then 1
      // ^ 2.
      misses.emplace_back(hits, v ^ g);
      hits = 0;
    }
    before = prev;
    prev = v;
  }
  // Hits after the last miss are not written; the reader fills them in from the frame count.
  w.Var(misses.size());
  for (auto& [n, d] : misses) {
    w.Var(n);
    w.Var(d);
  }
}

template <class Set>
bool GetChannel(Reader& r, std::vector<RecordedFrame>& f, bool smooth, Set set) {
  uint64_t misses = r.Var();
  size_t at = 0;
  uint32_t prev = 0, before = 0;
  auto next = [&](uint32_t d) {
    uint32_t v = Guess(smooth, prev, before) ^ d;
    set(f[at++], v);
    before = prev;
    prev = v;
  };
  for (uint64_t i = 0; i < misses && r.ok; ++i) {
    uint64_t n = r.Var();
    uint64_t d = r.Var();
    // The run and the miss that ends it must both fit: with 10 frames and 4 done, n may be 5 at
    // most. A zero correction would be a hit, so the writer never stores one.
    if (!r.ok || n >= f.size() - at || d == 0 || d > 0xffffffffu) return false;
    for (uint64_t k = 0; k < n; ++k) next(0);
    next(static_cast<uint32_t>(d));
  }
  while (r.ok && at < f.size()) next(0);
  return r.ok;
}

void Pose(const RecordedFrame& f, int64_t out[7]) {
  const float v[7] = {f.position.x, f.position.y, f.position.z, f.rotation.x, f.rotation.y, f.rotation.z, f.rotation.w};
  // Rounded to whole steps so the deltas are exact integers and rounding errors cannot pile up
  // from pose to pose: 2.5 m becomes 2500, a quaternion part of 0.5 becomes 15000.
  for (int i = 0; i < 7; ++i) out[i] = std::llround(static_cast<double>(v[i]) * (i < 3 ? kPosScale : kRotScale));
}

void SetPose(RecordedFrame& f, const double v[7]) {
  f.position = {static_cast<float>(v[0] / kPosScale), static_cast<float>(v[1] / kPosScale),
                static_cast<float>(v[2] / kPosScale)};
  f.rotation = {static_cast<float>(v[3] / kRotScale), static_cast<float>(v[4] / kRotScale),
                static_cast<float>(v[5] / kRotScale), static_cast<float>(v[6] / kRotScale)};
}

// The frames whose poses are kept: every kPoseEvery-th and the last.
std::vector<size_t> PoseFrames(size_t n) {
  // For 14 frames this gives 0, 6, 12 and 13. The indices are not stored: both sides work them out
  // from the count, so another spacing needs another format. Keeping the last frame gives each
  // skipped one a kept pose on either side.
  std::vector<size_t> out;
  for (size_t i = 0; i < n; i += kPoseEvery) out.push_back(i);
  if (n > 0 && out.back() != n - 1) out.push_back(n - 1);
  return out;
}

}  // namespace

double Recording::Seconds() const {
  double s = 0;
  for (const auto& f : frames) s += f.dt;
  return s;
}

std::string Encode(const Recording& r) {
  Writer w;
  w.bytes.assign(kMagic, 4);
  w.U8(kFormat);
  w.Str(r.version);
  w.Str(r.mode);
  w.Signed(r.level);
  w.Raw32(static_cast<uint32_t>(r.levelHash));
  w.Raw32(static_cast<uint32_t>(r.levelHash >> 32));
  w.Signed(r.scene);
  w.Signed(r.modesel);
  w.Signed(r.rivalSelection);
  w.Signed(r.carSelect);
  w.Signed(r.playerCar);
  w.U8(r.reverse ? 1 : 0);
  w.Var(r.frames.size());
  // Stored as raw floats, since the rounded pose of the last frame could not be compared exactly.
  for (float f : {r.endPosition.x, r.endPosition.y, r.endPosition.z, r.endRotation.x, r.endRotation.y, r.endRotation.z,
                  r.endRotation.w})
    w.Float(f);
  const auto& f = r.frames;
  PutChannel(w, f, false, [](const RecordedFrame& x) { return Bits(x.dt); });
  PutChannel(w, f, true, [](const RecordedFrame& x) { return Bits(x.throttle); });
  PutChannel(w, f, true, [](const RecordedFrame& x) { return Bits(x.brake); });
  PutChannel(w, f, true, [](const RecordedFrame& x) { return Bits(x.steer); });
  PutChannel(w, f, true, [](const RecordedFrame& x) { return Bits(x.gear); });
  PutChannel(w, f, false, [](const RecordedFrame& x) { return (x.handbrake ? 1u : 0u) | (x.semiAuto ? 2u : 0u); });
  PutChannel(w, f, false, [](const RecordedFrame& x) { return static_cast<uint32_t>(x.view); });
  PutChannel(w, f, false, [](const RecordedFrame& x) { return Bits(x.timeScale); });
  int64_t prev[7] = {}, step[7] = {};
  for (size_t i : PoseFrames(f.size())) {
    int64_t p[7];
    Pose(f[i], p);
    for (int k = 0; k < 7; ++k) {
      int64_t d = p[k] - prev[k];
      // Steady motion costs almost nothing: x at 1000, 1100, 1200 has changes 1000, 100, 100 and
      // is written as 1000, -900, 0.
      w.Signed(d - step[k]);
      step[k] = d;
      prev[k] = p[k];
    }
  }
  w.Raw32(Fnv32(w.bytes.data(), w.bytes.size()));
  return w.bytes;
}

bool Decode(const std::string& bytes, Recording& out, std::string& err) {
  if (bytes.size() < 5 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
    err = bytes.size() < 4 && std::string(kMagic, bytes.size()) == bytes ? "cut short" : "not a recording";
    return false;
  }
  const auto format = static_cast<uint8_t>(bytes[4]);
  if (format != kFormat && format != kFormatWithoutScale) {
    err = "recording format " + std::to_string(static_cast<uint8_t>(bytes[4])) + " is not this game's";
    return false;
  }
  Reader r(bytes.data(), bytes.size());
  for (int i = 0; i < 5; ++i) r.U8();
  Recording x;
  x.version = r.Str();
  x.mode = r.Str();
  x.level = static_cast<int32_t>(r.Signed());
  x.levelHash = r.Raw32();
  x.levelHash |= static_cast<uint64_t>(r.Raw32()) << 32;
  x.scene = static_cast<int32_t>(r.Signed());
  x.modesel = static_cast<int32_t>(r.Signed());
  x.rivalSelection = static_cast<int32_t>(r.Signed());
  x.carSelect = static_cast<int32_t>(r.Signed());
  x.playerCar = static_cast<int32_t>(r.Signed());
  x.reverse = r.U8() != 0;
  uint64_t n = r.Var();
  // Every sixth frame keeps a pose of at least seven bytes: a count the file
  // cannot hold is a cut or a lie, refused before anything is made for it.
  if (!r.ok || n > (bytes.size() / 7 + 1) * kPoseEvery) {
    err = "cut short";
    return false;
  }
  float end[7];
  for (float& e : end) e = r.Float();
  x.endPosition = {end[0], end[1], end[2]};
  x.endRotation = {end[3], end[4], end[5], end[6]};
  x.frames.resize(n);
  auto& f = x.frames;
  // Same channels, order and smooth flags as in Encode; a flag that differs decodes to wrong
  // values. The chain stops at the first channel that fails.
  bool ok = GetChannel(r, f, false, [](RecordedFrame& a, uint32_t v) { a.dt = FromBits(v); }) &&
            GetChannel(r, f, true, [](RecordedFrame& a, uint32_t v) { a.throttle = FromBits(v); }) &&
            GetChannel(r, f, true, [](RecordedFrame& a, uint32_t v) { a.brake = FromBits(v); }) &&
            GetChannel(r, f, true, [](RecordedFrame& a, uint32_t v) { a.steer = FromBits(v); }) &&
            GetChannel(r, f, true, [](RecordedFrame& a, uint32_t v) { a.gear = FromBits(v); }) &&
            GetChannel(r, f, false,
                       [](RecordedFrame& a, uint32_t v) {
                         a.handbrake = (v & 1) != 0;
                         a.semiAuto = (v & 2) != 0;
                       }) &&
            GetChannel(r, f, false, [](RecordedFrame& a, uint32_t v) { a.view = static_cast<int32_t>(v); }) &&
            (format == kFormatWithoutScale ||
             GetChannel(r, f, false, [](RecordedFrame& a, uint32_t v) { a.timeScale = FromBits(v); }));
  int64_t prev[7] = {}, step[7] = {};
  std::vector<size_t> samples = PoseFrames(f.size());
  for (size_t i : samples) {
    if (!ok) break;
    double p[7];
    for (int k = 0; k < 7; ++k) {
      step[k] += r.Signed();
      prev[k] += step[k];
      p[k] = static_cast<double>(prev[k]);
    }
    SetPose(f[i], p);
    ok = r.ok;
  }
  size_t body = bytes.size() >= 4 ? bytes.size() - 4 : 0;
  uint32_t sum = r.Raw32();
  // Tested before the checksum, so a file that ran out is called cut short and not damaged.
  if (!ok || !r.ok) {
    err = "cut short";
    return false;
  }
  if (sum != Fnv32(bytes.data(), body)) {
    err = "damaged (its checksum does not match)";
    return false;
  }
  // The frames between two kept poses lie on the way between them.
  for (size_t s = 0; s < samples.size(); ++s) {
    size_t a = samples[s], b = s + 1 < samples.size() ? samples[s + 1] : a;
    for (size_t i = a + 1; i < b; ++i) {
      float t = static_cast<float>(i - a) / static_cast<float>(b - a);
      const auto &pa = f[a].position, &pb = f[b].position;
      f[i].position = pa + (pb - pa) * t;
      eng::Quat qa = f[a].rotation, qb = f[b].rotation;
      float dot = qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w;
      // q and -q are the same rotation; flipping one when the dot is negative blends along the
      // shorter way round.
      float sb = dot < 0 ? -t : t, sa = 1 - t;
      eng::Quat q{qa.x * sa + qb.x * sb, qa.y * sa + qb.y * sb, qa.z * sa + qb.z * sb, qa.w * sa + qb.w * sb};
      // A straight blend falls short of unit length, so it is scaled back, unless it is too near
      // zero to divide by.
      float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
      if (len > 1e-6f) q = {q.x / len, q.y / len, q.z / len, q.w / len};
      f[i].rotation = q;
    }
  }
  out = std::move(x);
  return true;
}

bool SaveRecording(const std::string& path, const Recording& r, std::string& err) {
  std::string bytes = Encode(r);
  std::string tmp = path + ".part";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Forces buffered bytes out so that a full disk shows in the test below.
    o.flush();
    if (!o) {
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      err = path + ": cannot write the recording";
      return false;
    }
  }
  std::error_code ec;
  // The stream was closed at the end of its block, as some platforms will not rename an open file.
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    err = path + ": cannot write the recording";
    return false;
  }
  return true;
}

bool LoadRecording(const std::string& path, Recording& out, std::string& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = path + ": no such recording";
    return false;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  if (!Decode(bytes, out, why)) {
    err = path + ": " + why;
    return false;
  }
  return true;
}

uint64_t HashFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  // An empty file returns this starting value, not the 0 of one that cannot be opened.
  uint64_t h = 14695981039346656037ull;
  char buf[4096];
  // The last, short read sets the fail state yet still delivers bytes, so the count is tested too:
  // 5000 bytes come as 4096 and then 904.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) h = (h ^ static_cast<uint8_t>(buf[i])) * 1099511628211ull;
    if (!in) break;
  }
  return h;
}

}  // namespace level
