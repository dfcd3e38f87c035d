// The window loop: the world's frames drawn (the 3D view, the widgets, the
// ads layer, the menu focus, the console and the toasts), the audio device,
// events handed to the devices, and screenshots.
// Every world frame is a drawn frame, whoever runs it (the window's loop, the
// console's `step`, `wait` and `scene`, a script): the window is one of the
// world's systems and draws, then reads the next frame's events, after the
// frame's updates. While another world stands in for the game's (World::shown),
// that one is drawn and handed the input.
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <filesystem>
#include <iostream>

#include "platform/engine/catalogue.h"
#include "platform/engine/platform.h"
#include "platform/engine/tuning.h"
#include "platform/front/audio/sound.h"
#include "platform/front/front.h"
#include "platform/front/gl/context.h"
#include "platform/front/gl/gl.h"
#include "platform/front/input/devices.h"
#include "platform/front/render/renderer.h"
#include "platform/front/ui/console_overlay.h"
#include "platform/front/ui/widget_cache.h"
#include "platform/front/ui/widgets.h"
#include "platform/front/window/page.h"

namespace front {

namespace {

constexpr float kFontAtlasPixels = 48;  // drawn larger or smaller from one atlas
// Latin-1 and Latin Extended-A: the letters of western European languages and
// Turkish (ğ ş ı İ), not only ImGui's default Latin-1.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0};

class SdlWindow;

class FrameHook final : public eng::System {
 public:
  explicit FrameHook(SdlWindow& w) : win_(w) {}
  void AfterUpdate(eng::World&) override;
  void AfterStandInFrame(eng::World&) override;

 private:
  SdlWindow& win_;
};

class SdlWindow final : public Window {
 public:
  SdlWindow(eng::World& w, eng::Console& c, const WindowOptions& o)
      : world_(w),
        console_(c),
        opts_(o),
        devices_(w, input_, ads_, focus_, [this] { return Widgets(); }),
        hook_(*this) {}
  ~SdlWindow() override;
  bool Init(std::string& err);

  bool Frame() override;
  int Run() override;
  void SetFixedFrameTime(float s) override { fixedDt_ = s; }
  void SetDrawing(bool on) override { drawing_ = on; }
  int RunScript(std::istream& in, const std::string& name, std::ostream& out, std::ostream& err) override;
  bool Screenshot(const std::string& path, std::string& err) override;
  void ClearAndSwap() override;
  void Draw() override;
  void PushTap(float x, float y) override {
    PushFinger(1, 0, x, y);
    PushFinger(1, 2, x, y);
  }
  void PushFinger(int64_t finger, int kind, float x, float y) override {
    PushSyntheticFinger(finger, kind, x, y, w_, h_);
  }
  void PushAppState(bool foreground) override;
  void PushPadButton(PadButton b, bool down) override;
  void PushKey(const std::string& name, bool down) override;
  const eng::Object* FocusedButton() override {
    auto ws = Widgets();
    focus_.Track(ws);
    const Widget* f = focus_.Focused(ws);
    return f ? f->object : nullptr;
  }
  bool fullscreen() const override {
    return (SDL_GetWindowFlags(platform_.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  }
  int width() const override { return w_; }
  int height() const override { return h_; }
  uint64_t framesDrawn() const override { return frames_; }
  std::string Describe() const override {
    const auto* gpu = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string("GL renderer ") + (gpu ? gpu : "unknown") + ", quality tier " +
           Renderer::TierName(renderer_->tier()) + ", screen " + std::to_string(w_) + "x" + std::to_string(h_);
  }
  void AfterWorldUpdate();

 private:
  void PollEvents();
  void ReadEvents();
  void Render();
  bool QuitRequested() const;
  std::vector<Widget> Widgets() { return CollectWidgets(world_.shown(), w_, h_); }
  void RefreshAds();
  void SetAppState(bool foreground);
  // The swap interval the window's option, the player's setting and a running script allow.
  void ApplySwapInterval();
  // Loads the catalogue of the language the player chose, when it changed.
  void ApplyLanguage();
  void ToggleFullscreen();
  // F11 or Alt+Enter: true when the key was one of them.
  bool WindowKey(const SDL_KeyboardEvent& k);

  eng::World& world_;
  eng::Console& console_;
  WindowOptions opts_;
  std::string language_;  // the choice the shown catalogue was loaded for
  PlatformWindow platform_;
  SDL_AudioDeviceID audio_ = 0;
  bool imgui_ = false;
  ImFont* font_ = nullptr;
  std::unique_ptr<Renderer> renderer_ = std::make_unique<Renderer>();
  Input input_;
  AdOverlay ads_;
  MenuFocus focus_;
  Devices devices_;
  ConsoleOverlay console_overlay_;
  Toast toast_;
  WidgetCache widgetCache_;
  bool foreground_ = true;  // as the ads SDK was last told
  Mixer mixer_;
  int w_ = 0, h_ = 0;
  float fixedDt_ = 0;
  std::chrono::steady_clock::time_point last_;
  uint64_t frames_ = 0;
  bool closed_ = false;
  bool drawing_ = true;
  FrameHook hook_;
  bool hooked_ = false;
  int lastScene_ = -1;
  const eng::World* lastShown_ = nullptr;
  int swapInterval_ = -1;
  bool scripting_ = false;
  bool altDown_ = false;  // held, as its own events tell (a modifier state SDL keeps misses pushed keys)
};

void AudioCallback(void* self, Uint8* stream, int len) {
  static_cast<Mixer*>(self)->Mix(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)));
}

bool SdlWindow::Init(std::string& err) {
  if (!platform_.Open(opts_, err)) return false;
  ApplySwapInterval();
  platform_.DrawableSize(w_, h_);
  if (!renderer_->Init(err)) return false;
  // Scene loads read their models (and make their pictures) through the renderer from now on.
  world_.servicesForSetup().models = &renderer_->modelFiles();
  renderer_->modelFiles().SceneBuilt(world_.objects());

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  imgui_ = true;
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written next to the game
  io.LogFilename = nullptr;
  for (const std::string& f : eng::SystemFontFiles())
    if (!font_ && std::filesystem::exists(f))
      font_ = io.Fonts->AddFontFromFileTTF(f.c_str(), kFontAtlasPixels, nullptr, kGlyphRanges);
  if (!font_) {
    std::cerr << "parking: no sans-serif TrueType font found through fontconfig (on Debian: apt-get install "
                 "fontconfig fonts-dejavu-core); the text falls back to ImGui's small built-in font\n";
    font_ = io.Fonts->AddFontDefault();
  }
  ImGui_ImplSDL2_InitForOpenGL(platform_.window(), platform_.context());
  ImGui_ImplOpenGL3_Init(LiveGl().imguiGlsl());

  devices_.Open();
  // No audio device (CI, a muted run) is no error: the game runs silent.
  if (opts_.audio && !opts_.mute && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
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

  console_.AddCommand("screenshot", [this](const std::vector<std::string>& a, std::string&, std::string& e) {
    if (a.size() != 1) {
      e = "screenshot: give one file name ending in .png";
      return false;
    }
    return Screenshot(a[0], e);
  });
  world_.AddSystem(&hook_);
  hooked_ = true;
  lastScene_ = world_.activeScene();
  lastShown_ = &world_;
  ReadEvents();  // the first frame's input
  last_ = std::chrono::steady_clock::now();
  return true;
}

void FrameHook::AfterUpdate(eng::World&) { win_.AfterWorldUpdate(); }
void FrameHook::AfterStandInFrame(eng::World&) { win_.AfterWorldUpdate(); }

// Inside the world's frame, after every update: what it left is drawn, then
// the events that arrived are read for the next frame.
void SdlWindow::AfterWorldUpdate() {
  mixer_.Sync(world_.shown());
  if (drawing_) Draw();
  ReadEvents();
}

void SdlWindow::ReadEvents() {
  PollEvents();
  // What the fingers held goes with the scene, and with the world shown.
  eng::World& shown = world_.shown();
  if (shown.activeScene() != lastScene_ || shown.loadPending() || &shown != lastShown_) input_.FingersCancelled();
  lastScene_ = shown.activeScene();
  lastShown_ = &shown;
  input_.Apply(shown);
}

int SdlWindow::RunScript(std::istream& in, const std::string& name, std::ostream& out, std::ostream& err) {
  // A script's frames run at the console's frame time, as fast as they draw.
  scripting_ = true;
  ApplySwapInterval();
  int status = console_.RunScript(in, name, out, err);
  scripting_ = false;
  ApplySwapInterval();
  return status;
}

void SdlWindow::ApplySwapInterval() {
  int want = !scripting_ && opts_.vsync && eng::Tuning().vsync ? 1 : 0;
  if (want == swapInterval_) return;
  SDL_GL_SetSwapInterval(want);
  swapInterval_ = want;
}

void SdlWindow::ToggleFullscreen() {
  SDL_Window* win = platform_.window();
  bool on = (SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(win, on ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  platform_.DrawableSize(w_, h_);
}

bool SdlWindow::WindowKey(const SDL_KeyboardEvent& k) {
  SDL_Scancode sc = k.keysym.scancode;
  if (sc == SDL_SCANCODE_LALT || sc == SDL_SCANCODE_RALT) altDown_ = k.state == SDL_PRESSED;
  bool alt = altDown_ || (k.keysym.mod & KMOD_ALT) != 0;
  if (sc != SDL_SCANCODE_F11 && !(alt && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER))) return false;
  if (k.state == SDL_PRESSED && !k.repeat) ToggleFullscreen();
  return true;
}

SdlWindow::~SdlWindow() {
  if (hooked_) world_.RemoveSystem(&hook_);
  // The console outlives the window: its screenshot command must not reach a dead one.
  console_.AddCommand("screenshot", [](const std::vector<std::string>&, std::string&, std::string& e) {
    e = "screenshot: needs the game window (not --headless)";
    return false;
  });
  input_.FingersCancelled();
  if (audio_) SDL_CloseAudioDevice(audio_);
  if (audio_ || SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  widgetCache_.Free();
  if (imgui_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
  }
  world_.FinishReadAhead();  // a scene reader may be drawing pictures for the renderer
  if (world_.services().models == &renderer_->modelFiles()) world_.servicesForSetup().models = nullptr;
  renderer_.reset();  // its GL objects go while the context lives (the platform window goes after)
}

void SdlWindow::PushAppState(bool foreground) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(platform_.window());
  e.window.event = foreground ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_MINIMIZED;
  e.window.timestamp = SDL_GetTicks();
  SDL_PushEvent(&e);
}

void SdlWindow::PushPadButton(PadButton b, bool down) {
  static constexpr SDL_GameControllerButton kButtons[] = {
      SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,         SDL_CONTROLLER_BUTTON_START,
      SDL_CONTROLLER_BUTTON_DPAD_UP,   SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
      SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = static_cast<Uint8>(kButtons[static_cast<int>(b)]);
  e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.cbutton.timestamp = SDL_GetTicks();
  SDL_PushEvent(&e);
}

void SdlWindow::PushKey(const std::string& name, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(platform_.window());
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = SDL_GetScancodeFromName(name.c_str());
  e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
  e.key.timestamp = SDL_GetTicks();
  SDL_PushEvent(&e);
}

void SdlWindow::SetAppState(bool foreground) {
  if (foreground == foreground_) return;  // focus and restore both arrive on a return
  foreground_ = foreground;
  if (auto* sdk = world_.services().ads)
    sdk->NotifyAppState(foreground ? eng::ads::AppState::Foreground : eng::ads::AppState::Background);
}

// A full-screen ad coming up takes the screen from under the fingers and keys.
// A playback standing in for the game shows its own screen: the game's
// banners are off it until the game is back.
void SdlWindow::RefreshAds() {
  if (ads_.Refresh(world_.services().ads, w_, h_, !world_.stoodIn())) devices_.LetGo();
}

void SdlWindow::PollEvents() {
  SDL_Event e;
  RefreshAds();
  auto toDrawable = [this](float& x, float& y) { platform_.ToDrawable(x, y); };
  while (SDL_PollEvent(&e)) {
    if (console_overlay_.Event(e)) {
      ImGui_ImplSDL2_ProcessEvent(&e);
      continue;
    }
    ImGui_ImplSDL2_ProcessEvent(&e);
    switch (e.type) {
      case SDL_QUIT:
        // Closing the window is the player quitting: a running script stops too.
        closed_ = true;
        if (auto* q = world_.services().quit) q->Quit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) platform_.DrawableSize(w_, h_);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input_.FingersCancelled();
        // The ads SDK hears when the game leaves and comes back (app-open ads).
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
          SetAppState(false);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED)
          SetAppState(true);
        break;
      case SDL_APP_WILLENTERBACKGROUND: SetAppState(false); break;
      case SDL_APP_DIDENTERFOREGROUND: SetAppState(true); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (!WindowKey(e.key)) devices_.Event(e, w_, h_, toDrawable);
        break;
      default: devices_.Event(e, w_, h_, toDrawable); break;
    }
  }
  devices_.Poll();
}

bool SdlWindow::QuitRequested() const {
  auto* q = dynamic_cast<eng::FlagQuitter*>(world_.services().quit);
  return closed_ || console_.quitRequested() || (q && q->requested);
}

bool SdlWindow::Frame() {
  auto now = std::chrono::steady_clock::now();
  float dt = fixedDt_ > 0 ? fixedDt_ : std::chrono::duration<float>(now - last_).count();
  last_ = now;
  world_.Frame(dt);  // drawn by the hook
  console_overlay_.RunTyped(console_);
  return !QuitRequested();
}

int SdlWindow::Run() { return RunFrames(*this); }

void SdlWindow::ApplyLanguage() {
  std::string want = eng::Tuning().language;
  if (want == "system" && !opts_.systemLanguage) want = "en";
  if (want == language_) return;
  language_ = want;
  std::string err;
  const auto candidates = want == "system" ? eng::SystemLanguages() : eng::LanguageCandidates(want);
  const std::string folder = eng::LocaleFolder();
  eng::DebugLog* log = world_.services().log;
  if (!eng::UseLanguage(folder, candidates, err)) {
    if (log) log->Write("language: " + err + "; English");
  } else if (log && want != "system" && candidates.front() != "en" && eng::ShownLanguage() == "en") {
    log->Write("language: no " + want + " catalogue in " + folder + "; English");
  }
}

void SdlWindow::Render() {
  ApplyLanguage();
  eng::World& shown = world_.shown();
  auto ws = Widgets();
  float scale = CanvasScale(w_, h_);
  const bool layer = WidgetLayer().drawn;
  if (layer && HideTheView(ws, w_, h_, scale)) {
    // A loading screen's panel hides the view: drawing it under the panel
    // cost a software renderer most of such a frame.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, w_, h_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    renderer_->DrawWorld(shown, w_, h_, VisiblePictures(ws));
  }
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // Widgets are laid out in drawable pixels, so ImGui draws in them too; on a
  // high-density screen (a phone's browser) the window's size is smaller and
  // SDL's backend would scale everything up by the density once more.
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(w_), static_cast<float>(h_));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  ImGui::NewFrame();
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  LastWidgetLayer() = {};
  if (layer) widgetCache_.Draw(dl, font_, ws, shown, *renderer_, scale, w_, h_);
  focus_.Track(ws);
  focus_.Draw(dl, ws, scale);
  // Ads sit over the game as an SDK's native views would; notices and the console over them.
  RefreshAds();
  ads_.Draw(dl, font_, *renderer_, scale);
  toast_.Draw(ImGui::GetForegroundDrawList(), font_, w_, h_, shown.time().realtime);
  console_overlay_.Draw();
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; WidgetLayer().counted && i < data->CmdListsCount; ++i)
    LastWidgetLayer().blendedPixels += DrawnArea(*data->CmdLists[i], io.DisplaySize.x, io.DisplaySize.y);
  if (layer) ImGui_ImplOpenGL3_RenderDrawData(data);
}

void SdlWindow::Draw() {
  ApplySwapInterval();
  Render();
  SDL_GL_SwapWindow(platform_.window());
  ++frames_;
}

void SdlWindow::ClearAndSwap() {
  renderer_->DrawFloorFrame(w_, h_);  // clear, one full-screen textured triangle
  SDL_GL_SwapWindow(platform_.window());
}

bool SdlWindow::Screenshot(const std::string& path, std::string& err) {
  if (path.size() < 5 || path.substr(path.size() - 4) != ".png") {
    err = "screenshot: the file name must end in .png";
    return false;
  }
  Render();
  std::vector<unsigned char> px(static_cast<size_t>(w_) * h_ * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  SDL_GL_SwapWindow(platform_.window());
  // GL rows run bottom-up; the file's top-down. Opaque: the window has no alpha.
  std::vector<unsigned char> flipped(px.size());
  size_t row = static_cast<size_t>(w_) * 4;
  for (int y = 0; y < h_; ++y) std::copy_n(&px[static_cast<size_t>(h_ - 1 - y) * row], row, &flipped[y * row]);
  for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  if (!stbi_write_png(path.c_str(), w_, h_, 4, flipped.data(), static_cast<int>(row))) {
    err = "screenshot: cannot write '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<Window> Window::Open(eng::World& w, eng::Console& c, const WindowOptions& o, std::string& err) {
  auto win = std::make_unique<SdlWindow>(w, c, o);
  if (!win->Init(err)) return nullptr;
  return win;
}

}  // namespace front
