// Index
//   [SECTION] The link tiles and texts
//   [SECTION] Pictures and textures
//   [SECTION] The sub-pages
//   [SECTION] The page
#include "trainer/pages/AboutPage.h"

#include <algorithm>
#include <cstring>

#include "data/ModuleResource.h"
#include "data/PictureDecoder.h"
#include "host/Platform.h"
#include "imgui.h"
#include "render/PixelLock.h"
#include "trainer/menu/TrainerUi.h"

namespace AboutPage {
namespace {

// [SECTION] The link tiles and texts

// The maker's handle as the page writes it.
constexpr const char* kHandle = "ostrelle";
// The maker's tile (row 0) links to the maker's page, which is also where the support
// button leads. None of the projects has a page of its own yet, so every address is empty:
// the tiles are plain names and the About sub-page has no support button. An address would
// only ever be opened in the user's browser, never fetched by the plug-in.
LinkRow g_rows[kLinkCount] = {
    {"Ostrelle", "ostrelle.png", "", 22, 22, {}, {}},
    {"Holtmere", "holtmere.png", "", 58, 20, {}, {}},
    {"Kestmoor", "kestmoor.png", "", 24, 24, {}, {}},
    {"Dunraven Multiplayer", "drmp.png", "", 27, 24, {}, {}},
    {"Fenwold", "fenwold.png", "", 30, 27, {}, {}},
};

// The licence nodes, resources 109 to 113 in this order after our credits (108): what the
// DLL carries of other people's work.
constexpr const char* kTextNodes[kTextCount] = {"Credits", "Dear ImGui", "Zydis", "Zycore", "DejaVu fonts",
                                                "MinGW-w64 runtime"};

// One entry of the "How to use" sub-page. DrawHowTo passes title to CollapsingHeader, which also
// takes its ImGui identifier from it, so two topics with the same title would clash.
struct HelpTopic {
  const char* title;
  const char* text;
};
// Drawn in this order. Adjacent literals are joined with nothing between them, so each piece that
// runs on must keep its trailing space.
constexpr HelpTopic kHelp[] = {
    {"Player & autowalk",
     "Player contains health, armour, wanted level, money and abilities. Autowalk moves you forward on foot. Manual "
     "forward/back input takes priority. Opening the trainer pauses autowalk; Escape, focus loss, game pause, death or "
     "entering a vehicle turns it off. Restore Movement stops the trainer animation, autowalk and Freeze Player."},
    {"Weapons",
     "Search or scroll the named weapon list. Selecting only chooses a weapon. Set Ammunition by typing, using +/- or a "
     "quantity preset, then press Give Weapon. Melee weapons and the parachute do not need ammunition. Loadouts & "
     "inventory contains the three game weapon sets and the give-all/remove-all actions. Weapons sharing a game slot "
     "may replace one another."},
    {"Vehicles & characters",
     "Search the list, select a model, then press Spawn Vehicle or Set Skin beside its preview. Drag the model to turn "
     "it; scroll over it to zoom. Rotate spins it, and Reset restores the view. Choose by ID is available for direct "
     "entry. Selecting a vehicle again refreshes its preview and varies paint when its installed colour data supports "
     "it. Repair and Flip Upright affect your occupied vehicle. In Skin, Return to CJ restores Carl; CJ clothes lets "
     "you choose a category and item, then Wear selected. Remove item removes an accessory. Restore outfit returns to "
     "the outfit from before your first change in this session."},
    {"World & extras",
     "World groups weather, time and optional world effects. Extras contains saved tools and fun combinations. Save "
     "Location stores your current place; Save Loadout stores your weapons and ammo; Save Ride stores the vehicle model "
     "only. Recall Location and Go Back work within the same interior. Combined world effects can change several "
     "things at once. Player > Reset All Cheats clears trainer toggles and game cheats."},
    {"Teleport",
     "Place a waypoint on the pause map, return to the game, and choose Teleport to waypoint. You can bind this action "
     "in Controls. Search cities and districts from your installed map, then choose Travel to selected, or try "
     "Surprise me. Travel checks for dry, walkable collision before moving you; city destinations may use another spot "
     "within that city. Your vehicle travels with you. Go Back returns to your previous location. Leave interiors "
     "before travelling to the map. Custom coordinates uses ground placement by default; turn it off only when you "
     "need an exact Z height."},
    {"Animations & sequences",
     "Select an animation and choose Play once, Loop full clip or Hold last frame, then Play Animation. Pause/Resume, "
     "Restart and Playback speed control the active clip. Drag Position to pause at a pose; First frame and Last frame "
     "jump directly there. Resume from the last frame restarts the clip. Stop or F9 releases it; movement also cancels "
     "playback with the menu closed. Animation settings contains optional names, blend and time limits. Sequences "
     "advance through up to 256 steps; only the final step can hold. F5-F8 store animation presets. Playback waits "
     "while another scripted action controls the player."},
    {"Keys & shortcuts",
     "Controls lists bindable actions. Click Bind key, release your keys, then press a key or Ctrl/Shift/Alt "
     "combination. Escape cancels. Click an existing shortcut to change it, or Unbind to remove it. You can also "
     "right-click supported action buttons. Shortcuts are saved and work with the trainer closed; typing, focus loss "
     "and game pause suppress them. F5-F8 are animation presets; F9 stops animation; Alt+Z opens/closes the trainer."},
    {"If something looks wrong",
     "A preview may need a moment to stream the game model. Use Retry preview after a loading error. Some custom "
     "models rely on game-specific rendering that the isolated viewer may not reproduce. Model changes, spawned "
     "vehicles and world effects are not all undone by closing the trainer."},
};

// Stays within 0 to 2 because ShowSubPage clamps it; Draw treats whatever is neither 0 nor 1 as
// the credits.
int g_subPage = 0;
// Derived from g_deviceWord; SetDevice changes the two together.
render::Device g_device;
// The device as the host gave it, kept to notice a change; 0 means there is none yet and holds
// LoadImages back.
HostWord g_deviceWord = 0;
// Held without a trailing separator, since Decode adds one before the file name. While it is empty
// LoadImages does nothing, even for logos embedded in the DLL.
std::string g_assetFolder;
// True once loading has been tried since the last release, whether or not a picture came out of
// it.
bool g_loaded = false;

// [SECTION] Pictures and textures

bool Decode(uint32_t index, PictureDecoder::Picture& picture) {
  // Tile 2, for example, reads resource 103 + 2 = 105.
  const ModuleResource embedded = LoadModuleResource(static_cast<uint16_t>(kFirstLogoResource + index));
  // The file is read only when the resource is absent. An embedded picture that fails to decode is
  // reported as a failure and does not fall back to the folder.
  if (embedded.data) return PictureDecoder::DecodeMemory(embedded.data, embedded.size, kMaxLogoSide, picture);
  return PictureDecoder::DecodeFile(g_assetFolder + "\\" + g_rows[index].imageFile, kMaxLogoSide, picture);
}

// Makes both textures of a tile from one decoded buffer, so the order matters: the colour texture
// is filled first, then the buffer is turned grey in place and used again. A failure leaves the
// tile without that texture and does not stop the other tiles.
void LoadRow(uint32_t index) {
  LinkRow& row = g_rows[index];
  PictureDecoder::Picture picture;
  if (!Decode(index, picture)) return;
  row.imageWidth = picture.width;
  row.imageHeight = picture.height;
  // The size is still recorded for a picture that comes back without pixels; only the textures are
  // skipped.
  if (picture.pixels.empty()) return;
  render::Texture* texture = nullptr;
  if (CreateTexture(picture.pixels.data(), picture.width, picture.height, texture)) row.colour.Reset(texture);
  // The product cannot overflow while the decoder keeps to kMaxLogoSide: 4096 x 4096 is 16,777,216
  // pixels.
  MakeGrey(picture.pixels.data(), picture.width * picture.height);
  texture = nullptr;
  if (CreateTexture(picture.pixels.data(), picture.width, picture.height, texture)) row.grey.Reset(texture);
}

// The identifier is the bare pointer and holds no reference, so the row must keep its texture
// until the frame that draws it has been rendered.
ImTextureID TextureId(const render::Com<render::Texture>& texture) { return static_cast<ImTextureID>(texture.Get()); }

// [SECTION] The sub-pages

void OpenLink(const char* link) { Platform::OpenLink(link); }

void DrawAbout() {
  TrainerUi::Heading("about the trainer", 26);
  ImGui::TextWrapped(
      "vehicles, characters, animations and the usual trainer stuff, in one menu. use it to set up a scene, test "
      "something, or just mess around in san andreas.");
  TrainerUi::SectionBreak();
  ImGui::TextUnformatted("hi, i'm");
  ImGui::SameLine();
  TrainerUi::BoldText(kHandle);
  ImGui::TextWrapped("i make tools and mods for san andreas. this is one of them.");
  ImGui::Spacing();
  const char* support = g_rows[0].link;
  // Testing the first character needs no null check, because the table starts with string literals
  // and SetLink turns null into an empty string.
  if (!support[0]) {
    ImGui::TextWrapped("the trainer is free and stays free.");
    return;
  }
  ImGui::TextWrapped(
      "the trainer is free and stays free. if it saved you some time or made you laugh, you can help me keep making "
      "tools like it on my support page.");
  ImGui::Spacing();
  if (TrainerUi::PrimaryButton("Support my work")) OpenLink(support);
  ImGui::TextUnformatted(support);
}

void DrawHowTo() {
  TrainerUi::Heading("start here", 26);
  ImGui::TextWrapped(
      "Open with Alt + Z. Choose a page on the left. Select an item, adjust any settings, then press its amber action "
      "button. Checked options stay enabled until you turn them off.");
  TrainerUi::SectionBreak();
  for (const HelpTopic& topic : kHelp) {
    // A closed topic draws only its header. CollapsingHeader opens no tree level, so unlike
    // TreeNode in DrawCredits it needs no TreePop.
    if (!ImGui::CollapsingHeader(topic.title)) continue;
    ImGui::Indent(8);
    // Passed as an argument, not as the format, so that a percent sign in a help text would print
    // as it is.
    ImGui::TextWrapped("%s", topic.text);
    ImGui::Unindent(8);
    ImGui::Spacing();
  }
}

// The Selectable reserves the 36 high row and takes the mouse; the logo and name are then painted
// over it through the draw list, which leaves the layout cursor alone.
void DrawTile(uint32_t index) {
  const LinkRow& row = g_rows[index];
  // The tiles share the label "##project", so the pushed number is what tells their identifiers
  // apart.
  ImGui::PushID(static_cast<int>(4500 + index));
  // Read before the Selectable, which moves the cursor on to the next row.
  const ImVec2 q = ImGui::GetCursorScreenPos();
  const float a = ImGui::GetContentRegionAvail().x;
  const bool clicked = ImGui::Selectable("##project", false, 0, ImVec2(a, 36));
  const bool hovered = ImGui::IsItemHovered();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // The colour texture decides whether a logo is drawn at all. A tile that has it but lacks the
  // grey one shows its logo only while hovered.
  if (row.colour) {
    float width = 0, height = 0;
    FitLogo(row.boxWidth, row.boxHeight, row.imageWidth, row.imageHeight, width, height);
    // Centres the logo in the 64 by 36 area at the left of the row. A logo drawn 40 by 20 starts
    // 12 to the right of and 8 below the row's corner.
    const ImVec2 from(q.x + (64 - width) / 2, q.y + (36 - height) / 2);
    const ImVec2 to(from.x + width, from.y + height);
    if (hovered) {
      draw->AddImage(TextureId(row.colour), from, to, ImVec2(0, 0), ImVec2(1, 1), IM_COL32(255, 255, 255, 255));
    } else if (row.grey) {
      draw->AddImage(TextureId(row.grey), from, to, ImVec2(0, 0), ImVec2(1, 1), IM_COL32(220, 220, 220, 180));
    }
  }
  // Starts 4 past the logo area, so names line up whether or not a logo is there.
  draw->AddText(ImVec2(q.x + 68, q.y + 9), IM_COL32(231, 225, 211, 255), index == 0 ? kHandle : row.label);
  // Without an address the row still highlights under the mouse, but a click does nothing and the
  // cursor keeps its shape.
  if (row.link[0]) {
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (clicked) OpenLink(row.link);
  }
  ImGui::PopID();
}

void DrawCredits() {
  TrainerUi::Heading("with thanks", 26);
  TrainerUi::BoldText(kHandle);
  ImGui::TextWrapped(
      "Trainer creation and design direction. Built with Ostrelle Core and preview techniques shared across the "
      "Ostrelle tools.");
  ImGui::TextWrapped(
      "Rockstar Games - Grand Theft Auto: San Andreas and the original game artwork. Each project team retains credit "
      "for its own name, logo and game assets.");
  ImGui::TextWrapped(
      "Dear ImGui by Omar Cornut, Zydis and Zycore by zyantific, the DejaVu fonts by the DejaVu team after Bitstream "
      "Vera, and the MinGW-w64 runtime by its project: thanks to them and to all their contributors.");
  ImGui::TextWrapped("thanks to everyone testing the trainer and reporting bugs.");
  if (ImGui::CollapsingHeader("Third-party licenses")) {
    for (uint32_t i = 0; i < kTextCount; ++i) {
      // TreePop is due only when TreeNode returned true, so a closed node must skip the rest of
      // the body. It also means a text's resource is looked up only while its node is open.
      if (!ImGui::TreeNode(kTextNodes[i])) continue;
      const ModuleResource text = LoadModuleResource(static_cast<uint16_t>(kFirstTextResource + i));
      if (text.data) {
        const char* begin = static_cast<const char*>(text.data);
        // Given by its two ends, so the resource needs no terminating zero and its percent signs
        // are not read as a format.
        ImGui::TextUnformatted(begin, begin + text.size);
      }
      ImGui::TreePop();
    }
  }
  TrainerUi::SectionBreak();
  TrainerUi::Heading("elsewhere", 26);
  for (uint32_t i = 0; i < kLinkCount; ++i) DrawTile(i);
}

}  // namespace

// [SECTION] Pictures and textures

void ShowSubPage(int index) { g_subPage = std::clamp(index, 0, 2); }

// An index past the end gives the last row: 9 reads row 4.
const LinkRow& Row(uint32_t index) { return g_rows[std::min(index, kLinkCount - 1)]; }

// Keeps the pointer itself. An index past the end changes the last row.
void SetLink(uint32_t index, const char* link) { g_rows[std::min(index, kLinkCount - 1)].link = link ? link : ""; }

// Uses the smaller of the two side ratios so that both sides fit. A 200 by 100 picture in a 58 by
// 20 box has ratios 0.29 and 0.2, and is drawn 40 by 20. A picture smaller than the box is
// enlarged by the same rule.
void FitLogo(float boxWidth, float boxHeight, uint32_t imageWidth, uint32_t imageHeight, float& width, float& height) {
  width = height = 0;
  // Guards the divisions below; a picture without a size gets a drawn size of 0 by 0.
  if (!imageWidth || !imageHeight) return;
  const float scale = std::min(boxWidth / static_cast<float>(imageWidth), boxHeight / static_cast<float>(imageHeight));
  width = static_cast<float>(imageWidth) * scale;
  height = static_cast<float>(imageHeight) * scale;
}

void MakeGrey(uint8_t* pixels, uint32_t pixelCount) {
  for (uint32_t i = 0; i < pixelCount; ++i) {
    uint8_t* p = pixels + 4 * size_t{i};
    // The weights add up to 256, so the shift by 8 brings the sum back to a byte: white stays 255,
    // and pure red gives 77 x 255 >> 8 = 76. All three channels are read here before the next line
    // overwrites them.
    const uint8_t grey = static_cast<uint8_t>((29 * p[0] + 150 * p[1] + 77 * p[2]) >> 8);
    p[0] = p[1] = p[2] = grey;
  }
}

// On failure out is null and the half-made texture is released by its local holder. On success the
// caller owns the texture and must hand it to something that releases it, as LoadRow does.
bool CreateTexture(const uint8_t* pixels, uint32_t width, uint32_t height, render::Texture*& out) {
  out = nullptr;
  render::Com<render::Texture> texture(
      render::CreateTexture(g_device, width, height, 1, 0, render::Format::A8R8G8B8, render::Pool::Managed));
  if (!texture) return false;
  {
    // The inner block ends the lock's life before the texture is handed out below.
    PixelLock lock;
    if (!lock.Level(texture.Get(), 0, render::Format::A8R8G8B8, 0) || !lock.CopyIn(pixels, width * 4)) return false;
  }
  // Gives up the local holder's ownership, which would otherwise release the texture on return.
  out = texture.Detach();
  return true;
}

// Clearing g_loaded lets the next Draw load the logos again. The recorded picture sizes stay,
// which does no harm to DrawTile since it tests the texture first.
void ReleaseImages() {
  for (LinkRow& row : g_rows) {
    row.colour.Reset();
    row.grey.Reset();
  }
  g_loaded = false;
}

// Repeating the same device costs one comparison and keeps the textures. On a change they are
// released before the device is replaced, as they belong to the old one.
void SetDevice(HostWord device) {
  if (device == g_deviceWord) return;
  ReleaseImages();
  g_deviceWord = device;
  g_device = render::Device{render::NativeFromHost(device)};
}

// A new folder drops every logo, including those that came from resources, and LoadImages makes
// them all again.
void SetAssetFolder(const std::string& folder) {
  if (folder == g_assetFolder) return;
  ReleaseImages();
  g_assetFolder = folder;
}

void LoadImages() {
  if (g_loaded || !g_deviceWord || g_assetFolder.empty()) return;
  // Set before the attempt so that a failure is not repeated on every frame.
  g_loaded = true;
  // End is called only after a Begin that succeeded.
  if (!PictureDecoder::Begin()) return;
  for (uint32_t i = 0; i < kLinkCount; ++i) LoadRow(i);
  PictureDecoder::End();
}

// [SECTION] The page

void Draw() {
  // Called on every frame; after the first attempt it returns at once until something is released.
  LoadImages();
  // Limits lines to 660 or to the room left, whichever is smaller. TextWrapped keeps a wrap
  // position that is already set, so this reaches the paragraphs of the sub-pages too. The pop at
  // the end must stay paired with it.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::min(660.0f, ImGui::GetContentRegionAvail().x));
  constexpr const char* kSubPages[] = {"About", "How to use", "Credits & links"};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) TrainerUi::SameLineIfRoom(170);
    const bool pressed = i == g_subPage ? TrainerUi::PrimaryButton(kSubPages[i]) : TrainerUi::Button(kSubPages[i]);
    // Takes effect on the body drawn below in this same frame; the pressed button itself turns
    // amber on the next one.
    if (pressed) ShowSubPage(i);
  }
  TrainerUi::SectionBreak();
  if (g_subPage == 0) {
    DrawAbout();
  } else if (g_subPage == 1) {
    DrawHowTo();
  } else {
    DrawCredits();
  }
  ImGui::PopTextWrapPos();
}

}  // namespace AboutPage
