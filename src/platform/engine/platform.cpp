#include "platform/engine/platform.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "parking_paths.h"

#if PARKING_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#if PARKING_SDL_PATHS
#include <SDL_filesystem.h>
#include <SDL_stdinc.h>
#include <SDL_system.h>

#endif

namespace eng {

namespace fs = std::filesystem;

namespace {

// XDG base folders count only when absolute; a relative one is to be ignored.
const char* AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? v : nullptr;
}

// True when `exe` lies inside the build tree this binary was built in.
bool InBuildTree(const fs::path& exe) {
  std::error_code ec;
  fs::path root = fs::weakly_canonical(PARKING_BUILD_ROOT, ec);
  if (ec || exe.empty()) return false;
  fs::path at = fs::weakly_canonical(exe, ec);
  if (ec) return false;
  auto [r, a] = std::mismatch(root.begin(), root.end(), at.begin(), at.end());
  return r == root.end();
}

// The error_code overload makes a missing or unreadable folder a plain false instead of an
// exception.
bool HoldsData(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "scenes" / "build.json", ec);
}

fs::path ExecutableFolder() {
#if PARKING_SDL_PATHS
  if (char* base = SDL_GetBasePath()) {
    fs::path p = base;
    SDL_free(base);
    return p;
  }
#endif
  char buf[PATH_MAX];
  // readlink adds no terminator, so the length it returns marks the end of the text.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return fs::path(std::string(buf, static_cast<size_t>(n))).parent_path();
}

}  // namespace

std::string ShippedDataFolder() {
  if (const char* d = std::getenv("PARKING_DATA"); d && *d) return d;
#ifdef __EMSCRIPTEN__
  return "/data";  // the page's data package (scripts/web)
#endif
#if defined(__ANDROID__) && PARKING_SDL_PATHS
  // The launcher unpacks the APK's assets/data here (see docs/phone.md).
  if (const char* internal = SDL_AndroidGetInternalStoragePath())
    if (HoldsData(fs::path(internal) / "data")) return (fs::path(internal) / "data").string();
#endif
  fs::path exe = ExecutableFolder();
  if (!exe.empty())
    for (const fs::path& p : {exe / ".." / "share" / "parking" / "data", exe / "data"})
      if (HoldsData(p)) return fs::weakly_canonical(p).string();
  // The source tree's data serves only binaries still in their build tree, so
  // an installed game never reads from wherever it happened to be built.
  if (InBuildTree(exe)) return PARKING_DATA_DIR;
  return PARKING_INSTALL_DATA_DIR;
}

std::string LocaleFolder() {
#ifdef __EMSCRIPTEN__
  return "/locale";
#endif
  fs::path exe = ExecutableFolder();
  if (InBuildTree(exe)) return PARKING_BUILD_ROOT "/locale";
  std::error_code ec;
  if (!exe.empty() && fs::is_directory(exe / ".." / "share" / "locale", ec))
    return fs::weakly_canonical(exe / ".." / "share" / "locale").string();
  return PARKING_INSTALL_LOCALE_DIR;
}

std::string SaveFolder() {
#ifdef __EMSCRIPTEN__
  return "/save";  // the page keeps this folder in the browser's IndexedDB
#endif
  if (const char* x = AbsoluteEnv("XDG_DATA_HOME")) return std::string(x) + "/parking";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/parking";
#if PARKING_SDL_PATHS
  if (char* pref = SDL_GetPrefPath("parking", "parking")) {
    std::string p = pref;
    SDL_free(pref);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
  }
#endif
  return "./parking-data";
}

std::string ConfigFolder() {
#ifndef __EMSCRIPTEN__
  if (const char* x = AbsoluteEnv("XDG_CONFIG_HOME")) return std::string(x) + "/parking";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/parking";
#endif
  return SaveFolder();
}

std::string LogFolder() {
#ifndef __EMSCRIPTEN__
  if (const char* x = AbsoluteEnv("XDG_STATE_HOME")) return std::string(x) + "/parking";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/state/parking";
#endif
  return SaveFolder();
}

bool PlatformUsesGles() {
#if defined(__ANDROID__) || defined(__IPHONEOS__) || defined(__EMSCRIPTEN__)
  return true;
#else
  return false;
#endif
}

std::vector<std::string> SystemFontFiles() {
#if defined(__ANDROID__)
  return {"/system/fonts/Roboto-Regular.ttf", "/system/fonts/DroidSans.ttf"};
#elif defined(__EMSCRIPTEN__)
  return {"/fonts/DejaVuSans.ttf"};  // the desktop's font, in the page's data package
#elif PARKING_FONTCONFIG
  // The system's sans-serif faces as fontconfig ranks them; TrueType files only (what ImGui reads).
  std::vector<std::string> out;
  if (!FcInit()) return out;
  FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:scalable=true"));
  if (!want) return out;
  FcConfigSubstitute(nullptr, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result = FcResultNoMatch;
  if (FcFontSet* set = FcFontSort(nullptr, want, FcFalse, nullptr, &result)) {
    for (int i = 0; i < set->nfont && out.size() < 8; ++i) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      std::string f = reinterpret_cast<const char*>(file);
      if (f.size() > 4 && (f.ends_with(".ttf") || f.ends_with(".TTF"))) out.push_back(f);
    }
    FcFontSetDestroy(set);
  }
  FcPatternDestroy(want);
  return out;
#else
  return {};
#endif
}

}  // namespace eng
