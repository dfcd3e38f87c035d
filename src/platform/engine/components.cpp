/*
 * Gives the engine's stock components their behaviour and lists their fields under string names.
 * The Describe functions hand members to a TypeBuilder, and RegisterEngineComponents enters the
 * types in a Registry. Button turns a press into its onClick event, AudioSource tracks whether and
 * since when it plays, and Animation moves its object along timed keys. The last two start through
 * Play, which OnEnable calls when playOnEnable is set, and go on in Update; sounds are timed by
 * the real clock, animations by the frame's deltaTime.
 */
#include "platform/engine/components.h"

#include <algorithm>

#include "platform/engine/touch.h"
#include "platform/engine/tuning.h"

namespace eng {

// The strings stand apart from the C++ names: renaming a member leaves its string as it was, and
// whatever finds a field by name depends on the string.
void Rect::Describe(TypeBuilder<Rect>& t) {
  t.Field("anchorX", &Rect::anchorX)
      .Field("anchorY", &Rect::anchorY)
      .Field("x", &Rect::x)
      .Field("y", &Rect::y)
      .Field("w", &Rect::w)
      .Field("h", &Rect::h);
}

void Canvas::Describe(TypeBuilder<Canvas>& t) { t.Field("order", &Canvas::order); }

void Text::Describe(TypeBuilder<Text>& t) {
  t.Field("text", &Text::text).Field("size", &Text::size).Field("color", &Text::color).Field("align", &Text::align);
}

void Image::Describe(TypeBuilder<Image>& t) {
  t.Field("picture", &Image::picture).Field("fill", &Image::fill).Field("color", &Image::color);
}

// A refused press changes nothing and runs no handler. pressedUntil is set before onClick runs, so
// handlers already see the button as pressed; at real time 10 it holds 10.15.
bool Button::Press() {
  if (!object().activeInHierarchy() || !pressable || !enabled()) return false;
  pressedUntil = static_cast<float>(world().time().realtime) + 0.15f;
  onClick.Invoke();
  return true;
}

void Button::Describe(TypeBuilder<Button>& t) {
  t.Field("pressable", &Button::pressable)
      .Field("back", &Button::back)
      .Field("onClick", &Button::onClick)
      .Field("action", &Button::action);
}

void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer>& t) {
  t.Field("picture", &SpriteRenderer::picture).Field("color", &SpriteRenderer::color);
}

// The first argument is ignored: whatever name is given, mainTexture is replaced.
void Material::SetTexture(std::string_view, std::string texture) { mainTexture = std::move(texture); }

void Material::Describe(TypeBuilder<Material>& t) {
  t.Field("color", &Material::color).Field("mainTexture", &Material::mainTexture);
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
  t.Field("mesh", &MeshRenderer::mesh)
      .Field("size", &MeshRenderer::size)
      .Field("color", &MeshRenderer::color)
      .Field("material", &MeshRenderer::material)
      .Field("model", &MeshRenderer::model)
      .Field("rim", &MeshRenderer::rim);
}

// Bound to the one renderTier in Tuning() rather than to a member, so setting it through any
// RenderSettings changes it for all.
void RenderSettings::Describe(TypeBuilder<RenderSettings>& t) { t.Static("quality", &Tuning().renderTier); }

void Sky::Describe(TypeBuilder<Sky>& t) {
  t.Field("zenith", &Sky::zenith)
      .Field("horizon", &Sky::horizon)
      .Field("sun", &Sky::sun)
      .Field("ambient", &Sky::ambient)
      .Field("sunDirection", &Sky::sunDirection)
      .Field("fogStart", &Sky::fogStart)
      .Field("fogEnd", &Sky::fogEnd);
}

void GroundMarking::Describe(TypeBuilder<GroundMarking>& t) {
  t.Field("width", &GroundMarking::width).Field("depth", &GroundMarking::depth).Field("color", &GroundMarking::color);
}

void Camera::Describe(TypeBuilder<Camera>& t) {
  t.Field("fov", &Camera::fov).Field("depth", &Camera::depth).Field("target", &Camera::target);
}

// Calling it while a sound plays restarts the clock and counts as another play.
void AudioSource::Play() {
  playing = true;
  ++plays;
  startedAt = world().time().realtime;
}

void AudioSource::OnEnable() {
  if (playOnEnable) Play();
}

// A one-shot started at 12.0 stops in the first Update at 13.0 or later; a looping source is left
// playing.
void AudioSource::Update() {
  // Without a mixer to say when a clip ends, a one-shot plays for a second.
  if (playing && !loop && world().time().realtime - startedAt >= 1.0) playing = false;
}

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip)
      .Field("loop", &AudioSource::loop)
      .Field("playOnEnable", &AudioSource::playOnEnable)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("playing", &AudioSource::playing)
      .Field("plays", &AudioSource::plays)
      .Op("Play", &AudioSource::Play)
      .Op("Stop", &AudioSource::Stop);
}

// Takes the object's present local pose as the base, so keys are offsets from where it stands now,
// not absolute places. Apply runs at once, so the first key shows without waiting for an Update.
void Animation::Play() {
  basePos_ = object().localPosition();
  baseRot_ = object().localRotation();
  elapsed = 0;
  isPlaying = !times.empty();
  Apply();
}

void Animation::OnEnable() {
  if (playOnEnable) Play();
}

void Animation::Update() {
  if (!isPlaying) return;
  elapsed += world().time().deltaTime;
  float end = times.empty() ? 0 : times.back();
  if (elapsed >= end) {
    // With the last key at 1.5 and elapsed at 1.6, a loop goes on from 0.1, while a single run is
    // set to 1.5 and stops. The test on `end` keeps fmod from dividing by zero, so keys that end
    // at 0 stop even when looping.
    if (loop && end > 0) elapsed = std::fmod(elapsed, end);
    else {
      elapsed = end;
      isPlaying = false;
    }
  }
  // Also runs on the frame that stops, so the object lands exactly on the last key.
  Apply();
}

// Expects `times` in ascending order. With times 0, 1, 3 and elapsed 2, k is 1 and f is (2 - 1) /
// (3 - 1) = 0.5, halfway between the second and third keys. Before the first key f is clamped to
// 0, and at the last one k1 equals k, so the pose holds.
void Animation::Apply() {
  if (times.empty()) return;
  size_t n = times.size();
  size_t k = 0;
  while (k + 1 < n && times[k + 1] <= elapsed) ++k;
  float f = 0;
  if (k + 1 < n && times[k + 1] > times[k])
    f = std::clamp((elapsed - times[k]) / (times[k + 1] - times[k]), 0.0f, 1.0f);
  size_t k1 = std::min(k + 1, n - 1);
  // A missing position or rotation counts as zero, so either list may be short or empty; with no
  // positions the object only turns about its base.
  auto at = [&](const std::vector<Vec3>& v, size_t i) { return i < v.size() ? v[i] : Vec3{}; };
  Vec3 p = at(positions, k) + (at(positions, k1) - at(positions, k)) * f;
  // Angles are blended one by one as plain numbers, so keys 350 and 10 pass through 180 rather
  // than 0.
  Vec3 r = at(rotations, k) + (at(rotations, k1) - at(rotations, k)) * f;
  // The offset is turned by the base rotation, so the keys move the object along its own axes as
  // they stood when Play was called.
  object().SetLocalPosition(basePos_ + baseRot_ * p);
  object().SetLocalRotation(baseRot_ * Quat::Euler(r));
}

void Animation::Describe(TypeBuilder<Animation>& t) {
  t.Field("times", &Animation::times)
      .Field("positions", &Animation::positions)
      .Field("rotations", &Animation::rotations)
      .Field("loop", &Animation::loop)
      .Field("playOnEnable", &Animation::playOnEnable)
      .Field("isPlaying", &Animation::isPlaying)
      .Op("Play", &Animation::Play);
}

// A component type needs a row here to be known to the registry by name; the string, not the C++
// name, is what it is registered under.
void RegisterEngineComponents(Registry& r) {
  r.Register<Rect>("Rect");
  r.Register<Canvas>("Canvas");
  r.Register<Text>("Text");
  r.Register<Image>("Image");
  r.Register<Button>("Button");
  r.Register<SpriteRenderer>("SpriteRenderer");
  r.Register<Material>("Material");
  r.Register<MeshRenderer>("MeshRenderer");
  r.Register<GroundMarking>("GroundMarking");
  r.Register<Sky>("Sky");
  r.Register<RenderSettings>("RenderSettings");
  r.Register<SoundSettings>("SoundSettings");
  r.Register<Camera>("Camera");
  r.Register<AudioSource>("AudioSource");
  r.Register<Animation>("Animation");
  r.Register<TouchArea>("TouchArea");
  r.Register<Swipe>("Swipe");
}

}  // namespace eng
