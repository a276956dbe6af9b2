-- Ostrelle HUD adapter. The Lua HUD host loads this in place of "hud.lua" (the chunk is
-- named "@ostrelle-embedded-km-hud"). It runs the player's own hud.lua unchanged, hides the
-- HUD elements a sibling plug-in's ini file asks to hide, and lets the 3D radar stand in for
-- the HUD's radar map while the radar plug-in draws one. Each part runs protected: an error
-- is printed and leaves the player's HUD as it was loaded. Running it again (a script
-- reload) unwraps and wraps anew; it never stacks a wrapper on its own wrapper.

-- LuaJIT speaks Lua 5.1: no table.pack, and unpack is a global.
local unpack = table.unpack or unpack
local function pack(...) return { n = select("#", ...), ... } end

-- The player's HUD first, whatever it returns.
local userChunk = assert(loadfile("hud.lua"))
local userResults = pack(userChunk())

-- [Hiding HUD elements]
local function hudPart()
  local enabled, master, legacy, hidden = false, nil, true, {}
  if io ~= nil then
    local file = io.open("ostrelle-atmosphere.ini", "r") or io.open("ostrelle-inventory.ini", "r")
    if file then
      enabled = true
      local section = ""
      for line in file:lines() do
        local header = line:match("^%s*%[([^%]]+)%]")
        if header then
          section = header:lower()
        else
          local key, number = line:match("^%s*([%w_]+)%s*=%s*(%-?%d+)")
          if key then
            key = key:lower()
            local on = tonumber(number) ~= 0
            if section == "inventory" and key == "enabled" then
              enabled = on
            elseif section == "hud" then
              if key == "hideplayerhud" then
                master = on
              elseif key == "hideall" then
                legacy = on
              else
                hidden[key] = on
              end
            end
          end
        end
      end
      file:close()
    end
  end
  if master == nil then master = legacy end
  local hiding = enabled and master

  local adapter = OstrelleHudAdapter
  if type(adapter) ~= "table" then
    adapter = { originals = {}, wrappers = {} }
    OstrelleHudAdapter = adapter
  end
  adapter.originals = adapter.originals or {}
  adapter.wrappers = adapter.wrappers or {}

  -- The Ashgrove HUD draws its four status rows through one function; its rows are filtered
  -- there rather than hiding its whole health bar.
  local ashgrove = type(DrawAshgroveStatusRow) == "function" and type(AG_SmoothHealth) == "number"
    and type(AG_SmoothArmor) == "number" and type(AG_SmoothBreath) == "number"
    and AG_HEALTH_L ~= nil and AG_ARMOR_L ~= nil and AG_HUNGER_L ~= nil
  if ashgrove then
    local current = DrawAshgroveStatusRow
    if current == adapter.rowWrapper then current = adapter.rowOriginal end
    if hiding then
      local rows = { [0] = { "V", "hidehealth" }, [1] = { "C", "hidearmour" }, [2] = { "F", "hidehunger" },
                     [3] = { "S", "hidebreath" } }
      local original = current
      adapter.rowOriginal = original
      adapter.rowWrapper = function(row, label, ...)
        local known = rows[row]
        if known and label == known[1] and hidden[known[2]] ~= false then return end
        return original(row, label, ...)
      end
      DrawAshgroveStatusRow = adapter.rowWrapper
    else
      DrawAshgroveStatusRow = current
    end
  end

  if Hud ~= nil then
    local callbacks = {
      { "RenderClock", "hideclock" }, { "RenderMoney", "hidemoney" }, { "RenderHealthBar", "hidehealth" },
      { "RenderArmorBar", "hidearmour" }, { "RenderBreathBar", "hidebreath" },
      { "RenderWeaponIcon", "hideweaponicon" }, { "RenderWeaponAmmo", "hideammo" },
      { "RenderWantedLevel", "hidewanted" },
    }
    for _, entry in ipairs(callbacks) do
      local name, key = entry[1], entry[2]
      local current = Hud[name]
      if type(current) == "function" then
        if current == adapter.wrappers[name] then current = adapter.originals[name] end
        local hide = hiding and hidden[key] ~= false and not (ashgrove and name == "RenderHealthBar")
        if hide then
          adapter.originals[name] = current
          adapter.wrappers[name] = adapter.wrappers[name] or function() end
          Hud[name] = adapter.wrappers[name]
        else
          Hud[name] = current
        end
      end
    end
  end
end

local ok, message = pcall(hudPart)
if not ok then print("Ostrelle HUD adapter: " .. tostring(message)) end

-- [The 3D radar in the HUD's radar place]
local function radarPart()
  local state = OstrelleRadarHudAdapter
  if type(state) ~= "table" then
    state = {}
    OstrelleRadarHudAdapter = state
  end
  local ffi = require("ffi")
  if not state.declared then
    -- A second run in the same Lua state must not declare the functions again.
    pcall(ffi.cdef, [[
      void* GetModuleHandleA(const char* name);
      void* GetProcAddress(void* module, const char* name);
    ]])
    state.declared = true
  end
  local kernel32 = ffi.load("kernel32")
  local bounds = ffi.new("float[4]")

  local function resolve()
    if state.layout and state.draw then return true end
    local module = kernel32.GetModuleHandleA("ostrelle-radar.asi")
    if module == nil then return false end
    local layout = kernel32.GetProcAddress(module, "OstrelleRadarLuaLayout")
    local draw = kernel32.GetProcAddress(module, "OstrelleRadarLuaDraw")
    if layout == nil or draw == nil then return false end
    state.layout = ffi.cast("int (__cdecl *)(float*)", layout)
    state.draw = ffi.cast("int (__cdecl *)(void)", draw)
    return true
  end
  local function layout()
    if resolve() and state.layout(bounds) ~= 0 then return bounds[0], bounds[1], bounds[2], bounds[3] end
  end
  local function draw()
    return resolve() and state.draw() ~= 0
  end

  -- Only the coordinate contract this adapter knows.
  if Hud == nil or type(Hud.RenderRadar) ~= "function" or type(Hud.DrawRadar) ~= "function"
      or mapOffset == nil or mapSize == nil or type(TransformRadarPointToScreenSpace) ~= "function" then
    return
  end
  local original = Hud.RenderRadar
  if original == state.wrapper then original = state.original end
  state.original = original
  -- One wrapper for the Lua state: it calls whatever original the latest run kept.
  state.wrapper = state.wrapper or function(...)
    local x, y, w, h = layout()
    if x == nil then return state.original(...) end
    local ox, oy, sw, sh = mapOffset.x, mapOffset.y, mapSize.x, mapSize.y
    local hudDraw = Hud.DrawRadar
    Hud.DrawRadar = function(...)
      if draw() then
        -- The 3D background stands in for the map; blips and instruments still run.
        mapOffset.x, mapOffset.y, mapSize.x, mapSize.y = x, y, w, h
      else
        mapOffset.x, mapOffset.y, mapSize.x, mapSize.y = ox, oy, sw, sh
        return hudDraw(...)
      end
    end
    local results = pack(pcall(state.original, ...))
    Hud.DrawRadar = hudDraw
    mapOffset.x, mapOffset.y, mapSize.x, mapSize.y = ox, oy, sw, sh
    if not results[1] then error(results[2], 0) end
    return unpack(results, 2, results.n)
  end
  Hud.RenderRadar = state.wrapper
end

ok, message = pcall(radarPart)
if not ok then print("Ostrelle radar adapter: " .. tostring(message)) end

return unpack(userResults, 1, userResults.n)
