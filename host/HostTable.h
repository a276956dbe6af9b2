// The one table of what we rely on inside gta_sa.exe 1.0 US (image base 0x400000).
// Every fixed address, structure offset and calling convention lives here, next to
// what the game keeps there. Logic code names these constants and never a bare number.
// The simulated game (sim/) is built from the same table, so the two cannot drift.
#pragma once

#include <cstdint>

using HostAddr = uint32_t;

namespace HostAddress {

// [SECTION] Image and identity
constexpr HostAddr ImageBase = 0x400000;   // where the 1.0 executable is mapped
constexpr HostAddr EntryPoint = 0x401000;  // first code word; tells the known builds apart

// The 32-bit word at EntryPoint for the two builds of 1.0 US we know by sight.
constexpr uint32_t EntryWordCompact = 0x53EC8B55;  // "1.0 US Compact"
constexpr uint32_t EntryWordSecond = 0x16197BE9;   // the other 1.0 US build

// Four 12-byte code anchors; an executable whose entry word we do not know is still
// accepted when it sits at ImageBase and all four match.
struct CodeAnchor {
  HostAddr address;
  uint8_t bytes[12];
};
constexpr CodeAnchor CodeAnchors[4] = {
    {0x56E0D0, {0x8B, 0x44, 0x24, 0x04, 0x85, 0xC0, 0x7D, 0x07, 0x0F, 0xB6, 0x05, 0x74}},
    {0x56E210, {0x8B, 0x44, 0x24, 0x04, 0x85, 0xC0, 0x7D, 0x07, 0x0F, 0xB6, 0x05, 0x74}},
    {0x53FBD0, {0x66, 0x83, 0xB9, 0x0E, 0x01, 0x00, 0x00, 0x00, 0x75, 0x18, 0x0F, 0xB7}},
    {0x719490, {0x8A, 0x4C, 0x24, 0x04, 0x0F, 0xB6, 0xC1, 0x83, 0xE8, 0x02, 0x74, 0x1E}},
};

// [SECTION] Player and entities
constexpr HostAddr FindPlayerPed = 0x56E210;      // cdecl (int player = -1): the player's CPlayerPed, or null
constexpr HostAddr FindPlayerVehicle = 0x56E0D0;  // cdecl (int player = -1, bool includeRemote): the player's vehicle, or null on foot
constexpr HostAddr FindPlayerCoors = 0x56E010;    // cdecl (CVector* out, int player = -1): the player's world position
constexpr HostAddr VehiclePoolGetAt = 0x54FFF0;   // cdecl (int handle): CPools::GetVehicle, the CVehicle* of a script handle or null
constexpr HostAddr ZonePoliceCarModel = 0x421980; // cdecl (int 0): the police car model the game uses where the player is
// thiscall (CPedIntelligence*): a task the ped is busy with that leaves no hand for a
// phone, or null. Which tasks count is the game's business; only null means free.
constexpr HostAddr PedIntelligenceBusyTask = 0x601070;
// thiscall (CPed*, int weaponType, uint32 ammo, bool unused = false): puts the weapon into
// the ped's slot for its kind, replacing another weapon there, or adds the ammunition to it.
constexpr HostAddr PedGiveWeapon = 0x5E6080;
constexpr HostAddr PedClearWeapons = 0x5E6320;  // thiscall (CPed*): empties every weapon slot
// thiscall (CPlayerPed*): the ped's CPlayerInfo (money, fire-proof flag...), or null.
constexpr HostAddr PedPlayerInfo = 0x609FF0;
// thiscall (CPlaceable*): the heading in radians, from the entity's matrix.
constexpr HostAddr PlaceableGetHeading = 0x441DB0;
// thiscall (CPlaceable*, float x, float y, float z): the matrix's rotation from three angles
// in radians; its position stays.
constexpr HostAddr PlaceableSetOrientation = 0x439A80;
// Weapon types the game knows in a ped's slots: 1 (brass knuckles) to 46 (parachute); 0 is
// the bare fist, an empty slot.
constexpr int32_t WeaponTypeFirst = 1;
constexpr int32_t WeaponTypeLast = 46;
// Ped states (HostOffset::PedState) in which CJ cannot hold a phone: dying, dead, arrested
// and the two states the game keeps him in while it takes control of him.
constexpr int32_t PedStatesWithoutPhone[5] = {54, 55, 56, 62, 63};

// [SECTION] Screen, window and device
constexpr HostAddr D3DDevicePtr = 0xC97C28;  // RenderWare's IDirect3DDevice9*; null until it exists
// The device object's first word points to its virtual table, shared by every device of
// the same Direct3D implementation in the process; entries in IDirect3DDevice9 order.
constexpr uint32_t DeviceVtableReset = 16;    // HRESULT stdcall Reset(device, D3DPRESENT_PARAMETERS*)
constexpr uint32_t DeviceVtablePresent = 17;  // HRESULT stdcall Present(device, src, dst, window, dirty)
constexpr uint32_t DeviceVtableEndScene = 42; // HRESULT stdcall EndScene(device)
constexpr HostAddr ScreenWidth = 0xC17044;   // int32: render width in pixels
constexpr HostAddr ScreenHeight = 0xC17048;  // int32: render height in pixels
// Not the window handle itself, though it is sometimes called that: the game keeps a
// pointer here to its platform record, whose first word is the HWND. Input capture follows
// the pointer; the window handle is the value it points at.
constexpr HostAddr GameWindowHandlePtr = 0xC17054;

// [SECTION] The game's mouse
// CPad::UpdateMouse reads the mouse into MouseTemporary, then fills the mouse state of this
// frame from it, after moving the one before it to MousePrevious (HostOffset::Mouse* give
// the layout of all three).
constexpr HostAddr MouseTemporary = 0xB73404;
constexpr HostAddr MouseCurrent = 0xB73418;
constexpr HostAddr MousePrevious = 0xB7342C;
constexpr HostAddr MouseInvertX = 0xBA6744;  // byte: non-zero when the player inverted the mouse's x axis
constexpr HostAddr MouseInvertY = 0xBA6745;  // byte: the same for the y axis

// [SECTION] Game state
constexpr HostAddr MenuActive = 0xBA67A4;   // byte: non-zero while the pause menu is up
constexpr HostAddr PausedByUser = 0xB7CB48;  // byte: non-zero while the player has paused the game
constexpr HostAddr PausedByGame = 0xB7CB49;  // byte: non-zero while the game holds itself (cut-scenes, loading)
constexpr HostAddr CurrentArea = 0xB72914;  // int32: 0 outside, an interior number inside
// float: above 0 where the game shuts the player off from the open air; the phone then has
// no signal at all. What the game measures there is its own: we rely only on that sign.
constexpr HostAddr NoSignalAmount = 0xC8132C;
constexpr HostAddr ClockWeekday = 0xB7014E; // byte: day of week, 1 Sunday to 7
constexpr HostAddr ClockHour = 0xB70153;    // byte: hour
constexpr HostAddr ClockMinute = 0xB70152;  // byte: minute
constexpr HostAddr UserFilesFolder = 0x744FB0;  // cdecl (): C string, the folder for saves and photos, or null
// Byte of the menu manager: non-zero while a game is being started or loaded, so there is
// no world to play in yet.
constexpr HostAddr GameStarting = 0xBA6831;
constexpr HostAddr CutsceneRunning = 0xB5F851;  // byte (CCutsceneMgr::ms_running): a cut-scene plays
// The game's calendar beside its clock.
constexpr HostAddr ClockDayOfMonth = 0xB70154;  // byte: day of the month, 1 to 31
constexpr HostAddr ClockMonth = 0xB70155;       // byte: month, 1 to 12
// The weather (CWeather): the types are the game's weather numbers, 0 to 19 in its lists.
constexpr HostAddr WeatherForcedType = 0xC81318;  // int16: the type a script or cheat forces; negative for none
constexpr HostAddr WeatherRegion = 0xC81314;      // int16: the player's weather region, 0 to 4 as the game counts them
constexpr HostAddr WeatherOldType = 0xC81320;     // int16: the type the current blend comes from
constexpr HostAddr WeatherNewType = 0xC8131C;     // int16: the type the current blend goes to
constexpr HostAddr WeatherBlend = 0xC8130C;       // float: how far the blend is, 0 (old) to 1 (new)
constexpr HostAddr WeatherListPosition = 0xC81310;  // int32: where the region's list stands, one step a game hour
// cdecl () -> int16*: the 64-entry list of weather types of the region WeatherRegion names
// at the moment of the call, or null.
constexpr HostAddr WeatherTypesList = 0x72A520;
constexpr uint32_t WeatherListLength = 64;
// The main script's on-mission variable: the game keeps its offset into the script space
// (int32, set when the main script starts), and the variable there is 1 during a mission.
constexpr HostAddr OnMissionOffset = 0xA476AC;  // int32: offset of the variable in ScriptSpace
constexpr HostAddr ScriptSpace = 0xA49960;      // the scripts' global variables, 4 bytes each
constexpr uint32_t OnMissionOffsetMax = 0x40000;  // past this an offset is not one the main script set

// [SECTION] Light and the game's camera
// The time cycle's sun: a table of 16 direction vectors (three floats each, pointing towards
// the sun in world space, z up), indexed by the dword at TimeCycleSunSlot masked with 15.
constexpr HostAddr TimeCycleSunVectors = 0xB7CA50;
constexpr HostAddr TimeCycleSunSlot = 0xB79FD0;
constexpr uint32_t TimeCycleSunSlotMask = 15;
constexpr uint32_t TimeCycleSunVectorSize = 12;
// The time cycle's ambient light now, one channel each: cdecl () -> float in ST0.
constexpr HostAddr TimeCycleAmbientRed = 0x560360;
constexpr HostAddr TimeCycleAmbientGreen = 0x560370;
constexpr HostAddr TimeCycleAmbientBlue = 0x560380;
// The game camera's matrix (TheCamera's): its right, forward and up rows, three floats each.
constexpr HostAddr CameraRight = 0xB6F99C;
constexpr HostAddr CameraForward = 0xB6F9AC;
constexpr HostAddr CameraUp = 0xB6F9BC;

// [SECTION] Models and streaming
constexpr HostAddr StreamingRequestModel = 0x4087E0;   // CStreaming::RequestModel, cdecl (int model, int flags)
constexpr HostAddr StreamingLoadRequested = 0x40EA10;  // CStreaming::LoadAllRequestedModels, cdecl (bool priorityOnly)
constexpr int32_t StreamingKeepLoaded = 8;             // RequestModel flag: the model stays in memory
constexpr int32_t StreamingMissionRequired = 2;        // RequestModel flag: wanted now, not to be dropped meanwhile
constexpr HostAddr StreamingSetModelDeletable = 0x409C10;  // CStreaming::SetModelIsDeletable, cdecl (int model)
// Code that carries the model table in its operands: the number of model records at the
// first address and the address of the table of record pointers at the second. Read with a
// read that fails instead of faulting, so that a moved or resized table gives no record.
constexpr HostAddr ModelCountOperand = 0x40CD58;
constexpr HostAddr ModelTableOperand = 0x40CD67;
// A count beyond this in the operand is not a model table at all.
constexpr uint32_t ModelCountLimit = 1000000;
// What a model record's type query answers (CBaseModelInfo's virtual GetModelType).
constexpr uint8_t ModelTypeVehicle = 6;
constexpr uint8_t ModelTypePed = 7;
// The player ped's model change, thiscall (CPed*, int model): the ped takes the model's clump;
// the ped's own clump must have been deleted first.
constexpr HostAddr PedSetModelIndex = 0x5E4880;
// CClothes::RebuildPlayer, cdecl (CPlayerPed*, bool ignoreFatAndMuscle): CJ's body and clothes
// made again from his clothes description.
constexpr HostAddr ClothesRebuildPlayer = 0x5A82C0;
// CClothes::GetDefaultPlayerMotionGroup, cdecl () -> int: the walk style CJ's stats give him.
constexpr HostAddr ClothesDefaultMotionGroup = 0x5A81B0;
constexpr int32_t ModelCellphone = 330;                // the game's cellphone model, CJ's phone in his hand
// CBaseModelInfo::AddRef and RemoveRef, thiscall (record): a reference held keeps streaming
// from dropping the model while the preview shows it.
constexpr HostAddr ModelInfoAddRef = 0x4C4BA0;
constexpr HostAddr ModelInfoRemoveRef = 0x4C4BB0;
constexpr int32_t StreamingFlagsNone = 0;  // RequestModel flags: streamed in its turn, kept as streaming sees fit
// CStreaming::RequestTxd, cdecl (int slot, int flags): streams a texture dictionary in.
constexpr HostAddr StreamingRequestTxd = 0x407100;
// The current texture dictionary, what new materials take their textures from: pushed,
// set to a slot's, popped (cdecl; CTxdStore::PushCurrentTxd, SetCurrentTxd (int slot),
// PopCurrentTxd).
constexpr HostAddr TxdPushCurrent = 0x7316A0;
constexpr HostAddr TxdSetCurrent = 0x7319C0;
constexpr HostAddr TxdPopCurrent = 0x7316B0;
// RenderWare's destroyers, cdecl (object) -> bool: a clump with its frames and atomics, and
// a lone atomic.
constexpr HostAddr ClumpDestroy = 0x74A310;       // RpClumpDestroy
constexpr HostAddr AtomicDestroy = 0x749DC0;      // RpAtomicDestroy
// float (CTimer::ms_fTimeStep): the game's last frame step in 1/50-second units.
constexpr HostAddr TimeStep = 0xB7CB5C;
// The game's own vehicle maker behind its vehicle cheats, cdecl (int model) -> CVehicle*,
// null when it refuses; the game places it in front of the player.
constexpr HostAddr VehicleCheatCreate = 0x43A0B0;
// CVehicle::SetDriver, thiscall (CVehicle*, CPed*): the ped becomes the driver.
constexpr HostAddr VehicleSetDriver = 0x6D16A0;

// [SECTION] The game's radio
// The audio engine object (CAudioEngine) and the methods the phone calls on it (thiscall).
constexpr HostAddr AudioEngine = 0xB6BC90;
constexpr HostAddr AudioStartRadio = 0x507DC0;    // (int station, int = 0): plays the station
constexpr HostAddr AudioRetuneRadio = 0x507E10;   // (int8 station): the vehicle's radio tunes in
constexpr HostAddr AudioStopRadio = 0x506F70;     // (void* station info = null, bool = false)
constexpr HostAddr AudioIsRadioOn = 0x506FD0;     // () -> bool: the radio is playing
constexpr HostAddr AudioRadioStation = 0x507040;  // () -> signed byte: the station tuned in

// [SECTION] Texture store and messages
// The texture store (CTxdStore): named slots, each holding one texture dictionary.
constexpr HostAddr TxdFindSlot = 0x731850;    // CTxdStore::FindTxdSlot, cdecl (const char* name) -> slot, or -1
constexpr HostAddr TxdAddSlot = 0x731C80;     // CTxdStore::AddTxdSlot, cdecl (const char* name) -> slot, or below 0
constexpr HostAddr TxdLoad = 0x7320B0;        // CTxdStore::LoadTxd, cdecl (int slot, const char* path) -> bool
constexpr HostAddr TxdLoadStream = 0x731DD0;  // CTxdStore::LoadTxd, cdecl (int slot, RwStream*) -> bool
constexpr HostAddr TxdRemoveSlot = 0x731CD0;  // CTxdStore::RemoveTxdSlot, cdecl (int slot): frees the slot
constexpr HostAddr TxdAddRef = 0x731A00;      // CTxdStore::AddRef, cdecl (int slot): the game never unloads it then
// Pointer to the store's pool record (HostOffset::TxdPool*): its slots and their count.
constexpr HostAddr TxdPool = 0xC8800C;
// RwTexDictionaryFindNamedTexture, cdecl (RwTexDictionary*, const char* name) -> RwTexture*, or null
constexpr HostAddr TexDictionaryFindNamed = 0x7F39F0;
// RenderWare's streams over memory, for dictionaries the plug-in carries.
constexpr HostAddr StreamOpen = 0x7ECEF0;   // RwStreamOpen, cdecl (int type, int access, const void* data) -> RwStream*, or null
constexpr HostAddr StreamClose = 0x7ECE20;  // RwStreamClose, cdecl (RwStream*, void* data) -> bool
constexpr int32_t StreamMemory = 3;         // RwStreamOpen type: data is an RwMemory record (HostOffset::Memory*)
constexpr int32_t StreamRead = 1;           // RwStreamOpen access
// RenderWare's rasters and textures, for textures made from pixels of our own.
constexpr HostAddr RasterCreate = 0x7FB230;   // RwRasterCreate, cdecl (int w, int h, int depth, int flags) -> RwRaster*, or null
constexpr HostAddr RasterLock = 0x7FB2D0;     // RwRasterLock, cdecl (RwRaster*, uint8 level, int mode) -> pixels, or null
constexpr HostAddr RasterUnlock = 0x7FAEC0;   // RwRasterUnlock, cdecl (RwRaster*)
// RwRasterDestroy, cdecl (RwRaster*) -> bool: for a raster no texture took over.
constexpr HostAddr RasterDestroy = 0x7FB020;
constexpr HostAddr TextureCreate = 0x7F37C0;  // RwTextureCreate, cdecl (RwRaster*) -> RwTexture* owning it, or null
constexpr HostAddr TextureDestroy = 0x7F3820; // RwTextureDestroy, cdecl (RwTexture*): its raster goes with it
constexpr int32_t RasterTexture8888 = 0x504;  // RwRasterCreate flags: a texture raster, 8888 (bytes B, G, R, A)
constexpr int32_t RasterLockWrite = 2;        // RwRasterLock mode: the pixels are written
constexpr int32_t RasterLockRead = 2;         // RwRasterLock mode the handset's copies read level 0 with
// RwD3D9SetTexture, cdecl (RwTexture*, uint32 stage) -> bool: binds the texture's Direct3D
// texture to the stage of the game's device (null unbinds it).
constexpr HostAddr D3D9SetTexture = 0x7FDE70;
// Filter-and-addressing word of a texture: linear filtering, clamped in u and v.
constexpr uint32_t TextureLinearClamp = 0x3302;
// CMessages::AddMessageJumpQ, cdecl (const char* text, uint32 ms, uint16 flag, bool
// previousBrief): shows a message (a subtitle) at once, in place of the one up. The game
// keeps the text pointer and reads the text every frame the message is up.
constexpr HostAddr MessageShowNow = 0x69F1E0;

// [SECTION] The pause map's waypoint
constexpr HostAddr MapWaypointHandle = 0xBA6774;  // int32: the menu's target blip, the player's waypoint; 0 when none
constexpr HostAddr MapWaypointX = 0xBA67B8;       // float: the waypoint's world position
constexpr HostAddr MapWaypointY = 0xBA67BC;       // float

// [SECTION] The game's radar
constexpr HostAddr RadarCentreX = 0xBAA248;      // float: the world point the game's radar is centred on
constexpr HostAddr RadarCentreY = 0xBAA24C;      // float
constexpr HostAddr RadarOrientation = 0xBA8310;  // float: the game's radar turn, radians
constexpr HostAddr RadarRange = 0xBA8314;        // float: world units from the radar's centre to its edge

// [SECTION] 2D drawing and text
// The game's sprites (CSprite2d). The two textured draws are methods of a sprite record
// (HostOffset::SpriteRecordSize) and take the colour record by reference.
constexpr HostAddr SpriteDrawRect = 0x727B60;  // CSprite2d::DrawRect, cdecl (const CRect&, const CRGBA&)
// CSprite2d::Draw, thiscall (float x, float y, float width, float height, const CRGBA&): the
// texture over the rectangle, u and v from 0 at its left and top edges to 1 at the others.
constexpr HostAddr SpriteDraw = 0x7282C0;
// CSprite2d::Draw, thiscall (float x1, y1, x2, y2, x3, y3, x4, y4, const CRGBA&): the texture
// on a quad whose corners are, in this order, its bottom-left, bottom-right, top-left and
// top-right ones.
constexpr HostAddr SpriteDrawQuad = 0x728520;

// The game's font (CFont): setters of the state the next strings are queued with, all cdecl;
// colours are CRGBA passed by value, one stack word holding the bytes red, green, blue, alpha.
constexpr HostAddr FontSetStyle = 0x719490;         // (int16 font): 0 to 3
constexpr HostAddr FontSetScale = 0x719380;         // (float x, float y): 1 draws the font's own size
constexpr HostAddr FontSetProportional = 0x7195B0;  // (bool): each character its own width
constexpr HostAddr FontSetBackground = 0x7195C0;    // (bool on, bool includeWrap): a box behind the text
constexpr HostAddr FontSetJustify = 0x719600;       // (bool): lines spread to the wrap width
constexpr HostAddr FontSetOrientation = 0x719610;   // (int): 0 centred on x, 1 left edge at x, 2 right edge at x
constexpr HostAddr FontSetDropShadow = 0x719570;    // CFont::SetDropShadowPosition (int16 pixels), 0 for none
constexpr HostAddr FontSetEdge = 0x719590;          // (int16): outline thickness, 0 for none
constexpr HostAddr FontSetDropColour = 0x719510;    // CFont::SetDropColor (CRGBA): the shadow's and outline's
constexpr HostAddr FontSetColour = 0x719430;        // CFont::SetColor (CRGBA)
constexpr HostAddr FontSetWrapx = 0x7194D0;         // (float): where a left-aligned line wraps
constexpr HostAddr FontSetCentreSize = 0x7194E0;    // (float): the width a centred line wraps in
constexpr HostAddr FontSetRightWrap = 0x7194F0;     // CFont::SetRightJustifyWrap (float)
constexpr HostAddr FontPrintString = 0x71A700;  // CFont::PrintString, cdecl (float x, float y, const char*): queues a text
// CFont::GetStringWidth, cdecl (const char*, bool full, bool scriptText) -> float in ST0: the
// width with the state set now; full false stops at the first blank.
constexpr HostAddr FontStringWidth = 0x71A0E0;
constexpr HostAddr FontDrawFonts = 0x71A210;    // CFont::DrawFonts, cdecl (): draws every queued text

// [SECTION] Script interpreter
constexpr HostAddr ScriptInit = 0x4648E0;  // CRunningScript::Init, thiscall: initialises a script record
constexpr HostAddr ScriptStep = 0x469EB0;  // CRunningScript::ProcessOneCommand, thiscall: runs one command
constexpr HostAddr PedPoolGetRef = 0x54FF60;  // CPools::GetPedRef, cdecl (CPed*): the ped's script handle

// [SECTION] Texts, models and vehicle colours
constexpr HostAddr TheText = 0xC1B340;  // CText: the game's text table, loaded with the game's language
constexpr HostAddr TextGet = 0x6CCCE0;  // CText::Get, thiscall (const char* key): the in-game text of a key
// Code that loads a byte of the vehicle colour table, "mov cl, [esi*4 + table]": the four
// bytes after the opcode are where the table is, even when another modification moved it.
constexpr HostAddr VehicleColourLoad = 0x4C838D;
constexpr uint8_t VehicleColourLoadOpcode[3] = {0x8A, 0x0C, 0xB5};
constexpr uint32_t VehicleColourCount = 128;  // entries of that table, 4 bytes each (red, green, blue, alpha)
constexpr int32_t ModelInfoCount = 20000;     // CModelInfo's table: model ids are 0 to 19999

// [SECTION] Animations, tasks and the pad
// uint32 (CTimer::m_snTimeInMilliseconds): the game's millisecond clock; it stands still
// while the game is paused and jumps back when a game is loaded.
constexpr HostAddr GameTimerMs = 0xB7CB84;
// The animation manager's blocks (CAnimBlock, HostOffset::AnimBlock*): one per library of
// anim.img, streamed in on request.
constexpr HostAddr AnimBlockFind = 0x4D3940;       // cdecl (const char* name) -> CAnimBlock*, or null
constexpr HostAddr AnimBlockIndex = 0x4D3990;      // cdecl (const char* name) -> int index, below 0 when none
constexpr HostAddr AnimBlockAddRef = 0x4D3FB0;     // cdecl (int index): the game keeps the block loaded
constexpr HostAddr AnimBlockRemoveRef = 0x4D3FF0;  // cdecl (int index): gives one reference back
// cdecl (const char* name, CAnimBlock*) -> CAnimBlendHierarchy*, null when the block has none of that name.
constexpr HostAddr AnimationInBlock = 0x4D42F0;
// The tasks' pool: cdecl (uint32 size) -> memory for one task, null when the pool is full.
constexpr HostAddr TaskAllocate = 0x681920;
constexpr uint32_t TaskRunNamedAnimSize = 100;
// CTaskSimpleRunNamedAnim's constructor, thiscall (task, const char* animation, const char*
// library, int flags, float blend, int time, bool, bool, bool, bool holdLastFrame). The game
// keeps copies of both names.
constexpr HostAddr TaskRunNamedAnimConstruct = 0x61A990;
// CTaskManager::SetTask, thiscall (manager, CTask* task or null, int slot, bool): puts the task
// into a primary slot; the task that was there is destroyed.
constexpr HostAddr TaskManagerSetTask = 0x681AF0;
// Task flags of CTaskSimpleRunNamedAnim's constructor: the clip runs (and loops); only these
// bits of a step's flags reach the task.
constexpr uint32_t RunNamedAnimStarted = 0x1;
constexpr uint32_t RunNamedAnimLooped = 0x2;
constexpr uint32_t RunNamedAnimStepMask = 0x20D0;
constexpr HostAddr PedPoolGetAtRef = 0x54FF90;  // CPools::GetPed, cdecl (int handle) -> CPed*, or null
// The clump's animation associations (the clips it plays), one after another.
constexpr HostAddr ClumpFirstAssociation = 0x4D15E0;  // cdecl (RpClump*) -> CAnimBlendAssociation*, or null
constexpr HostAddr AssociationNext = 0x4D6AB0;        // cdecl (CAnimBlendAssociation*) -> the next, or null
// CAnimBlendAssociation::SetCurrentTime, thiscall (association, float seconds).
constexpr HostAddr AssociationSetTime = 0x4CEA80;
// The pads: CPad::GetPad, cdecl (int number) -> CPad*; pad 0 is the player's. The walk reads
// are methods of the pad (thiscall) returning a signed 16-bit value: -128 full left or
// forward, 128 full right or back, 0 untouched (also while the player's controls are off).
constexpr HostAddr PadGet = 0x53FB70;
constexpr HostAddr PadWalkLeftRight = 0x53FC90;
constexpr HostAddr PadWalkUpDown = 0x53FD30;

// [SECTION] The model preview's RenderWare
// Frames, geometry and skins, all cdecl.
constexpr HostAddr FrameNodeName = 0x72FB30;         // GetFrameNodeName (RwFrame*) -> char*: the frame's name
constexpr HostAddr FrameGetLtm = 0x7F0990;           // RwFrameGetLTM (RwFrame*) -> RwMatrix*: model to world
constexpr HostAddr FrameTransform = 0x7F0F70;        // RwFrameTransform (RwFrame*, const RwMatrix*, int combine) -> RwFrame*
constexpr int32_t FrameCombineReplace = 0;           // rwCOMBINEREPLACE
constexpr HostAddr SkinGeometryGetSkin = 0x7C7550;   // RpSkinGeometryGetSkin (RpGeometry*) -> RpSkin*, or null
constexpr HostAddr SkinAtomicSetHierarchy = 0x7C7520;  // RpSkinAtomicSetHAnimHierarchy (RpAtomic*, RpHAnimHierarchy*)
constexpr HostAddr SkinAtomicGetHierarchy = 0x7C7540;  // RpSkinAtomicGetHAnimHierarchy (RpAtomic*) -> hierarchy, or null
constexpr HostAddr SkinBoneCount = 0x7C77E0;         // RpSkinGetNumBones (RpSkin*) -> int
constexpr HostAddr SkinWeights = 0x7C77F0;           // RpSkinGetVertexBoneWeights (RpSkin*) -> 4 floats a vertex
constexpr HostAddr SkinBoneIndices = 0x7C7800;       // RpSkinGetVertexBoneIndices (RpSkin*) -> uint32 a vertex, 4 x 8 bits
constexpr HostAddr SkinToBoneMatrices = 0x7C7810;    // RpSkinGetSkinToBoneMatrices (RpSkin*) -> RwMatrix*
constexpr HostAddr HierarchyMatrices = 0x7C5120;     // RpHAnimHierarchyGetMatrixArray (hierarchy) -> RwMatrix*
constexpr HostAddr HierarchyUpdateMatrices = 0x7C51D0;  // RpHAnimHierarchyUpdateMatrices (hierarchy) -> bool
constexpr HostAddr HierarchyIdIndex = 0x7C51A0;      // RpHAnimIDGetIndex (hierarchy, int bone id) -> index, or -1
// Images: a raster's pixels read back as 32-bit RGBA.
constexpr HostAddr ImageCreate = 0x8026E0;           // RwImageCreate (int w, int h, int depth) -> RwImage*, or null
constexpr HostAddr ImageAllocatePixels = 0x8027A0;   // RwImageAllocatePixels (RwImage*) -> RwImage*, or null
constexpr HostAddr ImageSetFromRaster = 0x804250;    // RwImageSetFromRaster (RwImage*, RwRaster*) -> RwImage*, or null
constexpr HostAddr ImageDestroy = 0x802740;          // RwImageDestroy (RwImage*) -> bool
// The ped's animations, cdecl unless said.
constexpr HostAddr ClumpClone = 0x749F70;            // RpClumpClone (RpClump*) -> RpClump*, or null
constexpr HostAddr ClumpForAllAtomics = 0x749B70;    // RpClumpForAllAtomics (RpClump*, callback (RpAtomic*, void*) -> RpAtomic*, data)
constexpr HostAddr ClumpHierarchy = 0x734B10;        // the clump's animation hierarchy (RpClump*) -> hierarchy, or null
constexpr HostAddr ClumpSourceHierarchy = 0x734A40;  // the same query as the game's ped code reads its own (RpClump*)
constexpr HostAddr AtomicResetHierarchy = 0x734B90;  // atomic callback (RpAtomic*, void*) -> RpAtomic*: gives the skin its own hierarchy back
constexpr HostAddr HierarchyCreateAnimation = 0x4D60E0;  // (hierarchy) -> RtAnimAnimation* for it, or null
constexpr HostAddr InterpolatorSetAnimation = 0x7CD5A0;  // RtAnimInterpolatorSetCurrentAnim (interpolator, animation) -> bool
constexpr HostAddr AnimationDestroy = 0x7CCF10;      // RtAnimAnimationDestroy (animation) -> bool
constexpr HostAddr ClumpBlendDataInit = 0x4D6720;    // RpAnimBlendClumpInit (RpClump*)
constexpr HostAddr ClumpBlendDataReady = 0x4D6760;   // RpAnimBlendClumpIsInitialized (RpClump*) -> bool
constexpr HostAddr ClumpRemoveAnimations = 0x4D6C00; // RpAnimBlendClumpRemoveAllAssociations (RpClump*)
constexpr HostAddr ClumpBlendAnimation = 0x4D4610;   // CAnimManager::BlendAnimation (RpClump*, int group, int anim, float delta) -> association, or null
constexpr HostAddr ClumpUpdateAnimations = 0x4D34F0; // RpAnimBlendClumpUpdateAnimations (RpClump*, float seconds, bool onScreen)
constexpr HostAddr ShoulderCorrection = 0x5DF560;    // the game's shoulder-bone correction (RpClump*)
// int: the plugin offset at which a clump keeps its blend data (a pointer to it).
constexpr HostAddr ClumpBlendDataOffset = 0xB5F878;
constexpr int32_t DefaultAnimationGroup = 0;
constexpr int32_t IdleStanceAnimation = 3;
constexpr float BlendAtOnce = 1000.0f;
// [SECTION] Light effects (the phone's flashlight)
// CShadows::StoreShadowToBeRendered, cdecl (uint8 type, RwTexture*, const CVector* centre,
// float frontX, float frontY, float sideX, float sideY, int16 intensity, uint8 red, uint8
// green, uint8 blue, float zDistance, bool drawOnWater, float scale, CRealTimeShadow*, bool
// drawOnBuildings): a texture projected on the ground for this frame.
constexpr HostAddr ShadowStore = 0x707390;
constexpr uint8_t ShadowAdditive = 2;
// CPointLights::AddLight, cdecl (uint8 type, CVector position, CVector direction (by value,
// three floats each), float radius, float red, float green, float blue, uint8 fogType, bool
// extraShadows, CEntity* affected): a light for this frame.
constexpr HostAddr PointLightAdd = 0x7000E0;
constexpr uint8_t PointLightPoint = 0;
// CCoronas::RegisterCorona, cdecl (uint32 id, CEntity*, uint8 red, green, blue, alpha, const
// CVector& position, float size, float farClip, uint8 coronaType, uint8 flareType, bool
// reflection, bool checkObstacles, int unused, float angle, bool longDistance, float
// nearClip, uint8 fadeState, float fadeSpeed, bool onlyFromBelow, bool reflectionDelay).
constexpr HostAddr CoronaRegister = 0x6FC580;
// CPed::GetBonePosition, thiscall (CPed*, RwV3d* out, uint32 bone, bool updateSkin).
constexpr HostAddr PedGetBonePosition = 0x5E4280;
constexpr uint32_t PedBoneRightHand = 25;
constexpr uint32_t PedBoneLeftHand = 35;
// RwTexture*: the pool of light the game's headlights throw on the road; null until loaded.
constexpr HostAddr LightPoolTexture = 0xC403FC;
// [SECTION] The phone in CJ's hand and on its glass
// Weather: float, how hard it rains now (0 none, 1 a downpour).
constexpr HostAddr RainAmount = 0xC81324;
// cdecl () -> bool: the camera, and the player, stand where the game lets no rain fall.
constexpr HostAddr NoRainZoneCamera = 0x72DDB0;
constexpr HostAddr NoRainZonePlayer = 0x72DDC0;
// Pointer to the game's ped pool record (HostOffset::Pool*).
constexpr HostAddr PedPool = 0xB74490;
// The vehicles in which rain reaches the player: bikes, quads, boats and open cars.
constexpr int32_t OpenVehicleModels[24] = {448, 461, 462, 463, 468, 471, 481, 509, 510, 521, 522, 523,
                                           581, 586, 430, 446, 452, 453, 454, 472, 473, 484, 493, 595};
// CWeaponInfo::GetWeaponInfo, cdecl (int type, int skill) -> CWeaponInfo*, or null.
constexpr HostAddr WeaponInfoGet = 0x743C60;
constexpr int32_t WeaponSkillPoor = 1;  // the skill the phone asks weapon info with
// The game's own weapon records: 80 of them (the 47 weapon types, then the firearms' other
// skills), in the executable's data. Types past them read whatever lies behind the table,
// unless a setup that adds weapons moved the table out of the executable for a bigger one.
constexpr int32_t WeaponInfoCount = 80;
constexpr HostAddr ImageEnd = 0x1200000;  // the executable's image ends below this
// The highest weapon type a setup's bigger table is searched to.
constexpr int32_t WeaponTypeSearchLast = 511;
// The weapon model a game setup gives its phone weapon.
constexpr int32_t PhoneWeaponModel = 199500;
// The weapon slot that holds the phone weapon (the game's gifts and special items).
constexpr uint32_t PhoneWeaponSlot = 12;
// thiscall (CPed*, int slot): the ped holds the weapon of that slot.
constexpr HostAddr PedSetCurrentWeapon = 0x5E61F0;
// Byte: non-zero while the game renders its mirror view (its mirror code's own flag, beside
// the mirror type word MirrorRendering that the viewfinder sets).
constexpr HostAddr MirrorViewRendering = 0xC7C728;
// The game's weapon pass (the weapons in peds' hands), cdecl (), called from its render
// loop somewhere in the code between these addresses.
constexpr HostAddr WeaponPassRoutine = 0x732F30;
constexpr HostAddr WeaponPassCallsBegin = 0x53DF40;
constexpr HostAddr WeaponPassCallsEnd = 0x53F000;
// Pointer to the model-info table (an array of CBaseModelInfo* by model id) as the
// streaming code names it.
constexpr HostAddr ModelInfoTablePtr = 0x5E5F0A;
// The game's cellphone model, which the hand-held model is swapped into.
constexpr int32_t CellphoneModel = 330;
// CClumpModelInfo::CreateInstance: a cellphone record's virtual table holds it
// (HostOffset::ModelInfoVtableCreateInstance) when the record is the clump class expected.
constexpr HostAddr ClumpModelCreateInstance = 0x4C5140;
// The skeleton's bone the phone is held at (the left hand's).
constexpr int32_t HandBoneId = 34;
// Reading a model file, cdecl: RwStreamFindChunk (RwStream*, uint32 type, uint32* length,
// uint32* version) -> bool; RpClumpStreamRead (RwStream*) -> RpClump*, or null.
constexpr HostAddr StreamFindChunk = 0x7ED2D0;
constexpr HostAddr ClumpStreamRead = 0x74B420;
constexpr int32_t StreamFileName = 2;     // RwStreamOpen type: data is a file name
constexpr uint32_t ClumpChunk = 0x10;     // rwID_CLUMP
// Drawing the copy, cdecl: RpClumpRender (RpClump*) -> RpClump*; RwFrameUpdateObjects
// (RwFrame*) -> RwFrame*.
constexpr HostAddr ClumpRender = 0x749B20;
constexpr HostAddr FrameUpdateObjects = 0x7F0910;
// RwMatrixTranslate (RwMatrix*, const RwV3d*, int combine) and RwMatrixRotate (RwMatrix*,
// const RwV3d* axis, float degrees, int combine), cdecl -> RwMatrix*.
constexpr HostAddr MatrixTranslate = 0x7F2450;
constexpr HostAddr MatrixRotate = 0x7F1FD0;
constexpr int32_t CombinePreConcat = 1;  // rwCOMBINEPRECONCAT: the new step acts first
// Material effects, cdecl: RpMatFXAtomicEnableEffects (RpAtomic*); RpGeometryForAllMaterials
// (RpGeometry*, callback (RpMaterial*, void*) -> RpMaterial*, data); RpMatFXMaterialSetEffects
// (RpMaterial*, int effect); RpMatFXMaterialSetupEnvMap (RpMaterial*, RwTexture*, RwFrame*,
// bool frameBufferAlpha, float coefficient).
constexpr HostAddr MatFXAtomicEnable = 0x811C00;
constexpr HostAddr GeometryForAllMaterials = 0x74C790;
constexpr HostAddr MatFXMaterialSetEffects = 0x811C80;
constexpr HostAddr MatFXMaterialSetupEnvMap = 0x811ED0;
constexpr int32_t MatFXEnvironmentMap = 2;  // rpMATFXEFFECTENVMAP
// Pointer to RenderWare's engine instance (HostOffset::Engine*).
constexpr HostAddr RwEngineInstance = 0xC97B24;
// Render states (RwRenderState) the copy is drawn with, and their values.
constexpr int32_t RenderStateZTest = 6;
constexpr int32_t RenderStateZWrite = 8;
constexpr int32_t RenderStateCullMode = 20;
constexpr uint32_t CullNone = 1;

// [SECTION] Call sites we redirect: 5-byte near calls (E8 rel32)
constexpr HostAddr CallSiteGameProcess = 0x53E981;  // the main loop's call of CGame::Process
constexpr HostAddr CallSiteDrawFonts = 0x53EBB1;    // the HUD text flush calling CFont::DrawFonts
constexpr HostAddr CallSiteUpdateMouse = 0x541DD7;  // the mouse read calling CPad::UpdateMouse
constexpr HostAddr GameProcess = 0x53BEE0;          // CGame::Process, the usual target of the first site
constexpr HostAddr PadUpdateMouse = 0x53F3C0;       // CPad::UpdateMouse, the usual target of the third
// The two calls of CHud::DrawWeaponIcon, cdecl (CPed*, int x, int y, float alpha), that draw
// the weapon icon of the HUD.
constexpr HostAddr CallSiteWeaponIcon[2] = {0x58F944, 0x58F9B1};
// The audio code's check whether the radio may keep playing: a method call on the object
// the site passes in ECX, no stack arguments, returning a bool.
constexpr HostAddr CallSiteRadioPauseCheck = 0x4EA5C3;
// Three places where the ambience manager stops the radio: method calls with two 32-bit
// stack arguments.
constexpr HostAddr CallSiteAmbienceStop[3] = {0x4D71D2, 0x4D71FD, 0x4D7221};
constexpr uint8_t OpcodeCallRel32 = 0xE8;
constexpr uint32_t CallInstructionSize = 5;

// [SECTION] The camera: the game's photograph and its mirror pass
// Bytes of the game's own photograph (the camera weapon's picture): the request that the
// game clears once it has written the JPEG into its gallery folder, and two menu bytes that
// the capture forces to 1 and 0 for its duration; what they control is the game's business.
constexpr HostAddr PhotoRequest = 0xC8A7C1;
constexpr HostAddr PhotoForcedOn = 0xBA6830;
constexpr HostAddr PhotoForcedOff = 0xBA67A7;
// The game camera's position (TheCamera's matrix), three floats.
constexpr HostAddr CameraPosition = 0xB6F9CC;
// The game camera object (CCamera) and its matrix pointer (RwMatrix*, 64 bytes, or null).
constexpr HostAddr TheCamera = 0xB6F028;
constexpr HostAddr CameraMatrixPtr = 0xB6F03C;
// The mirror machinery. The set-up of the mirror's camera: a method of TheCamera (thiscall)
// taking six 32-bit stack arguments, which it removes.
constexpr HostAddr MirrorCameraSetup = 0x50B510;
constexpr uint32_t MirrorCameraSetupArgs = 6;
constexpr HostAddr MirrorDrawIntoWorld = 0x726090;  // cdecl (): draws the mirror buffer into the world
constexpr HostAddr MirrorShutdown = 0x723050;       // cdecl (): releases the mirror buffer
constexpr HostAddr MirrorBufferCreate = 0x7230A0;   // cdecl (): makes the mirror buffer and its depth raster
// The mirror pass, which calls the scene renderer once from somewhere in this range.
constexpr HostAddr MirrorPassBegin = 0x727140;
constexpr HostAddr MirrorPassEnd = 0x72727F;
constexpr HostAddr SceneRender = 0x53DF40;      // cdecl (): the world's scene
constexpr HostAddr SkyRender = 0x714650;        // cdecl (): the sky
constexpr HostAddr AfterSkyRender = 0x734650;   // cdecl (): called after the sky, before the scene
constexpr HostAddr MirrorBufferRaster = 0xC7C71C;  // RwRaster*: the mirror's picture, or null
constexpr HostAddr MirrorDepthRaster = 0xC7C720;   // RwRaster*: its depth, or null
constexpr HostAddr MirrorRendering = 0xC7C724;     // byte: a reflection is being rendered
constexpr HostAddr MirrorFlagC7C618 = 0xC7C618;    // byte the mirror set-up clears
constexpr HostAddr DeviceRestored = 0xC7C729;      // byte: the game's device was restored
constexpr HostAddr MirrorActive = 0xB6F998;        // byte: TheCamera + CameraMirrorActive
constexpr HostAddr SceneCamera = 0xC1703C;         // RwCamera* of the scene, or null
// RwCameraSetNearClipPlane and RwCameraSetFarClipPlane, cdecl (RwCamera*, float).
constexpr HostAddr CameraSetNearClip = 0x7EE1D0;
constexpr HostAddr CameraSetFarClip = 0x7EE2A0;
constexpr HostAddr FrameCounter = 0xB7CB4C;  // uint32: the game's frame counter
constexpr uint8_t OpcodeJmpRel32 = 0xE9;
constexpr uint8_t OpcodeRet = 0xC3;
// [SECTION] The crews at the scene
// CFireManager's fires: HostOffset::FireCount entries of HostOffset::FireSize bytes.
constexpr HostAddr FireArray = 0xB71F80;

// [SECTION] Travel: the world around a point
// The game's scene loading for a point, both cdecl (const CVector*), both synchronous: the
// models around the point, then the collision around it. Called one after the other, the
// world there is ready to stand on when they return.
constexpr HostAddr StreamingLoadScene = 0x40ED80;
constexpr HostAddr StreamingLoadSceneCollision = 0x40EB70;
// CWorld::ProcessVerticalLine, cdecl (const CVector* from, float toZ, CColPoint* out,
// CEntity** outEntity, bool buildings, bool vehicles, bool peds, bool objects, bool dummies,
// bool seeThroughCheck, void* storedPoly = null) -> bool: the first surface below from.
constexpr HostAddr WorldProcessVerticalLine = 0x5674E0;
// CWaterLevel's level without waves, cdecl (float x, float y, float z, float* level,
// float* unused, float* unused) -> bool: there is water at x, y, its level written.
constexpr HostAddr WaterLevelNoWaves = 0x6E8580;
// CEntity::GetColModel, thiscall (CEntity*) -> CColModel*, or null when it has none.
constexpr HostAddr EntityColModel = 0x535300;
// The game's own check of a blip handle, 27 bytes of code whose operands name the radar's
// blip table: lea edx,[eax+eax*4]; shl edx,3; shr ecx,16; cmp cx,[edx+counters];
// test byte [edx+flags],2. Read with a read that fails instead of faulting: another layout
// gives a refusal.
constexpr HostAddr WaypointBlipCheck = 0x582880;
constexpr uint32_t WaypointBlipCheckSize = 27;
constexpr uint8_t WaypointBlipCheckHead[12] = {0x8D, 0x14, 0x80, 0xC1, 0xE2, 0x03, 0xC1, 0xE9, 0x10, 0x66, 0x3B, 0x8A};
constexpr uint32_t WaypointBlipCheckCounters = 12;  // 32-bit operand: the first blip's counter
constexpr uint32_t WaypointBlipCheckTestAt = 18;    // F6 82: test byte [edx + flags operand], imm8
constexpr uint8_t WaypointBlipCheckTest[2] = {0xF6, 0x82};
constexpr uint32_t WaypointBlipCheckFlags = 20;     // 32-bit operand: the first blip's flags byte
constexpr uint32_t WaypointBlipCheckMaskAt = 24;    // the tested bit
constexpr uint8_t WaypointBlipCheckMask = 0x02;
constexpr uint32_t WaypointBlipLowestTable = 0x10000;  // a counter operand below this names no table
constexpr uint8_t WaypointBlipSprite = 41;            // the radar sprite of the player's waypoint

// [SECTION] CJ's clothes
// CPedClothesDesc's setters of one body part, thiscall (description, ..., int bodyPart): by
// the texture's and model's names (const char*), and by their hashes (uint32; 0 and 0 clear
// the part). The description changes; the player's look only with a rebuild.
constexpr HostAddr ClothesSetByNames = 0x5A8080;
constexpr HostAddr ClothesSetByHashes = 0x5A8050;

}  // namespace HostAddress

// The Lua HUD host plug-in (another module of the game process, not the game): one build of
// it is known, and these are offsets from where that build is loaded.
namespace HostLuaHud {
constexpr const char* Module = "CorvellLuaHudSA.asi";
// Its one call that loads Lua files, a 5-byte relative call (E8 rel32) to FileLoader.
constexpr uint32_t LoadCallSite = 0x893E0;
// cdecl (lua_State*, const char* file, const char* mode) -> status: luaL_loadfilex.
constexpr uint32_t FileLoader = 0x88710;
// cdecl (lua_State*, reader, void* data, const char* chunkName, const char* mode) -> status:
// lua_load with a reader callback.
constexpr uint32_t ChunkLoader = 0x88EB0;
// Two 32-bit words of its data that the bridge sets to 0; what the build keeps there is not
// known to us.
constexpr uint32_t CompanionWords[2] = {0x1F2120, 0x1F2124};
// The bytes of its call at LoadCallSite: E8, then FileLoader - (LoadCallSite + 5) as a
// little-endian 32-bit word (a relative call reads the same wherever the module is loaded).
constexpr uint8_t LoadCallBytes[5] = {0xE8, 0x2B, 0xF3, 0xFF, 0xFF};
}  // namespace HostLuaHud

// Offsets inside the game's objects.
namespace HostOffset {

// Any CEntity (CPed, CVehicle): pointer to its CMatrix; the position is three floats in it.
// An entity without a matrix (null there) keeps its position in its placement instead.
constexpr uint32_t EntityPlacementX = 0x04;
constexpr uint32_t EntityPlacementY = 0x08;
constexpr uint32_t EntityPlacementZ = 0x0C;
constexpr uint32_t EntityMatrix = 0x14;
// CMatrix: three rows of four floats (right, forward, up), then the position.
constexpr uint32_t MatrixRightX = 0x00;    // the first row: the entity's right hand
constexpr uint32_t MatrixRightY = 0x04;
constexpr uint32_t MatrixForwardX = 0x10;  // the second row: where the entity faces
constexpr uint32_t MatrixForwardY = 0x14;
constexpr uint32_t MatrixPosX = 0x30;
constexpr uint32_t MatrixPosY = 0x34;
constexpr uint32_t MatrixPosZ = 0x38;

// Any entity: its virtual table is its first word.
constexpr uint32_t EntityVtable = 0x00;
// byte: the interior (area code) the entity is in; 0 is the open world.
constexpr uint32_t EntityInterior = 0x2F;
// Entry of an entity's virtual table: thiscall (CEntity*), CEntity::DeleteRwObject, which
// destroys the entity's clump or atomic and nulls its pointer.
constexpr uint32_t EntityVtableDeleteRwObject = 8;
// RpClump* of a ped (or atomic of a building); null when none. A ped's clips play on its
// clump, and the game makes a new one when it rebuilds the ped.
constexpr uint32_t EntityRwObject = 0x18;
// Any CPhysical (CPed, CVehicle): three floats each, world units (radians for the turn) per
// 1/50 s.
constexpr uint32_t PhysicalMoveSpeed = 0x44;
constexpr uint32_t PhysicalTurnSpeed = 0x50;

// CPed.
constexpr uint32_t PedModelIndex = 0x22;     // int16 model index; 0 is CJ
constexpr uint32_t PedState = 0x46C;         // int32: what the ped is doing (HostAddress::PedStatesWithoutPhone)
constexpr uint32_t PedStateFlags = 0x46D;    // byte of the ped's flags
constexpr uint8_t PedInVehicleBit = 0x01;    // in PedStateFlags: the ped sits in a vehicle
constexpr uint32_t PedIntelligence = 0x47C;  // CPedIntelligence*, may be null
constexpr uint32_t PedPlayerData = 0x480;    // CPlayerPedData* of the player ped, may be null
constexpr uint32_t PlayerDataClothes = 0x04; // in it: CPedClothesDesc*, CJ's clothes; may be null
constexpr uint32_t PedMotionGroup = 0x4D4;   // int32: the animation group the ped walks with
constexpr uint32_t PedHealth = 0x540;        // float: 0 or less is dead
constexpr uint32_t PedMaxHealth = 0x544;     // float: what health is restored to
constexpr uint32_t PedArmour = 0x548;        // float: 0 to 100 as the game hands it out
constexpr uint32_t PedVehicle = 0x58C;       // CVehicle* the ped sits in (or last sat in), or null
// The ped's weapons: 13 slots of 28 bytes, one per kind of weapon, in the game's slot order.
constexpr uint32_t PedWeaponSlots = 0x5A0;
constexpr uint32_t PedWeaponSlotCount = 13;
constexpr uint32_t WeaponSlotSize = 28;
constexpr uint32_t WeaponSlotType = 0x00;       // uint32 weapon type; 0 when the slot is empty
constexpr uint32_t WeaponSlotTotalAmmo = 0x0C;  // uint32: every round the ped carries of it
constexpr uint32_t WeaponSlotClipAmmo = 0x08;   // uint32: rounds in the clip, part of the total
constexpr uint32_t PedActiveWeaponSlot = 0x718; // byte: the slot the ped holds now
// RpAtomic* (a RenderWare object) of the weapon model in the ped's hand; null when none.
constexpr uint32_t PedWeaponObject = 0x4F4;
// A RenderWare object's parent frame (RwObject::parent), an RwFrame*: an atomic's frame, a
// clump's root frame.
constexpr uint32_t RwObjectParent = 0x04;
// RwMatrix: right, up, at and position rows, each three floats and a pad word.
constexpr uint32_t RwMatrixRight = 0x00;
constexpr uint32_t RwMatrixUp = 0x10;
constexpr uint32_t RwMatrixAt = 0x20;
constexpr uint32_t RwMatrixPos = 0x30;

// CPed, for the blood on the phone.
constexpr uint32_t PedLastDamageWeapon = 0x760;  // int32: the weapon of the last damage it took
constexpr uint32_t PedLastDamageEntity = 0x764;  // CEntity* that last damaged it, or null
// The game's pools (CPool): objects, their byte map (top bit set: a free slot), their count.
constexpr uint32_t PoolObjects = 0x00;
constexpr uint32_t PoolByteMap = 0x04;
constexpr uint32_t PoolSize = 0x08;
constexpr uint8_t PoolFreeBit = 0x80;
constexpr uint32_t PedPoolStride = 0x7C4;  // bytes from one ped of the pool to the next
constexpr uint32_t PedPoolLimit = 100000;  // a bigger count is no ped pool
// CWeaponInfo.
constexpr uint32_t WeaponInfoModel = 0x0C;  // int32: the weapon's first model
// RenderWare's engine instance: the current camera first, then the device's render-state
// set and get, cdecl (int state, void* value) -> bool (get: value points at the answer).
constexpr uint32_t EngineCurrentCamera = 0x00;
constexpr uint32_t EngineRenderStateSet = 0x20;
constexpr uint32_t EngineRenderStateGet = 0x24;
// Model records: entry of the virtual table that takes a clump, thiscall (record, RpClump*).
constexpr uint32_t ModelInfoVtableSetClump = 16;
// Entries of an entity's virtual table: thiscall (CEntity*) -> bool, the entity's lighting
// set up; thiscall (CEntity*, bool) takes it away again given what the set-up answered.
constexpr uint32_t EntityVtableSetupLighting = 19;
constexpr uint32_t EntityVtableRemoveLighting = 20;

// CPlayerInfo.
constexpr uint32_t PlayerInfoMoney = 0xB8;      // int32: the money the HUD shows
constexpr uint32_t PlayerInfoFireProof = 0x14E; // byte: non-zero makes the player immune to fire

// CBaseModelInfo: its virtual table first, the type query an entry of it, and the model's
// clump once streaming has loaded it.
constexpr uint32_t ModelInfoVtableType = 4;  // thiscall (CBaseModelInfo*) -> uint8 type
constexpr uint32_t ModelInfoClump = 0x1C;    // RpClump*, null until loaded
// Not stated by the game's sources we rely on (an in-game check, docs/trainer.md): the record's
// texture dictionary slot, its reference count and its instance maker.
constexpr uint32_t ModelInfoTxdSlot = 0x0A;      // int16: the model's dictionary slot, below 0 for none
constexpr uint32_t ModelInfoReferences = 0x08;   // uint16: references held on the model
constexpr uint32_t ModelInfoVtableCreateInstance = 11;  // thiscall (record) -> RwObject*, a new instance or null
// RwObject: its first byte is the object's type.
constexpr uint32_t RwObjectType = 0x00;
constexpr uint8_t RwObjectTypeAtomic = 1;
constexpr uint8_t RwObjectTypeClump = 2;

// CVehicle.
constexpr uint32_t VehicleModelIndex = 0x22;  // int16 model index
constexpr uint32_t VehicleMoveSpeed = PhysicalMoveSpeed;
constexpr uint32_t VehicleFlags = 0x428;      // byte of the vehicle's flags
constexpr uint8_t VehicleEngineOnBit = 0x10;  // in VehicleFlags: the engine is running
// Not stated by the game's sources we rely on (an in-game check, docs/trainer.md): the byte of
// the vehicle's creation flags, and the bit that marks it as the player's own.
constexpr uint32_t VehicleCreatedFlags = 0x42A;
constexpr uint8_t VehicleCreatedByPlayerBit = 0x02;
constexpr uint32_t VehicleFlags42D = 0x42D;   // byte of flags; bit 1 is reported, its meaning not known to us
constexpr uint8_t VehicleFlag42DBit = 0x02;
constexpr uint32_t VehicleWord430 = 0x430;    // 32-bit word reported as is; its meaning not known to us
constexpr uint32_t VehicleDriver = 0x460;     // CPed* of the driver, or null
constexpr uint32_t VehicleHealth = 0x4C0;     // float: 1000 is a sound vehicle
// Entry of the vehicle's virtual table: thiscall (CVehicle*), the game's own repair (CVehicle::Fix):
// damage and broken parts mended; health is the caller's to set.
constexpr uint32_t VehicleVtableFix = 50;

// A ped's animation and tasks.
// CPedIntelligence: its task manager, whose five primary slots are consecutive task pointers.
constexpr uint32_t IntelligenceTaskManager = 0x04;
constexpr uint32_t TaskManagerPrimarySlots = 0x00;
constexpr uint32_t PrimarySlotCount = 5;
constexpr uint32_t PrimarySlotScripted = 3;  // scripts' tasks; slots 0 to 2 the game's responses and events
// CTaskSimpleRunNamedAnim.
constexpr uint32_t TaskVtable = 0x00;
constexpr uint32_t TaskClip = 0x08;       // CAnimBlendAssociation*, null until the game started the clip
constexpr uint32_t TaskFlags = 0x0C;      // byte
constexpr uint8_t TaskFinishedBit = 0x01;
constexpr uint8_t TaskHoldLastFrameBit = 0x04;
// Entry of a task's virtual table: thiscall (task, CPed*, int priority, CEvent* or null) -> bool.
constexpr uint32_t TaskVtableMakeAbortable = 6;
constexpr int32_t TaskAbortUrgent = 2;
// CAnimBlendAssociation, a clip playing on a clump.
constexpr uint32_t ClipHierarchy = 0x14;    // CAnimBlendHierarchy*
constexpr uint32_t HierarchyTotalTime = 0x10;  // float seconds: the clip's length
constexpr uint32_t ClipBlendDelta = 0x1C;   // float: below 0 while the clip blends out
constexpr uint32_t ClipCurrentTime = 0x20;  // float seconds
constexpr uint32_t ClipSpeed = 0x24;        // float
constexpr uint32_t ClipFlags = 0x2E;        // uint16
constexpr uint16_t ClipStartedBit = 0x1;
constexpr uint16_t ClipLoopedBit = 0x2;
constexpr uint16_t ClipFreezeLastFrameBit = 0x4;
constexpr uint16_t ClipRemoveAtEndBit = 0x8;
constexpr float ClipBlendOutAtOnce = -1000.0f;
// CAnimBlock.
constexpr uint32_t AnimBlockLoaded = 0x10;  // byte: the library is in memory
// CPad.
constexpr uint32_t PadControlsDisabled = 0x10E;  // uint16: non-zero while the game keeps the player's controls

// The game's mouse state (CMouseControllerState), 20 bytes.
constexpr uint32_t MouseLeft = 0x00;       // byte: left button held
constexpr uint32_t MouseRight = 0x01;      // byte: right button held
constexpr uint32_t MouseWheelUp = 0x03;    // byte: the wheel turned up since the last read
constexpr uint32_t MouseWheelDown = 0x04;  // byte: the wheel turned down
constexpr uint32_t MouseDeltaX = 0x0C;     // float: movement since the last read
constexpr uint32_t MouseDeltaY = 0x10;     // float
constexpr uint32_t MouseStateSize = 0x14;

// The game's rectangle and colour records handed to CSprite2d::DrawRect.
constexpr uint32_t RectSize = 16;   // left, top, right, bottom floats, in that order
constexpr uint32_t ColourSize = 4;  // red, green, blue, alpha bytes
// CSprite2d: one RwTexture* and nothing else.
constexpr uint32_t SpriteRecordSize = 4;

// The texture store's pool record, its 12-byte slot records and what they point at.
constexpr uint32_t TxdPoolSlots = 0x00;      // the array of slot records
constexpr uint32_t TxdPoolSize = 0x08;       // int32: how many slot records there are
constexpr uint32_t TxdSlotSize = 12;
constexpr uint32_t TxdSlotDictionary = 0x00; // RwTexDictionary*, null for an empty slot
// Not stated by the game's sources we rely on (an in-game check, docs/trainer.md): the pool's byte
// map of slot flags, one byte a slot, the high bit set for a free slot.
constexpr uint32_t TxdPoolFlags = 0x04;
constexpr uint8_t TxdPoolFreeBit = 0x80;
// RwTexture and RwRaster.
constexpr uint32_t TextureRaster = 0x00;           // RwRaster*
constexpr uint32_t TextureName = 0x10;             // char[32]
constexpr uint32_t TextureFilterAddressing = 0x50; // uint32: filter mode and u, v addressing
constexpr uint32_t RasterWidth = 0x0C;             // int32: pixels across level 0
constexpr uint32_t RasterHeight = 0x10;            // int32: rows of level 0
constexpr uint32_t RasterDepth = 0x14;             // int32: bits a pixel (32 for 8888, 16 for DXT1)
constexpr uint32_t RasterStride = 0x18;            // int32: bytes from one row of the locked pixels to the next
// The first word of the raster's Direct3D 9 plug-in data, right behind the raster itself:
// its IDirect3DTexture9*, null when it has none.
constexpr uint32_t RasterDeviceTexture = 0x34;
// RwMemory, what a memory stream reads: the bytes and how many.
constexpr uint32_t MemoryStart = 0x00;
constexpr uint32_t MemoryLength = 0x04;
constexpr uint32_t MemorySize = 8;

// CRunningScript: the record the script interpreter steps.
constexpr uint32_t ScriptRecordSize = 224;
constexpr uint32_t ScriptName = 0x08;            // char[8]: the script's name, zero-terminated
constexpr uint32_t ScriptBaseIP = 0x10;          // where its byte code starts
constexpr uint32_t ScriptCurrentIP = 0x14;       // the next command the step runs
constexpr uint32_t ScriptLocals = 0x3C;          // the local variables, 32-bit each
constexpr uint32_t ScriptLocalCount = 32;
constexpr uint32_t ScriptCondResult = 0xC5;      // byte: the outcome of the last condition
constexpr uint32_t ScriptMissionCleanup = 0xC6;  // byte: what it creates is tidied up with the mission
constexpr uint32_t ScriptNotFlag = 0xD2;         // byte: the command being run is negated
constexpr uint32_t ScriptIsMission = 0xDC;       // byte: the script is a mission script

// The camera's objects (the camera and its mirror).
constexpr uint32_t CameraMirrorActive = 0x970;   // in CCamera: byte, the mirror pass is on
constexpr uint32_t CameraMirrorView = 0xA94;     // in CCamera: the mirror's view matrix
constexpr uint32_t CameraMirrorMatrix = 0xADC;   // in CCamera: the mirror's camera matrix
constexpr uint32_t RwMatrixSize = 64;            // right, up, at, position: three floats and a pad word each
constexpr uint32_t RwCameraViewWindowX = 0x68;   // float
constexpr uint32_t RwCameraViewWindowY = 0x6C;   // float
constexpr uint32_t RwCameraNearClip = 0x80;      // float
constexpr uint32_t RwCameraFarClip = 0x84;       // float
// CFire, an entry of the game's fire array (HostAddress::FireArray).
constexpr uint32_t FireCount = 60;
constexpr uint32_t FireSize = 40;
constexpr uint32_t FireFlags = 0x00;    // byte: bit 0 set while the fire burns
constexpr uint8_t FireBurningBit = 0x01;
constexpr uint32_t FirePosX = 0x04;     // float x, y, z of where it burns
constexpr uint32_t FirePosY = 0x08;
constexpr uint32_t FirePosZ = 0x0C;
// The model preview's RenderWare records (RenderWare 3.6 as the game links it). Not stated by
// the game's sources we rely on (docs/trainer.md): read only through the safe read, so a wrong layout
// fails the preview's scene, not the trainer.
constexpr uint32_t RwObjectFlags = 0x02;         // uint8: an atomic's flags
constexpr uint8_t AtomicRenderBit = 0x04;        // rpATOMICRENDER
constexpr uint32_t ClumpAtomicList = 0x08;       // RwLLLink head of the clump's atomics
constexpr uint32_t AtomicGeometry = 0x18;        // RpGeometry*
constexpr uint32_t AtomicInClumpLink = 0x40;     // the atomic's RwLLLink in its clump's list
constexpr uint32_t AtomicInterpolator = 0x4C;    // RpInterpolator (the hierarchy's, for the rig: its animation interpolator)
constexpr uint32_t GeometryFlags = 0x08;         // uint32
constexpr uint32_t GeometryTriangleCount = 0x10; // int32
constexpr uint32_t GeometryVertexCount = 0x14;   // int32
constexpr uint32_t GeometryTexCoordSets = 0x1C;  // int32
constexpr uint32_t GeometryMaterials = 0x20;     // RpMaterial**
constexpr uint32_t GeometryMaterialCount = 0x24; // int32
constexpr uint32_t GeometryTriangles = 0x2C;     // RpTriangle*, 8 bytes each
constexpr uint32_t GeometryTexCoords = 0x34;     // RwTexCoords* of the first set (u, v floats)
constexpr uint32_t GeometryMeshHeader = 0x54;    // RpMeshHeader*
constexpr uint32_t GeometryMorphTarget = 0x5C;   // RpMorphTarget*, the first
constexpr uint32_t MorphTargetVertices = 0x14;   // RwV3d*
constexpr uint32_t MorphTargetNormals = 0x18;    // RwV3d*, null without normals
constexpr uint32_t MeshHeaderFlags = 0x00;       // uint32: 0 triangle lists, 1 strips
constexpr uint32_t MeshHeaderCount = 0x04;       // uint16
constexpr uint32_t MeshHeaderFirstOffset = 0x0C; // uint32: from the end of the header to the first mesh
constexpr uint32_t MeshHeaderSize = 0x10;
constexpr uint32_t MeshIndices = 0x00;           // uint16*
constexpr uint32_t MeshIndexCount = 0x04;        // uint32
constexpr uint32_t MeshMaterial = 0x08;          // RpMaterial*
constexpr uint32_t MeshSize = 12;
constexpr uint32_t MaterialTexture = 0x00;       // RwTexture*
constexpr uint32_t MaterialColour = 0x04;        // red, green, blue, alpha bytes
constexpr uint32_t RasterParent = 0x00;          // RwRaster*: itself, or the raster a sub-raster lies in
constexpr uint32_t RasterFormat = 0x23;          // uint8: the raster's format byte (cFormat)
constexpr uint32_t ImageDepth = 0x0C;            // int32
constexpr uint32_t ImageStride = 0x10;           // int32
constexpr uint32_t ImagePixels = 0x14;           // uint8*
// RpHAnimHierarchy and its 16-byte node records.
constexpr uint32_t HierarchyFlags = 0x00;        // int32
constexpr uint32_t HierarchyBoneCount = 0x04;    // int32
constexpr uint32_t HierarchyNodes = 0x10;        // RpHAnimNodeInfo*
constexpr uint32_t HierarchyFrame = 0x14;        // RwFrame*: the frame it hangs under
constexpr uint32_t HierarchyInterpolator = 0x20; // RtAnimInterpolator*
constexpr uint32_t NodeId = 0x00;                // int32: the bone's id
constexpr uint32_t NodeIndex = 0x04;             // int32: the bone's matrix index
constexpr uint32_t NodeSize = 16;
constexpr uint32_t HierarchyRigFlags = 0x3000;   // the rig's hierarchy: no parent's matrices, updated by us
// The blend plugin's clump data and its bones (the game's own records, unstated).
constexpr uint32_t BlendDataBones = 0x10;        // bone records
constexpr uint32_t BlendDataBoneCount = 0x14;    // int32
constexpr uint32_t BlendBoneSize = 0x18;
constexpr uint32_t BlendBoneId = 0x04;           // int32 (the bone's id)
constexpr uint32_t BlendBoneRestOffset = 0x08;   // 12 bytes: the bone's rest offset
// CPedModelInfo: the model's own animation group.
constexpr uint32_t PedModelAnimGroup = 0x24;     // int32

// Travel: what the game's line test, collision model, teleport and blip table hold.
// CColPoint, what the vertical line test fills: the hit point, then the surface's normal.
constexpr uint32_t ColPointPosition = 0x00;  // three floats
constexpr uint32_t ColPointNormal = 0x10;    // three floats, unit length
constexpr uint32_t ColPointSize = 0x2C;
constexpr uint32_t ColModelMinZ = 0x08;      // float: the lowest z of the model's bounding box
// Entry of an entity's virtual table: thiscall (CEntity*, float x, float y, float z, bool
// resetRotation), the entity's own teleport, which moves a ped or a vehicle whole.
constexpr uint32_t EntityVtableTeleport = 14;
// A blip of the radar's table, 40 bytes; the check's operands point into the first one.
constexpr uint32_t BlipEntrySize = 40;
constexpr uint32_t BlipX = 8;          // float: world position
constexpr uint32_t BlipY = 12;         // float
constexpr uint32_t BlipCounter = 20;   // uint16: compared with a handle's high 16 bits
constexpr uint32_t BlipSprite = 36;    // byte
constexpr uint32_t BlipFlags = 37;     // byte: WaypointBlipCheckMask set while the blip is in use
// CJ's clothes description (CPedClothesDesc), copied whole as opaque bytes.
constexpr uint32_t ClothesDescriptionSize = 120;

}  // namespace HostOffset

// The game's cheat routines: functions without arguments (cdecl) that do what the cheat
// of that name does when typed; the trainer calls them directly and ignores their result.
namespace HostCheat {

// The player.
constexpr HostAddr FullHealthArmourMoney = 0x438E40;
constexpr HostAddr HealthOnly = 0x438D60;
constexpr HostAddr WantedUp = 0x438E90;
constexpr HostAddr WantedDown = 0x438F20;
constexpr HostAddr ClearWanted = 0x4396C0;
constexpr HostAddr Fat = 0x439110;
constexpr HostAddr Skinny = 0x439190;
constexpr HostAddr Muscle = 0x439150;
constexpr HostAddr MaxStamina = 0x439930;
constexpr HostAddr Adrenaline = 0x439880;
constexpr HostAddr NinjaOutfit = 0x439E50;
constexpr HostAddr MaxWeaponSkills = 0x439940;
constexpr HostAddr MaxVehicleSkills = 0x4399D0;
constexpr HostAddr Suicide = 0x438FF0;
constexpr HostAddr ResetCheats = 0x438450;  // undoes every cheat the game keeps on
// Weapons.
constexpr HostAddr WeaponSet1 = 0x4385B0;
constexpr HostAddr WeaponSet2 = 0x438890;
constexpr HostAddr WeaponSet3 = 0x438B30;
// Vehicles and equipment: each makes one in front of the player.
constexpr HostAddr Tank = 0x43A4A0;
constexpr HostAddr Hearse = 0x43A4F0;
constexpr HostAddr Trashmaster = 0x43A510;
constexpr HostAddr Dozer = 0x43A660;
constexpr HostAddr Quad = 0x43A560;
constexpr HostAddr Golfcart = 0x43A520;
constexpr HostAddr MonsterTruck = 0x43A680;
constexpr HostAddr StuntPlane = 0x43A670;
constexpr HostAddr Parachute = 0x4395B0;
constexpr HostAddr Jetpack = 0x439600;
constexpr HostAddr Hydra = 0x43A550;
constexpr HostAddr Flyboy = 0x43A530;
constexpr HostAddr TankerRig = 0x43A570;
constexpr HostAddr VortexHovercraft = 0x43A540;
constexpr HostAddr StockCar1 = 0x43A4B0;
constexpr HostAddr StockCar2 = 0x43A4C0;
constexpr HostAddr StockCar3 = 0x43A4D0;
constexpr HostAddr StockCar4 = 0x43A4E0;
// Traffic.
constexpr HostAddr AllCarsGreat = 0x4394E0;
constexpr HostAddr AllCarsCheap = 0x4394B0;
constexpr HostAddr BlackTraffic = 0x4390F0;
constexpr HostAddr PinkTraffic = 0x4390D0;
constexpr HostAddr BlowUpNearbyCars = 0x439D80;
constexpr HostAddr AggressiveDrivers = 0x4398D0;
// Weather and time.
constexpr HostAddr Sunny = 0x438F40;
constexpr HostAddr ExtraSunny = 0x438F50;
constexpr HostAddr Cloudy = 0x438F60;
constexpr HostAddr Rainy = 0x438F70;
constexpr HostAddr Foggy = 0x438F80;
constexpr HostAddr Sandstorm = 0x439590;
constexpr HostAddr Thunderstorm = 0x439570;
constexpr HostAddr Midnight = 0x439510;
constexpr HostAddr Dusk = 0x439540;
constexpr HostAddr FastTime = 0x438F90;
constexpr HostAddr SlowTime = 0x438FC0;
// Chaos, gangs and people.
constexpr HostAddr Riot = 0x439710;
constexpr HostAddr GangWar = 0x439360;
constexpr HostAddr Gangland = 0x4393D0;
constexpr HostAddr Mayhem = 0x439B20;
constexpr HostAddr MaxWanted = 0x4396F0;
constexpr HostAddr EverybodyAttacksPlayer = 0x439C70;
constexpr HostAddr CountrysideInvasion = 0x439F60;
constexpr HostAddr BeachParty = 0x439230;
constexpr HostAddr Funhouse = 0x439720;
constexpr HostAddr VillagePeople = 0x439DD0;
constexpr HostAddr Lovefist = 0x43A500;
constexpr HostAddr ElvisLives = 0x4391D0;
constexpr HostAddr LoveConquersAll = 0x4393F0;

// Every routine above with its cheat's name, for whoever needs them all (the simulated game).
struct Routine {
  HostAddr address;
  const char* name;
};
constexpr Routine Routines[] = {
    {FullHealthArmourMoney, "Full Health / Armour / Money"}, {HealthOnly, "Health Only"},
    {WantedUp, "Wanted +"}, {WantedDown, "Wanted -"}, {ClearWanted, "Clear Wanted"}, {Fat, "Fat"},
    {Skinny, "Skinny"}, {Muscle, "Muscle"}, {MaxStamina, "Max Stamina"}, {Adrenaline, "Adrenaline"},
    {NinjaOutfit, "Ninja Outfit"}, {MaxWeaponSkills, "Max Weapon Skills"}, {MaxVehicleSkills, "Max Vehicle Skills"},
    {Suicide, "Suicide"}, {ResetCheats, "Reset Cheats"}, {WeaponSet1, "Weapon Set 1"}, {WeaponSet2, "Weapon Set 2"},
    {WeaponSet3, "Weapon Set 3"}, {Tank, "Tank"}, {Hearse, "Hearse"}, {Trashmaster, "Trashmaster"},
    {Dozer, "Dozer"}, {Quad, "Quad"}, {Golfcart, "Golfcart"}, {MonsterTruck, "Monster Truck"},
    {StuntPlane, "Stunt Plane"}, {Parachute, "Parachute"}, {Jetpack, "Jetpack"}, {Hydra, "Hydra (Apache)"},
    {Flyboy, "Flyboy"}, {TankerRig, "Tanker Rig"}, {VortexHovercraft, "Vortex Hovercraft"},
    {StockCar1, "Stock Car 1"}, {StockCar2, "Stock Car 2"}, {StockCar3, "Stock Car 3"}, {StockCar4, "Stock Car 4"},
    {AllCarsGreat, "All Cars Great"}, {AllCarsCheap, "All Cars Cheap"}, {BlackTraffic, "Black Traffic"},
    {PinkTraffic, "Pink Traffic"}, {BlowUpNearbyCars, "Blow Up Nearby Cars"}, {AggressiveDrivers, "Aggressive Drivers"},
    {Sunny, "Sunny"}, {ExtraSunny, "Extra Sunny"}, {Cloudy, "Cloudy"}, {Rainy, "Rainy"}, {Foggy, "Foggy"},
    {Sandstorm, "Sandstorm"}, {Thunderstorm, "Thunderstorm"}, {Midnight, "Midnight"}, {Dusk, "Dusk"},
    {FastTime, "Fast Time"}, {SlowTime, "Slow Time"}, {Riot, "Riot"}, {GangWar, "Gang War"},
    {Gangland, "Gangland"}, {Mayhem, "Mayhem"}, {MaxWanted, "Max Wanted"},
    {EverybodyAttacksPlayer, "Everybody Attacks Player"}, {CountrysideInvasion, "Countryside Invasion"},
    {BeachParty, "Beach Party"}, {Funhouse, "Funhouse"}, {VillagePeople, "Village People"},
    {Lovefist, "Lovefist"}, {ElvisLives, "Elvis Lives"}, {LoveConquersAll, "Love Conquers All"},
};

}  // namespace HostCheat

// The script interpreter's byte code: a 16-bit opcode, then typed arguments.
namespace HostScript {
constexpr uint16_t NegatedBit = 0x8000;  // in the opcode: the condition's outcome is inverted
constexpr uint8_t ArgEnd = 0x00;         // after the last argument
constexpr uint8_t ArgInt32 = 0x01;       // then 4 bytes
constexpr uint8_t ArgLocal = 0x03;       // then the local variable's 16-bit index
constexpr uint8_t ArgFloat = 0x06;       // then 4 bytes
constexpr uint8_t ArgText = 0x0E;        // then a length byte and that many bytes, no terminator
constexpr uint32_t TextMax = 255;
}  // namespace HostScript

// Script commands the plug-in runs through ScriptCommand::Run, by opcode.
namespace HostOpcode {
constexpr uint16_t AddOneOffSound = 396;           // (x, y, z floats, sound): a short effect at a point
constexpr uint16_t LoadMissionAudio = 975;         // (slot, sound): starts loading a track into a slot
constexpr uint16_t HasMissionAudioLoaded = 976;    // condition (slot)
constexpr uint16_t PlayMissionAudio = 977;         // (slot)
constexpr uint16_t HasMissionAudioFinished = 978;  // condition (slot)
constexpr uint16_t ClearMissionAudio = 1037;       // (slot): stops it and frees the slot
constexpr uint16_t ActivateSaveMenu = 0x03D8;      // (): the game's save screen
constexpr uint16_t IsCharInWater = 0x04AD;         // condition (ped handle)
constexpr uint16_t IsCharPlayingAnim = 0x0611;     // condition (ped handle, animation name)
constexpr uint16_t TaskUseMobilePhone = 0x0729;    // (ped handle, 1 to put the phone to the ear, 0 to take it away)
constexpr uint16_t RequestAnimation = 0x04ED;      // (library): the game streams the library in
constexpr uint16_t RemoveAnimation = 0x04EF;       // (library): the request is given back
constexpr uint16_t IsCharInAir = 0x0818;           // condition (ped handle)
// The camera and the phone pose.
constexpr uint16_t GetCharHeading = 0x0172;        // (ped handle, local): degrees
constexpr uint16_t SetCharHeading = 0x0173;        // (ped handle, float degrees)
constexpr uint16_t SetPlayerControl = 0x01B4;      // (player 0, 0 or 1)
constexpr uint16_t DisplayHud = 0x0826;            // (0 or 1)
constexpr uint16_t DisplayRadar = 0x0581;          // (0 or 1)
constexpr uint16_t SetFixedCameraPosition = 0x015F;  // (x, y, z, rotation x, y, z floats)
constexpr uint16_t PointCameraAtPoint = 0x0160;    // (x, y, z floats, switch style; 2 a jump cut)
constexpr uint16_t CameraSetLerpFov = 0x0922;      // (from, to floats, time, ease)
constexpr uint16_t RestoreCameraJumpcut = 0x02EB;  // (): the game camera back behind the player
constexpr uint16_t GetOffsetFromCharInWorld = 0x04C4;  // (ped handle, right, forward, up floats, locals x, y, z)
constexpr uint16_t SetCharAnimPlayingFlag = 0x0612;  // (ped, name, flag): the pose sets 1 to freeze a held one, 0 to let go
constexpr uint16_t GetCharAnimCurrentTime = 0x0613;  // (ped, name, local): 0 to 1
// The city services' and the food deliveries' commands. A result comes back in the local
// variables named, numbered from 0 in the order the command writes them.
constexpr uint16_t RequestModel = 0x0247;              // (model)
constexpr uint16_t LoadAllModelsNow = 0x038B;          // (): streams every requested model at once
constexpr uint16_t HasModelLoaded = 0x0248;            // condition (model)
constexpr uint16_t MarkModelAsNoLongerNeeded = 0x0249; // (model)
constexpr uint16_t GetClosestCarNode = 0x02C1;         // (x, y, z -> x, y, z): the road node nearest a point
constexpr uint16_t IsPointOnScreen = 0x00C2;           // condition (x, y, z, radius)
constexpr uint16_t CreateCar = 0x00A5;                 // (model, x, y, z -> vehicle)
constexpr uint16_t SetCarHeading = 0x0175;             // (vehicle, degrees)
constexpr uint16_t CreateCharInsideCar = 0x0129;       // (vehicle, ped type, model -> driver)
constexpr uint16_t CreateCharAsPassenger = 0x01C8;     // (vehicle, ped type, model, seat -> passenger)
constexpr uint16_t SwitchCarSiren = 0x0397;            // (vehicle, 1 on / 0 off)
constexpr uint16_t SetCarDrivingStyle = 0x00AE;        // (vehicle, style)
constexpr uint16_t SetCarCruiseSpeed = 0x00AD;         // (vehicle, speed)
constexpr uint16_t CarGotoCoordinates = 0x00A7;        // (vehicle, x, y, z)
constexpr uint16_t AddBlipForCar = 0x0186;             // (vehicle -> blip)
constexpr uint16_t AddBlipForChar = 0x0187;            // (character -> blip)
constexpr uint16_t ChangeBlipColour = 0x0165;          // (blip, colour)
constexpr uint16_t RemoveBlip = 0x0164;                // (blip)
constexpr uint16_t TaskLeaveAnyCar = 0x0633;           // (character)
constexpr uint16_t IsCharOnFoot = 0x044B;              // condition (character)
constexpr uint16_t IsCharInAnyCar = 0x00DF;            // condition (character)
constexpr uint16_t IsCharInCar = 0x00DB;               // condition (character, vehicle)
constexpr uint16_t StoreWantedLevel = 0x01C0;          // (player -> level)
constexpr uint16_t GetPlayerGroup = 0x07AF;            // (player -> group)
constexpr uint16_t RemoveCharFromGroup = 0x06C9;       // (character)
constexpr uint16_t GiveWeaponToChar = 0x01B2;          // (character, weapon type, rounds)
constexpr uint16_t SetCurrentCharWeapon = 0x01B9;      // (character, weapon type)
constexpr uint16_t TaskGotoChar = 0x05D9;              // (character, target, ms, stop radius)
constexpr uint16_t TaskTurnCharToFaceChar = 0x0639;    // (character, target)
constexpr uint16_t TaskPlayAnim = 0x0605;              // (character, animation, file, blend, loop, 0, 0, 0, ms or -1)
constexpr uint16_t ClearCharTasks = 0x0687;            // (character)
constexpr uint16_t TaskEnterCarAsDriver = 0x05CB;      // (character, vehicle, ms)
constexpr uint16_t TaskEnterCarAsPassenger = 0x05CA;   // (character, vehicle, ms, seat)
constexpr uint16_t CarWanderRandomly = 0x00A8;         // (vehicle)
constexpr uint16_t TaskCarDriveWander = 0x05D2;        // (driver, vehicle, speed, style)
constexpr uint16_t KeepTask = 0x0961;                  // (character, 1): the task outlives the script that gave it
constexpr uint16_t MarkCharAsNoLongerNeeded = 0x01C2;  // (character)
constexpr uint16_t MarkCarAsNoLongerNeeded = 0x01C3;   // (vehicle)
constexpr uint16_t DoesCharExist = 0x056D;             // condition (character)
constexpr uint16_t IsCharDead = 0x0118;                // condition (character)
constexpr uint16_t GetCharCoordinates = 0x00A0;        // (character -> x, y, z)
constexpr uint16_t StoreScore = 0x010B;                // (player -> money)
constexpr uint16_t AddScore = 0x0109;                  // (player, dollars, negative to take)
constexpr uint16_t HasAnimationLoaded = 0x04EE;        // condition (library)
constexpr uint16_t AddToFoodStat = 0x0A1F;             // (245, what the meal is worth as a float)
// The crews at the scene.
constexpr uint16_t SetGroupMember = 0x0631;            // (group, character): follows the group's leader
constexpr uint16_t CountFiresNear = 0x06C3;            // (x, y, z, radius -> count): the game's fires within the radius
constexpr uint16_t TaskGoStraightToCoord = 0x05D3;     // (character, x, y, z, move mode, ms)
constexpr uint16_t TaskShootAtCoord = 0x0668;          // (character, x, y, z, ms): fires the weapon held at the point
constexpr uint16_t ExtinguishFiresNear = 0x0980;       // (x, y, z, radius): puts out the fires within the radius
constexpr uint16_t TaskLookAbout = 0x05C9;             // (character, ms)
constexpr uint16_t TaskLookAtChar = 0x05BF;            // (character, target, ms)
}  // namespace HostOpcode
