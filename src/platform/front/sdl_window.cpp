// The SDL window: a GL 3.3 core context, the frame loop, events into Input,
// the audio device, the in-window console and screenshots.
// Every world frame is a drawn frame, whoever runs it (the window's loop, the
// console's `step`, `wait` and `scene`, a script): the window is one of the
// world's systems and draws, then reads the next frame's events, after the
// frame's updates.
#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>

#include "platform/engine/components.h"
#include "platform/front/ad_overlay.h"
#include "platform/front/front.h"
#include "platform/front/input.h"
#include "platform/front/renderer.h"
#include "platform/front/sound.h"
#include "platform/front/widgets.h"

namespace front {

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kFontAtlasPixels = 48;  // drawn larger or smaller from one atlas
constexpr SDL_TouchID kSyntheticTouch = 4242;

class SdlWindow;

// The world calls AfterUpdate and this passes it on to the window. The body stands below SdlWindow
// because it needs the complete class, while here only a reference is kept.
class FrameHook final : public eng::System {
 public:
  explicit FrameHook(SdlWindow& w) : win_(w) {}
  void AfterUpdate(eng::World&) override;

 private:
  SdlWindow& win_;
};

// One world frame runs in a loop: Frame() calls world_.Frame(dt), the world calls the hook, and
// AfterWorldUpdate syncs the sound, draws, then reads events, so input read after one frame steers
// the next. Pointer events go to the ads first and then to the widgets. Console lines typed while
// drawing wait in a queue until the world frame is over. The world and the console are borrowed
// and must outlive the window, since the destructor still calls both.
class SdlWindow final : public Window {
 public:
  SdlWindow(eng::World& w, eng::Console& c, const WindowOptions& o) : world_(w), console_(c), opts_(o), hook_(*this) {}
  ~SdlWindow() override;
  bool Init(std::string& err);

  bool Frame() override;
  int Run() override;
  void SetFixedFrameTime(float s) override { fixedDt_ = s; }
  void SetDrawing(bool on) override { drawing_ = on; }
  int RunScript(std::istream& in, const std::string& name, std::ostream& out, std::ostream& err) override;
  void AfterWorldUpdate();
  bool Screenshot(const std::string& path, std::string& err) override;
  void ClearAndSwap() override;
  void Draw() override;
  // Both events enter the queue together, so one PollEvents pass handles the press and the release
  // with no world frame between them.
  void PushTap(float x, float y) override {
    PushFinger(1, 0, x, y);
    PushFinger(1, 2, x, y);
  }
  void PushFinger(int64_t finger, int kind, float x, float y) override;
  void PushAppState(bool foreground) override;
  int width() const override { return w_; }
  int height() const override { return h_; }
  uint64_t framesDrawn() const override { return frames_; }

 private:
  void PollEvents();
  void ReadEvents();
  void HandleKey(const SDL_KeyboardEvent& k, bool down);
  void PollPads();
  void Render();
  void DrawConsole();
  void RunConsoleLines();
  bool QuitRequested() const;
  std::vector<Widget> Widgets() { return CollectWidgets(world_, w_, h_); }
  void PointerToPixels(float& x, float& y) const;
  void RefreshAds();
  void Pointer(int64_t id, int kind, float x, float y);
  void SetAppState(bool foreground);

  eng::World& world_;
  eng::Console& console_;
  WindowOptions opts_;
  SDL_Window* win_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  SDL_AudioDeviceID audio_ = 0;
  SDL_Sensor* accel_ = nullptr;
  std::vector<SDL_GameController*> pads_;
  // These, like hooked_ and the null handles above, record how far Init got, so the destructor
  // undoes only what was set up.
  bool sdlVideo_ = false, imgui_ = false;
  ImFont* font_ = nullptr;
  std::unique_ptr<Renderer> renderer_ = std::make_unique<Renderer>();
  Input input_;
  AdOverlay ads_;
  bool foreground_ = true;  // as the ads SDK was last told
  Mixer mixer_;
  // The size of the drawable in pixels, not of the window in screen units. Widgets, fingers and
  // the viewport use these pixels.
  int w_ = 0, h_ = 0;
  // Zero means real time from the clock; above zero, Frame() passes this step instead, however
  // long the frame took.
  float fixedDt_ = 0;
  std::chrono::steady_clock::time_point last_;
  uint64_t frames_ = 0;
  bool closed_ = false;
  // When off, frames still sync the sound and read events; just the drawing and the buffer swap
  // are left out.
  bool drawing_ = true;
  // Built with *this while the window is still being constructed, which is fine because the hook
  // just stores the reference.
  FrameHook hook_;
  bool hooked_ = false;
  int lastScene_ = -1;
  bool mouseDown_ = false;
  // The console in the window.
  bool consoleOpen_ = false;
  char consoleLine_[512] = {};
  std::deque<std::string> consoleLog_;
  // Filled by DrawConsole in the middle of a frame and emptied by RunConsoleLines after it.
  std::vector<std::string> consoleQueue_;
};

// Runs on SDL's audio thread. `len` counts bytes, and with one channel a float is a whole sample:
// 4096 bytes ask Mix for 1024 samples.
void AudioCallback(void* self, Uint8* stream, int len) {
  static_cast<Mixer*>(self)->Mix(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)));
}

// The order matters: the context must be current before the renderer and ImGui's GL backend start,
// and the hook is added last, when all that a frame touches exists. A failure returns at once with
// `err` set and leaves the cleanup to the destructor.
bool SdlWindow::Init(std::string& err) {
  // Touches arrive as fingers only; the mouse is handled as its own finger.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
#ifdef __linux__
  // Wayland alone is enough, and a driver asked for by name skips the check, so a run with
  // SDL_VIDEODRIVER=offscreen goes on without a display.
  if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !(asked && *asked)) {
    err = "no display: DISPLAY is not set";
    return false;
  }
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    err = std::string("no display: ") + SDL_GetError();
    return false;
  }
  sdlVideo_ = true;
  // SDL falls back to an offscreen driver without a display; the player would
  // see nothing, so that counts as no display unless asked for by name.
  const char* drv = SDL_GetCurrentVideoDriver();
  if (drv && (std::string_view(drv) == "offscreen" || std::string_view(drv) == "dummy") && !(asked && *asked)) {
    err = "no display";
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // With high DPI allowed the drawable can have more pixels than the window has units, which is
  // why the size is read from SDL_GL_GetDrawableSize and the mouse goes through PointerToPixels.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (opts_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  win_ = SDL_CreateWindow("Parking", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opts_.width, opts_.height, flags);
  if (!win_) { err = std::string("no window: ") + SDL_GetError(); return false; }
  gl_ = SDL_GL_CreateContext(win_);
  if (!gl_) { err = std::string("no OpenGL 3.3 context: ") + SDL_GetError(); return false; }
  SDL_GL_MakeCurrent(win_, gl_);
  SDL_GL_SetSwapInterval(opts_.vsync ? 1 : 0);
  SDL_GL_GetDrawableSize(win_, &w_, &h_);
  if (!renderer_->Init(err)) return false;

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  imgui_ = true;
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written next to the game
  io.LogFilename = nullptr;
  // The file is looked for first because ImGui treats a missing font file as a usage error and may
  // assert. Its built-in font stands in when there is no file or it does not load.
  if (std::filesystem::exists(kFont)) font_ = io.Fonts->AddFontFromFileTTF(kFont, kFontAtlasPixels);
  if (!font_) font_ = io.Fonts->AddFontDefault();
  ImGui_ImplSDL2_InitForOpenGL(win_, gl_);
  ImGui_ImplOpenGL3_Init("#version 330 core");

  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_IsGameController(i))
        if (auto* p = SDL_GameControllerOpen(i)) pads_.push_back(p);
  }
  if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
    for (int i = 0; i < SDL_NumSensors() && !accel_; ++i)
      if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accel_ = SDL_SensorOpen(i);
  }
  // No audio device (CI, a muted run) is no error: the game runs silent.
  if (opts_.audio && !opts_.mute && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    // The last argument of SDL_OpenAudioDevice allows no changes to the format, so SDL converts
    // for the hardware if it must and the callback can count on mono floats at kSampleRate. A
    // device opens paused, hence the unpause after it.
    SDL_AudioSpec want{}, have{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = AudioCallback;
    want.userdata = &mixer_;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_) SDL_PauseAudioDevice(audio_, 0);
  }
  mixer_.SetMuted(opts_.mute);

  // The command captures `this`, so the destructor has to replace it.
  console_.AddCommand("screenshot", [this](const std::vector<std::string>& a, std::string&, std::string& e) {
    if (a.size() != 1) { e = "screenshot: give one file name ending in .png"; return false; }
    return Screenshot(a[0], e);
  });
  world_.AddSystem(&hook_);
  hooked_ = true;
  // Set before the first ReadEvents, so that the starting scene does not count as a scene change.
  lastScene_ = world_.activeScene();
  ReadEvents();  // the first frame's input
  // Taken last, so the time spent in Init is not part of the first frame's step.
  last_ = std::chrono::steady_clock::now();
  return true;
}

void FrameHook::AfterUpdate(eng::World&) { win_.AfterWorldUpdate(); }

// Inside the world's frame, after every update: what it left is drawn, then
// the events that arrived are read for the next frame.
void SdlWindow::AfterWorldUpdate() {
  mixer_.Sync(world_);
  if (drawing_) Draw();
  ReadEvents();
}

void SdlWindow::ReadEvents() {
  PollEvents();
  // What the fingers held goes with the scene.
  if (world_.activeScene() != lastScene_ || world_.loadPending()) input_.FingersCancelled();
  lastScene_ = world_.activeScene();
  // Comes after the cancelling above, so a finger held in the old scene is already gone when the
  // input reaches the world.
  input_.Apply(world_);
}

// The frames inside draw through the hook as usual. With vsync on, each swap could wait for the
// display, so the interval is 0 for the run and then goes back to the option's value.
int SdlWindow::RunScript(std::istream& in, const std::string& name, std::ostream& out, std::ostream& err) {
  // A script's frames run at the console's frame time, as fast as they draw.
  SDL_GL_SetSwapInterval(0);
  int status = console_.RunScript(in, name, out, err);
  SDL_GL_SetSwapInterval(opts_.vsync ? 1 : 0);
  return status;
}

// Takes things down in dependency order: first the links from the world and the console, then the
// devices, then ImGui and the renderer while the GL context exists, then the context, the window
// and SDL. It also runs after a failed Init, so handles are checked before they are released.
SdlWindow::~SdlWindow() {
  if (hooked_) world_.RemoveSystem(&hook_);
  // The console outlives the window: its screenshot command must not reach a dead one.
  console_.AddCommand("screenshot", [](const std::vector<std::string>&, std::string&, std::string& e) {
    e = "screenshot: needs the game window (not --headless)";
    return false;
  });
  input_.FingersCancelled();
  // Closing the device ends the callbacks. mixer_ is a member and is destroyed after this body, so
  // the audio thread cannot reach a dead mixer.
  if (audio_) SDL_CloseAudioDevice(audio_);
  for (auto* p : pads_) SDL_GameControllerClose(p);
  if (accel_) SDL_SensorClose(accel_);
  if (imgui_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
  }
  if (gl_) {
    renderer_.reset();  // its GL objects go while the context lives
    SDL_GL_DeleteContext(gl_);
  }
  if (win_) SDL_DestroyWindow(win_);
  if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR | SDL_INIT_AUDIO);
}

// Scales window units to drawable pixels: in a window 800 units wide with a 1600-pixel drawable, x
// = 100 becomes 200. Fingers do not need this, as SDL reports them as fractions of the window.
void SdlWindow::PointerToPixels(float& x, float& y) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(win_, &ww, &wh);
  if (ww > 0 && wh > 0) {
    x *= static_cast<float>(w_) / ww;
    y *= static_cast<float>(h_) / wh;
  }
}

// Takes pixels and queues a normal SDL finger event, so a pushed finger follows the same path as a
// real one. `kind` is 0 for down, 1 for move and anything else for up. SDL wants fractions: x =
// 320 at a width of 1280 is sent as 0.25, and PollEvents multiplies it back to 320.
void SdlWindow::PushFinger(int64_t finger, int kind, float x, float y) {
  SDL_Event e{};
  e.type = kind == 0 ? SDL_FINGERDOWN : kind == 1 ? SDL_FINGERMOTION : SDL_FINGERUP;
  e.tfinger.touchId = kSyntheticTouch;
  e.tfinger.fingerId = finger;
  e.tfinger.x = w_ > 0 ? x / w_ : 0;
  e.tfinger.y = h_ > 0 ? y / h_ : 0;
  e.tfinger.pressure = 1;
  e.tfinger.timestamp = SDL_GetTicks();
  SDL_PushEvent(&e);
}

// Only queues a window event; SetAppState runs when PollEvents reaches it.
void SdlWindow::PushAppState(bool foreground) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(win_);
  e.window.event = foreground ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_MINIMIZED;
  e.window.timestamp = SDL_GetTicks();
  SDL_PushEvent(&e);
}

void SdlWindow::SetAppState(bool foreground) {
  // foreground_ starts true, so the focus event of a newly opened window tells the SDK nothing.
  // Losing focus and then being minimized is likewise reported once.
  if (foreground == foreground_) return;  // focus and restore both arrive on a return
  foreground_ = foreground;
  if (auto* sdk = world_.services().ads)
    sdk->NotifyAppState(foreground ? eng::ads::AppState::Foreground : eng::ads::AppState::Background);
}

// A full-screen ad coming up takes the screen from under the fingers and keys.
void SdlWindow::RefreshAds() {
  if (!ads_.Refresh(world_.services().ads, w_, h_)) return;
  input_.FingersCancelled();
  for (int k = 0; k < static_cast<int>(Key::Count); ++k) input_.SetKey(static_cast<Key>(k), false);
  input_.SetPad(0, 0, 0, false);
}

void SdlWindow::Pointer(int64_t id, int kind, float x, float y) {
  // A finger the ads take never reaches the game. The widgets are collected anew for each event,
  // so an event sees them as the one before it left them.
  if (ads_.Finger(id, kind, x, y)) return;
  auto ws = Widgets();
  if (kind == 0) input_.FingerDown(world_, ws, id, x, y);
  else if (kind == 1) input_.FingerMove(world_, ws, id, x, y);
  else input_.FingerUp(world_, ws, id, x, y);
}

// Matches by scancode, the place on the keyboard, so the driving keys stay in position on other
// layouts. The held state is set on press and release; Back and the gear keys also act once per
// press.
void SdlWindow::HandleKey(const SDL_KeyboardEvent& k, bool down) {
  struct Binding { SDL_Scancode code; Key key; };
  static constexpr Binding kKeys[] = {
      {SDL_SCANCODE_UP, Key::Up},        {SDL_SCANCODE_W, Key::Up},          {SDL_SCANCODE_DOWN, Key::Down},
      {SDL_SCANCODE_S, Key::Down},       {SDL_SCANCODE_LEFT, Key::Left},     {SDL_SCANCODE_A, Key::Left},
      {SDL_SCANCODE_RIGHT, Key::Right},  {SDL_SCANCODE_D, Key::Right},       {SDL_SCANCODE_SPACE, Key::Handbrake},
      {SDL_SCANCODE_E, Key::GearDrive},  {SDL_SCANCODE_N, Key::GearNeutral}, {SDL_SCANCODE_R, Key::GearReverse},
      {SDL_SCANCODE_ESCAPE, Key::Back},
  };
  for (const Binding& b : kKeys) {
    if (b.code != k.keysym.scancode) continue;
    // The ad takes every bound key, releases included, and only a fresh press of Back does
    // something. RefreshAds has already let go of the keys held before.
    if (ads_.fullScreen()) {
      if (b.key == Key::Back && down && !k.repeat) ads_.Back();
      return;
    }
    input_.SetKey(b.key, down);
    // Past this point only a first press counts, so holding Back does not press the button again
    // with each key repeat.
    if (!down || k.repeat) return;
    auto ws = Widgets();
    if (b.key == Key::Back) {
      if (auto* btn = BackButton(ws)) btn->Press();
    } else if (b.key == Key::GearDrive || b.key == Key::GearNeutral || b.key == Key::GearReverse) {
      // The selector's scale has drive at 0, neutral at 0.5 and reverse at 1. The first enabled
      // selector among the widgets takes the value and the search stops.
      float v = b.key == Key::GearDrive ? 0.0f : b.key == Key::GearNeutral ? 0.5f : 1.0f;
      for (const Widget& wd : ws)
        if (auto* g = wd.object->Get<eng::GearSelector>(); g && g->enabled()) { g->SetValue(v); break; }
    }
    return;
  }
}

// Merges all pads into one: the strongest steering wins with its sign kept, so 0.4 and -0.7 give
// -0.7, the triggers take their maximum, and the handbrake is on if any pad holds A.
void SdlWindow::PollPads() {
  if (pads_.empty() || ads_.fullScreen()) return;
  float steer = 0, throttle = 0, brake = 0;
  bool hand = false;
  auto axis = [](SDL_GameController* p, SDL_GameControllerAxis a) {
    // Raw axes reach 32767. A reading of 4000 is about 0.12, inside the dead zone, and becomes 0;
    // 16384 passes as about 0.5. Values past the dead zone are not rescaled, so the output jumps
    // from 0 to about 0.15.
    float v = SDL_GameControllerGetAxis(p, a) / 32767.0f;
    return std::fabs(v) < 0.15f ? 0.0f : v;  // dead zone
  };
  for (auto* p : pads_) {
    float s = axis(p, SDL_CONTROLLER_AXIS_LEFTX);
    if (std::fabs(s) > std::fabs(steer)) steer = s;
    throttle = std::max(throttle, axis(p, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    brake = std::max(brake, axis(p, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    hand = hand || SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_A);
  }
  input_.SetPad(steer, throttle, brake, hand);
}

void SdlWindow::PollEvents() {
  SDL_Event e;
  ImGuiIO& io = ImGui::GetIO();
  // Done before the queue is read, so these events meet the ads as they are now.
  RefreshAds();
  while (SDL_PollEvent(&e)) {
    bool consoleKey = e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_GRAVE;
    if (consoleKey) {
      // Handled before ImGui sees the event, so the key that opens the console does not also act
      // inside it. The text event the same key produces is dropped just below.
      consoleOpen_ = !consoleOpen_;
      continue;
    }
    if (e.type == SDL_TEXTINPUT && e.text.text[0] == '`') continue;  // the toggle, not a character
    ImGui_ImplSDL2_ProcessEvent(&e);
    switch (e.type) {
      case SDL_QUIT:
        // Closing the window is the player quitting: a running script stops too.
        closed_ = true;
        // Tells the world's quit service too, besides the flag that QuitRequested reads.
        if (auto* q = world_.services().quit) q->Quit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SDL_GL_GetDrawableSize(win_, &w_, &h_);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input_.FingersCancelled();
        // The ads SDK hears when the game leaves and comes back (app-open ads).
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) SetAppState(false);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED) SetAppState(true);
        break;
      case SDL_APP_WILLENTERBACKGROUND: SetAppState(false); break;
      case SDL_APP_DIDENTERFOREGROUND: SetAppState(true); break;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // ImGui has had the event already. The game gives it up only while the console is open and
        // ImGui wants the keyboard.
        if (consoleOpen_ && io.WantCaptureKeyboard) break;
        HandleKey(e.key, e.type == SDL_KEYDOWN);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Mixes the touch device into the finger's number, as two devices may both have a finger
        // 1. A pushed finger 1 gets 4242 * 256 + 1 = 1085953.
        int64_t id = e.tfinger.fingerId + (e.tfinger.touchId << 8);
        Pointer(id, e.type == SDL_FINGERDOWN ? 0 : e.type == SDL_FINGERMOTION ? 1 : 2, e.tfinger.x * w_, e.tfinger.y * h_);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION: {
        // Mouse events that SDL made from touches are skipped, since the finger events already
        // cover them. The event type decides which member of the union may be read.
        if (e.type == SDL_MOUSEMOTION ? e.motion.which == SDL_TOUCH_MOUSEID : e.button.which == SDL_TOUCH_MOUSEID) break;
        if (consoleOpen_ && io.WantCaptureMouse) break;
        float x = static_cast<float>(e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x);
        float y = static_cast<float>(e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y);
        PointerToPixels(x, y);
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
          // Remembers that this press went through to Pointer. A press kept by the console leaves
          // it false, so the moves and the release that follow do not reach the game as a finger
          // that never went down.
          mouseDown_ = true;
          Pointer(kMouseFinger, 0, x, y);
        } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
          mouseDown_ = false;
          Pointer(kMouseFinger, 2, x, y);
        } else if (e.type == SDL_MOUSEMOTION && mouseDown_) {
          Pointer(kMouseFinger, 1, x, y);
        }
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        // On this event `which` is a device index, as SDL_GameControllerOpen expects. On removal
        // it is an instance id, so the pads there are compared by their joystick's instance id.
        if (auto* p = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(p);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        std::erase_if(pads_, [&](SDL_GameController* p) {
          if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) != e.cdevice.which) return false;
          SDL_GameControllerClose(p);
          return true;
        });
        break;
      default:
        break;
    }
  }
  PollPads();
  if (accel_) {
    float d[3] = {};
    // Gravity along the sensor's x axis in m/s², sign reversed: a reading of 3 gives -0.5, and 6
    // or more in either direction is full tilt.
    if (SDL_SensorGetData(accel_, d, 3) == 0) input_.SetTilt(std::clamp(-d[0] / 6.0f, -1.0f, 1.0f));
  }
}

bool SdlWindow::QuitRequested() const {
  // The cast gives null when there is no quit service or it is of another kind; then only the
  // window and the console can ask to stop.
  auto* q = dynamic_cast<eng::FlagQuitter*>(world_.services().quit);
  return closed_ || console_.quitRequested() || (q && q->requested);
}

// Returns false once something has asked to quit, after finishing the current frame.
bool SdlWindow::Frame() {
  auto now = std::chrono::steady_clock::now();
  float dt = fixedDt_ > 0 ? fixedDt_ : std::chrono::duration<float>(now - last_).count();
  // Updated with a fixed step as well, so going back to real time does not bring one huge step
  // covering the time between.
  last_ = now;
  world_.Frame(dt);  // drawn by the hook
  // Runs after the world's frame has returned, because a command such as `step` runs frames itself
  // and would otherwise start a world frame and an ImGui frame inside the current ones.
  RunConsoleLines();
  return !QuitRequested();
}

int SdlWindow::Run() {
  while (Frame()) {
  }
  return 0;
}

// Draws the whole picture into the back buffer and leaves the swap to the caller, which lets
// Screenshot read the pixels first. The world comes first, then the widgets and ads on ImGui's
// background list, which lies under ImGui windows, so the console ends up on top.
void SdlWindow::Render() {
  auto ws = Widgets();
  renderer_->DrawWorld(world_, w_, h_, VisiblePictures(ws));
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  DrawWidgets(ImGui::GetBackgroundDrawList(), font_, ws, world_, *renderer_, CanvasScale(w_, h_));
  // Ads sit over the game as an SDK's native views would; the console over them.
  RefreshAds();
  ads_.Draw(ImGui::GetBackgroundDrawList(), font_, *renderer_, CanvasScale(w_, h_));
  if (consoleOpen_) DrawConsole();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void SdlWindow::Draw() {
  Render();
  SDL_GL_SwapWindow(win_);
  // Counts only frames drawn here; Screenshot and ClearAndSwap swap without adding to it.
  ++frames_;
}

void SdlWindow::ClearAndSwap() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w_, h_);
  glClearColor(0.2f, 0.3f, 0.4f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SDL_GL_SwapWindow(win_);
}

// Renders the world as it stands now instead of reusing the last frame, so it also works while
// drawing is switched off. A name of just ".png" is refused, as at least one character must come
// before the ending.
bool SdlWindow::Screenshot(const std::string& path, std::string& err) {
  if (path.size() < 5 || path.substr(path.size() - 4) != ".png") {
    err = "screenshot: the file name must end in .png";
    return false;
  }
  Render();
  std::vector<unsigned char> px(static_cast<size_t>(w_) * h_ * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The read must come before the swap, because the back buffer's contents are undefined after it.
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  SDL_GL_SwapWindow(win_);
  // GL rows run bottom-up; the file's top-down. Opaque: the window has no alpha.
  std::vector<unsigned char> flipped(px.size());
  size_t row = static_cast<size_t>(w_) * 4;
  // With a height of 4, the file's row 0 comes from GL's row 3 and its row 3 from GL's row 0.
  for (int y = 0; y < h_; ++y) std::copy_n(&px[static_cast<size_t>(h_ - 1 - y) * row], row, &flipped[y * row]);
  // Alpha is the fourth byte of each pixel, so the loop touches bytes 3, 7, 11 and so on.
  for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  if (!stbi_write_png(path.c_str(), w_, h_, 4, flipped.data(), static_cast<int>(row))) {
    err = "screenshot: cannot write '" + path + "'";
    return false;
  }
  return true;
}

void SdlWindow::DrawConsole() {
  ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize({io.DisplaySize.x, io.DisplaySize.y * 0.45f});
  ImGui::SetNextWindowBgAlpha(0.85f);
  ImGui::Begin("Console", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
  // The font atlas is made for 48 pixels, so the loaded font shows at about 19 here.
  ImGui::SetWindowFontScale(0.4f);
  // A negative height means all the space left but that much, which keeps one row free for the
  // input line.
  ImGui::BeginChild("lines", {0, -ImGui::GetFrameHeightWithSpacing()});
  for (const std::string& l : consoleLog_) ImGui::TextUnformatted(l.c_str());
  // Follows new lines only when the view is already at the bottom, so a player who has scrolled up
  // keeps their place.
  if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
  ImGui::EndChild();
  ImGui::SetNextItemWidth(-1);
  if (ImGui::InputText("##line", consoleLine_, sizeof consoleLine_, ImGuiInputTextFlags_EnterReturnsTrue)) {
    // Queued and not run here, as this is the middle of an ImGui frame.
    consoleQueue_.emplace_back(consoleLine_);
    consoleLine_[0] = 0;
  }
  ImGui::SetItemDefaultFocus();
  // An offset of -1 means the widget just submitted, the input line, so typing can go on after
  // Enter.
  if (!ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere(-1);
  ImGui::End();
}

void SdlWindow::RunConsoleLines() {
  // The lines are moved out first: a command may run frames, and DrawConsole may then add to
  // consoleQueue_ while this loop is going. Lines added that way wait for the next call.
  auto lines = std::move(consoleQueue_);
  consoleQueue_.clear();
  // Each line logs its echo, its output if there is some, and its error if it failed. The oldest
  // entries go once there are more than 400, where an output of several lines is one entry.
  for (const std::string& l : lines) {
    consoleLog_.push_back("> " + l);
    std::string out, err;
    bool ok = console_.Run(l, out, err);
    if (!out.empty()) consoleLog_.push_back(out);
    if (!ok) consoleLog_.push_back(err);
    while (consoleLog_.size() > 400) consoleLog_.pop_front();
  }
}

}  // namespace

// Returns null with `err` set when Init fails; the half-built window is destroyed on the way out
// and its destructor releases what Init had acquired.
std::unique_ptr<Window> Window::Open(eng::World& w, eng::Console& c, const WindowOptions& o, std::string& err) {
  auto win = std::make_unique<SdlWindow>(w, c, o);
  if (!win->Init(err)) return nullptr;
  return win;
}

}  // namespace front
