/*
 * Draws two overlays with ImGui: a console over the top of the window and a short-lived notice
 * near the bottom. For the console, Event opens and closes it and tells the caller which input it
 * took, Draw queues each entered line, and RunTyped later executes the queue and logs the results
 * for the next Draw. The notice needs only its own Draw, called with a steadily advancing time in
 * seconds.
 */
#include "platform/front/ui/console_overlay.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>

#include "platform/engine/catalogue.h"
#include "platform/engine/notices.h"

namespace front {

bool ConsoleOverlay::Event(const SDL_Event& e) {
  if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_GRAVE) {
    open_ = !open_;
    return true;
  }
  if (e.type == SDL_TEXTINPUT && e.text.text[0] == '`') return true;  // the toggle, not a character
  if (!open_) return false;
  const ImGuiIO& io = ImGui::GetIO();
  bool key = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT;
  bool mouse = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION;
  // Input that ImGui doesn't want is left to the caller even while the console is open.
  return (key && io.WantCaptureKeyboard) || (mouse && io.WantCaptureMouse);
}

void ConsoleOverlay::Draw() {
  if (!open_) return;
  ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize({io.DisplaySize.x, io.DisplaySize.y * 0.45f});
  ImGui::SetNextWindowBgAlpha(0.85f);
  ImGui::Begin("Console", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
  ImGui::SetWindowFontScale(0.4f);
  // The negative height leaves one row free below the lines for the input field.
  ImGui::BeginChild("lines", {0, -ImGui::GetFrameHeightWithSpacing()});
  for (const std::string& l : log_) ImGui::TextUnformatted(l.c_str());
  // Follows new lines only when already at the bottom, so scrolling up to read older ones is not
  // undone.
  if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
  ImGui::EndChild();
  ImGui::SetNextItemWidth(-1);
  if (ImGui::InputText("##line", line_, sizeof line_, ImGuiInputTextFlags_EnterReturnsTrue)) {
    queue_.emplace_back(line_);
    line_[0] = 0;
  }
  ImGui::SetItemDefaultFocus();
  // -1 means the item just submitted, the input field; focus returns to it unless something else
  // is in use, such as a scrollbar being dragged.
  if (!ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere(-1);
  ImGui::End();
}

void ConsoleOverlay::RunTyped(eng::Console& c) {
  // Takes the whole batch first, so a line queued while a command runs waits for the next call and
  // can't disturb the loop.
  auto lines = std::move(queue_);
  queue_.clear();
  for (const std::string& l : lines) {
    log_.push_back("> " + l);
    std::string out, err;
    bool ok = c.Run(l, out, err);
    if (!out.empty()) log_.push_back(out);
    if (!ok) log_.push_back(err);
    while (log_.size() > 400) log_.pop_front();
  }
}

void Toast::Draw(ImDrawList* dl, ImFont* font, int w, int h, double now) {
  if (auto n = eng::Notices::Get().TakeNewest()) {
    text_ = *n;
    // A newer notice replaces the one showing and gets the full time.
    until_ = now + kToastSeconds;
  }
  if (text_.empty()) return;
  if (now >= until_) {
    text_.clear();
    return;
  }
  // Near the bottom, over the game, the ads and everything else; fades out in its last half second.
  float fade = static_cast<float>(std::clamp((until_ - now) / 0.5, 0.0, 1.0));
  // 26 pixels at a height of 720; at 360 it would be 13, so the minimum of 16 applies.
  float size = std::max(16.0f, h / 720.0f * 26);
  const std::string shown = eng::ShownWords().Translate(text_);
  // Wraps at the same 0.85 of the width as the drawing call below, or the box wouldn't fit the
  // text.
  ImVec2 t = font->CalcTextSizeA(size, static_cast<float>(w) * 0.9f, static_cast<float>(w) * 0.85f, shown.c_str());
  float pad = size * 0.6f;
  ImVec2 a{(w - t.x) * 0.5f - pad, h * 0.8f - t.y * 0.5f - pad};
  ImVec2 b{a.x + t.x + 2 * pad, a.y + t.y + 2 * pad};
  dl->AddRectFilled(a, b, ImGui::GetColorU32({0.08f, 0.08f, 0.1f, 0.88f * fade}), size * 0.5f);
  dl->AddText(font, size, {a.x + pad, a.y + pad}, ImGui::GetColorU32({1, 1, 1, fade}), shown.c_str(), nullptr,
              static_cast<float>(w) * 0.85f);
}

}  // namespace front
