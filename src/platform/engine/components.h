#pragma once
// The plain components that game code switches on and off. They hold state
// only; the front end gives them pictures and sound, and headless runs read
// the same state.
#include <string>
#include <vector>

#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace eng {

// Where a widget sits: a pivot at (anchorX, anchorY) of the parent's rect (0..1,
// origin top-left), moved by (x, y) and sized w × h in reference pixels of a
// 1280 × 720 canvas that is scaled to the screen's height.
class Rect final : public Component {
 public:
  float anchorX = 0.5f, anchorY = 0.5f;
  float x = 0, y = 0, w = 100, h = 100;
  static void Describe(TypeBuilder<Rect>& t);
};

// Marks a widget tree drawn over the 3D view.
class Canvas final : public Component {
 public:
  int32_t order = 0;  // higher draws on top
  static void Describe(TypeBuilder<Canvas>& t);
};

class Text final : public Component {
 public:
  std::string text;
  float size = 32;  // reference pixels
  Color color{1, 1, 1, 1};
  std::string align = "center";  // left, center, right
  static void Describe(TypeBuilder<Text>& t);
};

class Image final : public Component {
 public:
  std::string picture;  // a picture name from data/pictures, or empty for a plain colour
  float fill = 1;       // horizontal fill amount, 0..1
  Color color{1, 1, 1, 1};
  static void Describe(TypeBuilder<Image>& t);
};

// A tappable widget with an operation bound when the scene loads.
class Button final : public Component {
 public:
  bool pressable = true;
  bool back = false;  // the way back from its screen: Escape, a pad's B and a phone's back key press it
  // The action (key_bindings.h: "camera_view") whose keys and pad buttons tap
  // it while it shows; empty for none.
  std::string action;
  Call onClick;
  float pressedUntil = 0;  // real time until which it draws pressed
  // What a tap does: nothing when hidden or not pressable.
  bool Press();
  static void Describe(TypeBuilder<Button>& t);
};

class SpriteRenderer final : public Component {
 public:
  std::string picture;
  Color color{1, 1, 1, 1};
  static void Describe(TypeBuilder<SpriteRenderer>& t);
};

// A material shared by the renderers that name it: paint colour and a main texture.
class Material final : public Component {
 public:
  Color color{1, 1, 1, 1};
  std::string mainTexture;
  void SetTexture(std::string_view property, std::string texture);
  static void Describe(TypeBuilder<Material>& t);
};

class MeshRenderer final : public Component {
 public:
  std::string mesh = "box";  // box, cylinder, sphere, plane, car, cone, arrow
  Vec3 size{1, 1, 1};
  Color color{1, 1, 1, 1};
  Ref<Material> material;  // overrides color when set
  // A glTF binary under data/models ("props/cone.glb"), drawn at its own size
  // instead of the shape; color tints it (a car model: its "Paint" only).
  std::string model;
  std::string rim;  // mesh "car" with a model: "wheels/rim_3.glb"
  static void Describe(TypeBuilder<MeshRenderer>& t);
};

// The console's face of the render tier (Tuning().renderTier, tuning.h): how
// much the renderer does each frame, 0 low, 1 medium, 2 high; -1 (the default)
// picks what keeps 60 frames a second (low on a software renderer, else
// medium). Read every frame, so a change shows at once.
class RenderSettings final : public Component {
 public:
  static void Describe(TypeBuilder<RenderSettings>& t);
};

// The scene's sky and light, for the renderer (a scene without one gets a clear day).
class Sky final : public Component {
 public:
  Color zenith{0.26f, 0.5f, 0.86f, 1}, horizon{0.78f, 0.86f, 0.95f, 1};
  Color sun{1, 0.96f, 0.88f, 1};
  Color ambient{0.42f, 0.45f, 0.5f, 1};     // sky light on what the sun does not reach
  Vec3 sunDirection{-0.45f, -1.0f, 0.35f};  // the way the light travels
  float fogStart = 120, fogEnd = 420;       // metres; fog takes the horizon colour
  static void Describe(TypeBuilder<Sky>& t);
};

// Lines painted on the ground: a parking bay outline of w × d metres.
class GroundMarking final : public Component {
 public:
  float width = 2.6f, depth = 5.2f;
  Color color{1, 1, 1, 1};
  static void Describe(TypeBuilder<GroundMarking>& t);
};

class Camera final : public Component {
 public:
  float fov = 60;
  int32_t depth = 0;   // higher draws later (on top)
  std::string target;  // empty: the screen; else a picture name drawn by an Image
  static void Describe(TypeBuilder<Camera>& t);
};

// Plays its clip from the start whenever it is switched on or Play() is called.
class AudioSource final : public Component {
 public:
  std::string clip;
  bool loop = false;
  bool playOnEnable = true;
  float volume = 1;
  float pitch = 1;  // playback rate; the mixer follows changes while it plays
  bool playing = false;
  int32_t plays = 0;     // how many times it started, for tests and the mixer
  double startedAt = 0;  // real time
  void Play();
  void Stop() { playing = false; }
  void OnEnable() override;
  void OnDisable() override { playing = false; }
  void Update() override;
  static void Describe(TypeBuilder<AudioSource>& t);
};

// A keyframed motion of its object, relative to where it stood when it began.
// Switching it on plays it from the start, once or looping.
class Animation final : public Component {
 public:
  std::vector<float> times;     // seconds of game time, ascending
  std::vector<Vec3> positions;  // local offsets at each time
  std::vector<Vec3> rotations;  // local Euler degrees added at each time
  bool loop = false;
  bool playOnEnable = true;
  bool isPlaying = false;
  float elapsed = 0;
  void Play();
  void OnEnable() override;
  void Update() override;
  static void Describe(TypeBuilder<Animation>& t);

 private:
  Vec3 basePos_;
  Quat baseRot_;
  void Apply();
};

void RegisterEngineComponents(Registry& r);

}  // namespace eng
