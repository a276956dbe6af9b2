// Index
//   [SECTION] Font files
//   [SECTION] Fonts
//   [SECTION] Style
#include "trainer/menu/TrainerAssets.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "data/ModuleResource.h"
#include "host/Platform.h"
#include "imgui.h"
#include "trainer/menu/TrainerUi.h"

namespace TrainerAssets {
namespace {

// [SECTION] Font files

// A font file larger than this is no font the menu wants.
constexpr uint64_t kMaxFontBytes = 32u << 20;

// The first word of a TrueType or OpenType file, or of a collection: what the atlas would
// refuse (and take every other font down with it) is refused here.
bool LooksLikeFont(const uint8_t* bytes, uint64_t size) {
  if (size < 12) return false;
  static const uint8_t kTags[][4] = {{0, 1, 0, 0}, {'t', 'r', 'u', 'e'}, {'O', 'T', 'T', 'O'}, {'t', 't', 'c', 'f'}};
  for (const auto& tag : kTags) {
    if (std::memcmp(bytes, tag, 4) == 0) return true;
  }
  return false;
}

// The whole file, or nothing when it is missing, unreadable or no font.
std::vector<uint8_t> ReadFontFile(const std::string& path) {
  FILE* file = nullptr;
  if (Platform::OpenForReading(path, file) != Platform::OpenResult::Opened) return {};
  uint64_t size = 0;
  std::vector<uint8_t> bytes;
  if (Platform::FileSize(file, size) && size <= kMaxFontBytes) {
    bytes.resize(static_cast<size_t>(size));
    if (!Platform::ReadAt(file, 0, bytes.data(), bytes.size())) bytes.clear();
  }
  std::fclose(file);
  if (!LooksLikeFont(bytes.data(), bytes.size())) bytes.clear();
  return bytes;
}

// Font data the atlas reads from (never owns) for the whole run: the title face is baked at
// several sizes from one copy.
struct KeptFont {
  const void* data = nullptr;
  int size = 0;
};
std::vector<uint8_t> g_titleFile;

ImFont* AddTitleFont(const KeptFont& font, float pixels) {
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;
  // Title sizes need no horizontal oversampling, and the atlas stays a third the size.
  config.OversampleH = 1;
  return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(const_cast<void*>(font.data), font.size, pixels, &config);
}

// A file's font at its size, or null. The atlas owns (and frees) the copy it is given.
ImFont* AddFontFile(const std::string& path, float pixels) {
  std::vector<uint8_t> bytes = ReadFontFile(path);
  if (bytes.empty()) return nullptr;
  void* owned = IM_ALLOC(bytes.size());
  std::memcpy(owned, bytes.data(), bytes.size());
  return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(owned, static_cast<int>(bytes.size()), pixels);
}

// [SECTION] Fonts

TrainerUi::Fonts LoadFonts(const std::string& gameFolder) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  TrainerUi::Fonts fonts;
  const std::string windows = Platform::WindowsFolder();
  if (!windows.empty()) fonts.regular = AddFontFile(windows + "\\Fonts\\trebuc.ttf", kTextSize);
  if (!fonts.regular) {
    ImFontConfig config;
    config.SizePixels = kTextSize;
    fonts.regular = atlas->AddFontDefault(&config);
  }
  ImGui::GetIO().FontDefault = fonts.regular;
  if (!windows.empty()) fonts.bold = AddFontFile(windows + "\\Fonts\\trebucbd.ttf", kTextSize);
  if (!fonts.bold) fonts.bold = fonts.regular;

  KeptFont title;
  const ModuleResource resource = LoadModuleResource(kTitleFontResource);
  if (resource.data && LooksLikeFont(static_cast<const uint8_t*>(resource.data), resource.size)) {
    title = {resource.data, static_cast<int>(resource.size)};
  } else {
    g_titleFile = ReadFontFile(gameFolder + "\\pricedown.ttf");
    if (!g_titleFile.empty()) title = {g_titleFile.data(), static_cast<int>(g_titleFile.size())};
  }
  for (uint32_t i = 0; i < TrainerUi::kTitleSizeCount; ++i) {
    fonts.title[i] = title.data ? AddTitleFont(title, TrainerUi::kTitleSizes[i]) : fonts.regular;
  }
  return fonts;
}

// [SECTION] Style

void SetStyle() {
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  const ImVec4 amber(0.97f, 0.66f, 0.16f, 1.0f);
  ImVec4* c = style.Colors;
  c[ImGuiCol_Text] = ImVec4(0.94f, 0.91f, 0.84f, 1);
  c[ImGuiCol_TextDisabled] = ImVec4(0.57f, 0.57f, 0.59f, 1);
  c[ImGuiCol_WindowBg] = ImVec4(0.045f, 0.045f, 0.052f, 0.98f);
  c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_PopupBg] = ImVec4(0.08f, 0.08f, 0.09f, 1);
  c[ImGuiCol_Border] = ImVec4(1, 1, 1, 0.08f);
  c[ImGuiCol_FrameBg] = ImVec4(0.13f, 0.13f, 0.14f, 1);
  c[ImGuiCol_FrameBgHovered] = ImVec4(0.18f, 0.17f, 0.16f, 1);
  c[ImGuiCol_FrameBgActive] = ImVec4(0.22f, 0.20f, 0.16f, 1);
  c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_ScrollbarGrab] = ImVec4(0.30f, 0.28f, 0.30f, 0.70f);
  c[ImGuiCol_ScrollbarGrabHovered] = ImVec4(0.57f, 0.57f, 0.59f, 1);
  c[ImGuiCol_ScrollbarGrabActive] = amber;
  c[ImGuiCol_CheckMark] = amber;
  c[ImGuiCol_SliderGrab] = amber;
  c[ImGuiCol_SliderGrabActive] = ImVec4(0.94f, 0.91f, 0.84f, 1);
  c[ImGuiCol_Button] = ImVec4(0.17f, 0.16f, 0.15f, 1);
  c[ImGuiCol_ButtonHovered] = ImVec4(0.26f, 0.23f, 0.18f, 1);
  c[ImGuiCol_ButtonActive] = ImVec4(0.33f, 0.27f, 0.17f, 1);
  c[ImGuiCol_Header] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_HeaderHovered] = ImVec4(1, 1, 1, 0.075f);
  c[ImGuiCol_HeaderActive] = ImVec4(0.97f, 0.66f, 0.16f, 0.23f);
  c[ImGuiCol_Separator] = ImVec4(1, 1, 1, 0.075f);
  c[ImGuiCol_SeparatorHovered] = amber;
  c[ImGuiCol_SeparatorActive] = amber;
  c[ImGuiCol_ResizeGrip] = ImVec4(1, 1, 1, 0.08f);
  c[ImGuiCol_ResizeGripHovered] = amber;
  c[ImGuiCol_ResizeGripActive] = amber;
  c[ImGuiCol_TextSelectedBg] = ImVec4(0.97f, 0.66f, 0.16f, 0.25f);
  // The keyboard-navigation cursor has this name in this version of the library; the
  // checkbox's checked background and the text cursor have no slot and are the widget
  // kit's (TrainerUi::Colour).
  c[ImGuiCol_NavHighlight] = amber;

  style.WindowPadding = ImVec2(26, 22);
  style.WindowRounding = 0;
  style.WindowBorderSize = 0;
  style.ChildRounding = 0;
  style.ChildBorderSize = 0;
  style.PopupRounding = 0;
  style.FramePadding = ImVec2(10, 6);
  style.FrameRounding = 0;
  style.FrameBorderSize = 0;
  style.GrabRounding = 0;
  style.ItemSpacing = ImVec2(14, 9);
  style.ItemInnerSpacing = ImVec2(9, 7);
  style.CellPadding = ImVec2(8, 5);
  style.ScrollbarSize = 7;
  style.ScrollbarRounding = 0;
  style.GrabMinSize = 12;
  style.TabRounding = 0;
}

}  // namespace

std::string GameFolder() {
  std::string folder = Platform::FolderOf(Platform::ExecutablePath());
  if (!folder.empty()) folder.pop_back();
  return folder;
}

std::string PictureFolder() { return GameFolder() + "\\ostrelle-trainer-assets"; }

void Load(const std::string& gameFolder) {
  TrainerUi::SetFonts(LoadFonts(gameFolder));
  SetStyle();
}

}  // namespace TrainerAssets
