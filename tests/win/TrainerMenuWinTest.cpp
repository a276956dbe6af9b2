// The trainer's menu on a real Direct3D 9 device (wine's, on Xvfb and Mesa) with Dear
// ImGui's own Win32 and Direct3D 9 back-ends, worked with real window messages. A visible
// window stands for the game's, a device on it for the game's device, and a small function
// of ours for the game's mouse update, so the trainer's three inline hooks and its device
// steps are made for real (what the mouse hook does to the game's records is the native
// tests': those records lie at the game's addresses). Patching the device table and user32
// is for good and touches the whole process, so the story plays in a child process of its
// own. The trainer itself is not started (its table would ask the game for the player):
// a small function of ours at the game's player lookup answers that there is no player, so
// the Player and Weapons pages draw what they show without one, and answers a player (a
// ped the page only tests for null) while the Animations page is drawn. The Controls page
// lists a few actions registered here. The pictures of the open menu are kept as
// pictures/trainer-menu.png, trainer-controls.png (one action bound),
// trainer-bind-window.png, trainer-extras.png, trainer-animations.png (the page over a few
// animations of a ped.ifp laid beside the program for the while, with two steps in the
// builder) and trainer-credits.png (the Info tab's credits with the logos' tiles).
#include <d3d9.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/DeviceHooks.h"
#include "host/InputCapture.h"
#include "host/Platform.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "tests/native/GameFileFixtures.h"
#include "tests/win/ChildProcess.h"
#include "tests/win/Pictures.h"
#include "trainer/TrainerWindow.h"
#include "trainer/actions/ActionRegistry.h"
#include "trainer/actions/KeyBindings.h"
#include "trainer/animation/AnimationSettings.h"
#include "trainer/menu/TrainerHooks.h"
#include "trainer/menu/TrainerMenu.h"
#include "trainer/pages/AboutPage.h"

namespace {

constexpr int kWidth = 1024, kHeight = 740;
// What the game drew before its end of scene.
constexpr D3DCOLOR kGamePicture = 0xFF28486A;
constexpr uint32_t kAmber = 0xFFF5A31A;  // the selected tab's quad

int Fail(int code, const char* what) {
  std::fprintf(stderr, "trainer menu child: %s\n", what);
  return code;
}

// [SECTION] The game's stand-ins

// CPad::UpdateMouse as 64-bit code long enough to hook:
//   push rbp; mov rbp, rsp; mov rax, 0; pop rbp; ret
HostWord PlaceMouseUpdate() {
  void* code = VirtualAlloc(nullptr, 0x1000, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
  if (!code) return 0;
  const uint8_t bytes[] = {0x55, 0x48, 0x89, 0xE5, 0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0x5D, 0xC3};
  std::memcpy(code, bytes, sizeof bytes);
  FlushInstructionCache(GetCurrentProcess(), code, sizeof bytes);
  return reinterpret_cast<HostWord>(code);
}

// The game's player lookup at its own address, answering a player (a ped the Animations
// page only tests for null: mov eax, 1; ret) or none (xor eax, eax; ret). False when that
// page cannot be had.
bool PlacePlayerLookup(bool player) {
  // A reservation starts on the system's 64 KiB granularity; wine may hold the low
  // addresses reserved already, and then the page is committed within its reservation.
  static bool placed = false;
  const uintptr_t region = HostAddress::FindPlayerPed & ~uintptr_t{0xFFFF};
  MEMORY_BASIC_INFORMATION info{};
  VirtualQuery(reinterpret_cast<void*>(region), &info, sizeof info);
  if (!placed) {
    const DWORD kind = info.State == MEM_RESERVE ? MEM_COMMIT : MEM_RESERVE | MEM_COMMIT;
    if (!VirtualAlloc(reinterpret_cast<void*>(region), 0x10000, kind, PAGE_EXECUTE_READWRITE)) {
      std::fprintf(stderr, "trainer menu child: VirtualAlloc at %p (state %lx, base %p, size %zx) failed (%lu)\n",
                   reinterpret_cast<void*>(region), info.State, info.AllocationBase, info.RegionSize, GetLastError());
      return false;
    }
    placed = true;
  }
  const uint8_t answerPlayer[] = {0xB8, 0x01, 0x00, 0x00, 0x00, 0xC3};
  const uint8_t answerNone[] = {0x31, 0xC0, 0xC3};
  void* at = reinterpret_cast<void*>(static_cast<uintptr_t>(HostAddress::FindPlayerPed));
  if (player) {
    std::memcpy(at, answerPlayer, sizeof answerPlayer);
  } else {
    std::memcpy(at, answerNone, sizeof answerNone);
  }
  FlushInstructionCache(GetCurrentProcess(), at, sizeof answerPlayer);
  return true;
}

std::vector<UINT> g_gameSaw;
LRESULT CALLBACK GameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_LBUTTONDOWN) g_gameSaw.push_back(message);
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeGameWindow() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = GameProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "OstrelleTestTrainerGame";
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, windowClass.lpszClassName, "game", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                         nullptr, windowClass.hInstance, nullptr);
}

struct MenuGameDevice {
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  D3DPRESENT_PARAMETERS parameters{};

  bool Create(HWND window) {
    using CreateFn = IDirect3D9*(WINAPI*)(UINT);
    const auto create =
        reinterpret_cast<CreateFn>(reinterpret_cast<void*>(GetProcAddress(LoadLibraryA("d3d9.dll"), "Direct3DCreate9")));
    d3d = create ? create(D3D_SDK_VERSION) : nullptr;
    if (!d3d) return false;
    parameters.BackBufferWidth = kWidth;
    parameters.BackBufferHeight = kHeight;
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    D3DPRESENT_PARAMETERS asked = parameters;
    return SUCCEEDED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                       D3DCREATE_HARDWARE_VERTEXPROCESSING, &asked, &device));
  }
  // A frame of the game: its picture, then its end of scene through the device's table.
  bool Scene() {
    return SUCCEEDED(device->BeginScene()) &&
           SUCCEEDED(device->Clear(0, nullptr, D3DCLEAR_TARGET, kGamePicture, 1.0f, 0)) &&
           SUCCEEDED(device->EndScene());
  }
  // The back buffer's pixels, opaque.
  std::vector<uint32_t> ReadBack() {
    std::vector<uint32_t> pixels;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) &&
        SUCCEEDED(device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(back, copy))) {
      D3DLOCKED_RECT locked{};
      if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        pixels.resize(static_cast<size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
          std::memcpy(&pixels[static_cast<size_t>(y) * kWidth], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                      kWidth * 4);
        }
        copy->UnlockRect();
      }
    }
    if (copy) copy->Release();
    if (back) back->Release();
    for (uint32_t& pixel : pixels) pixel |= 0xFF000000;
    return pixels;
  }
};

uint32_t At(const std::vector<uint32_t>& pixels, float x, float y) {
  return pixels[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
}

// [SECTION] Where the tabs are

// A point of a tab, from the navigation child of the menu's window as ImGui placed it.
struct TabPlace {
  float x = 0, y = 0;  // where its colour is sampled
  float clickX = 0;    // where it is clicked, left of that, so the cursor drawn there hides nothing
  bool found = false;
};
TabPlace TabPoint(int tab) {
  TabPlace place;
  ImGuiWindow* window = ImGui::FindWindowByName("Ostrelle Trainer");
  if (!window) return place;
  char name[96];
  std::snprintf(name, sizeof name, "Ostrelle Trainer/##navigation_%08X", ImHashStr("##navigation", 0, window->ID));
  ImGuiWindow* navigation = ImGui::FindWindowByName(name);
  if (!navigation) return place;
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  const float height = ImClamp((navigation->Size.y - 30) / TrainerWindow::kTabCount - spacing, 22.0f, 44.0f);
  // Right of the label, left of the quad's slanted edge.
  place.x = navigation->Pos.x + navigation->Size.x - 20;
  place.clickX = navigation->Pos.x + 20;
  place.y = navigation->Pos.y + 8 + spacing + static_cast<float>(tab) * (height + spacing) + height / 2;
  place.found = true;
  return place;
}

// A left click at x, y with real mouse messages, the system's cursor moved there through
// the warp's trampoline (the game may not move it while the menu is open); a frame after
// each message. What the game's window saw of the button is left in g_gameSaw.
void ClickAt(MenuGameDevice& game, HWND window, const TrainerHookState& hooks, float x, float y) {
  HostCall::Stdcall<int32_t>(hooks.cursorWarp.trampoline, static_cast<int32_t>(x), static_cast<int32_t>(y));
  SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  game.Scene();
  g_gameSaw.clear();
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  game.Scene();
  SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  game.Scene();
}

// Alt pressed or let go on the keyboard, as the system's key state sees it. Wine's state
// follows injected input a little later, and now and then not at all: each press is waited
// for (at most a fifth of a second) and made again if it did not arrive.
bool SetAlt(bool held) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    keybd_event(VK_MENU, 0, held ? 0 : KEYEVENTF_KEYUP, 0);
    for (int i = 0; i < 20; ++i) {
      if (((GetAsyncKeyState(VK_MENU) & 0x8000) != 0) == held) return true;
      Sleep(10);
    }
  }
  return false;
}

// ALT+Z as the player types it: Alt held on the keyboard while Z's message arrives.
bool SendAltZ(HWND window) {
  if (!SetAlt(true)) return false;
  SendMessageA(window, WM_SYSKEYDOWN, 'Z', 0x20000000);
  return SetAlt(false);
}

}  // namespace

// Each failure has its own exit code and line; the test below reads the code.
int wintest::TrainerMenuChild() {
  const HWND window = MakeGameWindow();
  MenuGameDevice game;
  if (!window || !game.Create(window)) return Fail(3, "no window or no device");
  SetForegroundWindow(window);
  if (!InstallCaptureHooks(PlaceMouseUpdate())) return Fail(4, "inline hooks");
  if (!InstallDeviceSteps(reinterpret_cast<HostWord>(game.device))) return Fail(5, "device steps");
  const TrainerHookState& hooks = TrainerHookStatus();
  // The phone's input capture takes the window first; the menu's set-up subclasses it too.
  if (!InputCapture::SubclassWindow(window)) return Fail(6, "input capture's subclass");

  // The first end of scene sets the menu up; closed, it draws nothing over the game.
  if (!game.Scene() || !TrainerMenu::IsReady()) return Fail(7, "the menu was not set up at the end of scene");
  std::vector<uint32_t> pixels = game.ReadBack();
  if (pixels.empty() || At(pixels, 4, 4) != kGamePicture || At(pixels, kWidth / 2, kHeight / 2) != kGamePicture) {
    return Fail(8, "the closed menu drew");
  }
  // Both subclasses hand on: a key the phone does not take reaches the game once.
  g_gameSaw.clear();
  SendMessageA(window, WM_KEYDOWN, VK_LEFT, 0);
  if (g_gameSaw != std::vector<UINT>{WM_KEYDOWN}) return Fail(9, "a key did not pass both subclasses once");

  // ALT+Z with Alt held on the keyboard; the menu opens on its first tab, Player, and the
  // click below takes it to Weapons: both pages without a player.
  if (!PlacePlayerLookup(false)) return Fail(16, "no page at the game's player lookup");
  if (!SendAltZ(window)) return Fail(10, "Alt could not be held");
  if (!TrainerMenu::IsOpen()) return Fail(11, "ALT+Z did not open the menu");
  if (!game.Scene()) return Fail(12, "a scene with the menu open failed");
  pixels = game.ReadBack();
  // The game's picture behind the menu is dimmed by black at 95 of 255.
  const uint32_t dimmed = 0xFF000000 | (0x28 * 160 / 255) << 16 | (0x48 * 160 / 255) << 8 | (0x6A * 160 / 255);
  if (!wintest::NearColour(At(pixels, 4, 4), dimmed)) return Fail(13, "no backdrop");
  TabPlace player = TabPoint(0), weapons = TabPoint(1);
  if (!player.found) return Fail(14, "no navigation");
  if (!wintest::NearColour(At(pixels, player.x, player.y), kAmber) ||
      wintest::NearColour(At(pixels, weapons.x, weapons.y), kAmber)) {
    return Fail(15, "the first tab is not the selected one");
  }

  // The game cannot move the cursor; the system's own warp (the trampoline) can.
  POINT before{};
  GetCursorPos(&before);
  SetCursorPos(before.x + 100, before.y + 100);
  POINT after{};
  GetCursorPos(&after);
  if (after.x != before.x || after.y != before.y) return Fail(17, "the cursor was warped while open");

  // A click on the second tab, with real mouse messages where the cursor is.
  ClickAt(game, window, hooks, weapons.clickX, weapons.y);
  if (!g_gameSaw.empty()) return Fail(18, "the game saw the click");
  if (TrainerWindow::SelectedTab() != 1) return Fail(19, "the click did not select the second tab");
  if (!game.Scene()) return Fail(20, "a scene after the click failed");
  pixels = game.ReadBack();
  wintest::SavePicture("trainer-menu", kWidth, kHeight, pixels);
  if (!wintest::NearColour(At(pixels, weapons.x, weapons.y), kAmber) ||
      wintest::NearColour(At(pixels, player.x, player.y), kAmber)) {
    return Fail(21, "the second tab is not drawn selected");
  }

  // A reset while open: Direct3D refuses it unless the renderer's objects went first; the
  // menu draws the same afterwards.
  D3DPRESENT_PARAMETERS again = game.parameters;
  if (FAILED(game.device->Reset(&again))) return Fail(22, "the device's Reset failed");
  if (!game.Scene()) return Fail(23, "a scene after the reset failed");
  pixels = game.ReadBack();
  if (!wintest::NearColour(At(pixels, weapons.x, weapons.y), kAmber) ||
      !wintest::NearColour(At(pixels, 4, 4), dimmed)) {
    return Fail(24, "the menu is not drawn after the reset");
  }

  // A scene the game ends in a target of its own runs no frame of the menu.
  IDirect3DTexture9* reflection = nullptr;
  IDirect3DSurface9* surface = nullptr;
  IDirect3DSurface9* back = nullptr;
  if (FAILED(game.device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &reflection,
                                        nullptr)) ||
      FAILED(reflection->GetSurfaceLevel(0, &surface)) || FAILED(game.device->GetRenderTarget(0, &back))) {
    return Fail(25, "no target of the game's own");
  }
  const int frames = ImGui::GetFrameCount();
  game.device->SetRenderTarget(0, surface);
  game.Scene();
  game.device->SetRenderTarget(0, back);
  surface->Release();
  back->Release();
  reflection->Release();
  if (ImGui::GetFrameCount() != frames) return Fail(26, "a frame ran in a scene off screen");

  // The Controls page with a few actions, one bound (its key's name from the system's
  // keyboard layout), the bind window over it, and the Extras page with nothing saved; the
  // bindings change in memory only.
  const struct {
    const char* label;
    const char* group;
  } actions[] = {{"Infinite Health", "Player"}, {"God Mode", "Player"},       {"Mega Jump", "Player"},
                 {"Give All Weapons", "Weapons"}, {"Grove Street", "Travel"}, {"Pink Traffic", "Game actions"},
                 {"Repair", "Quick tools"}};
  for (const auto& action : actions) ActionRegistry::Add(action.label, action.group, [] {});
  KeyBindings::Load("");
  if (!KeyBindings::Assign("God Mode", 'G', KeyBindings::kCtrl | KeyBindings::kShift).empty()) {
    return Fail(29, "God Mode could not be bound");
  }
  const TabPlace controls = TabPoint(8), extras = TabPoint(7);
  ClickAt(game, window, hooks, controls.clickX, controls.y);
  if (TrainerWindow::SelectedTab() != 8 || !game.Scene()) return Fail(30, "the Controls tab was not selected");
  wintest::SavePicture("trainer-controls", kWidth, kHeight, game.ReadBack());
  KeyBindings::BeginCapture("God Mode");
  game.Scene();  // the bind window sizes itself to its content in its first frame
  if (!game.Scene() || !ImGui::FindWindowByName("Bind action")) return Fail(31, "no bind window");
  wintest::SavePicture("trainer-bind-window", kWidth, kHeight, game.ReadBack());
  KeyBindings::CancelCapture();
  ClickAt(game, window, hooks, extras.clickX, extras.y);
  if (TrainerWindow::SelectedTab() != 7 || !game.Scene()) return Fail(32, "the Extras tab was not selected");
  wintest::SavePicture("trainer-extras", kWidth, kHeight, game.ReadBack());
  if (TrainerMenu::IsDisabled()) return Fail(33, "the pages faulted");

  // The Animations page over the animations of a ped.ifp beside the program, read when the
  // page is first drawn and taken away afterwards.
  if (!PlacePlayerLookup(true)) return Fail(34, "no page at the game's player lookup");
  const std::string anim = Platform::FolderOf(Platform::ExecutablePath()) + "anim";
  const bool madeFolder = std::filesystem::create_directory(anim);
  std::ofstream(anim + "/ped.ifp", std::ios::binary)
      << fixtures::Text(fixtures::IfpFile({{"IDLE_stance"}, {"WALK_player"}, {"DANCE_walk"}, {"phone_in"}, {"XPRESSscratch"}}));
  AnimationSettings::Get().builder = {AnimationSettings::MakeStep(), AnimationSettings::MakeStep()};
  const TabPlace animations = TabPoint(5);
  ClickAt(game, window, hooks, animations.clickX, animations.y);
  std::filesystem::remove(anim + "/ped.ifp");
  if (madeFolder) std::filesystem::remove(anim);
  if (TrainerWindow::SelectedTab() != 5 || !game.Scene()) return Fail(35, "the Animations tab was not selected");
  wintest::SavePicture("trainer-animations", kWidth, kHeight, game.ReadBack());
  if (TrainerMenu::IsDisabled()) return Fail(36, "the Animations page faulted");
  if (!PlacePlayerLookup(false)) return Fail(37, "no page at the game's player lookup");

  // The Info tab's credits: our logos decoded by GDI+ from the program's resources and made
  // into textures of the real device, the page scrolled to its tiles.
  const TabPlace info = TabPoint(9);
  AboutPage::ShowSubPage(2);
  ClickAt(game, window, hooks, info.clickX, info.y);
  if (TrainerWindow::SelectedTab() != 9 || !game.Scene()) return Fail(38, "the Info tab was not selected");
  for (uint32_t i = 0; i < AboutPage::kLinkCount; ++i) {
    if (!AboutPage::Row(i).colour || !AboutPage::Row(i).grey) return Fail(39, "a logo has no texture");
  }
  const ImGuiWindow* menu = ImGui::FindWindowByName("Ostrelle Trainer");
  const float pageX = menu->Pos.x + menu->Size.x * 0.6f, pageY = menu->Pos.y + menu->Size.y * 0.6f;
  HostCall::Stdcall<int32_t>(hooks.cursorWarp.trampoline, static_cast<int32_t>(pageX), static_cast<int32_t>(pageY));
  SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(pageX, pageY));
  game.Scene();
  SendMessageA(window, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-20 * WHEEL_DELTA)) << 16,
               MAKELPARAM(pageX, pageY));
  game.Scene();
  if (!game.Scene()) return Fail(40, "a scene of the credits failed");
  wintest::SavePicture("trainer-credits", kWidth, kHeight, game.ReadBack());
  if (TrainerMenu::IsDisabled()) return Fail(41, "the Info page faulted");

  // Closed with ALT+Z: the cursor is the game's to move again.
  if (!SendAltZ(window) || TrainerMenu::IsOpen()) return Fail(27, "ALT+Z did not close the menu");
  SetCursorPos(before.x + 10, before.y + 10);
  GetCursorPos(&after);
  if (after.x != before.x + 10 || after.y != before.y + 10) return Fail(28, "the cursor could not be moved after the close");
  return 0;
}

TEST(TrainerMenuOnWindows, TheMenuOpensDrawsTakesClicksAndOutlivesAReset) {
  // See TrainerMenuChild for what each exit code means; its last line names the failure.
  EXPECT_EQ(wintest::RunChild(wintest::kTrainerMenuChild), 0);
}
