-- The Lua HUD adapter under LuaJIT, as the HUD host would run it: each case in a fresh set
-- of globals, with a stub HUD (the Hud table and the globals of the coordinate contract), a
-- stub ffi standing for the radar plug-in, and its own hud.lua and ini files.
--   luajit HudAdapterTest.lua <adapter.lua> <work folder>
local adapterPath, work = arg[1], arg[2]
assert(adapterPath and work, "usage: luajit HudAdapterTest.lua <adapter.lua> <work folder>")
os.execute("mkdir -p '" .. work .. "'")

local failures, checks = 0, 0
local current = "?"
local function check(condition, what)
  checks = checks + 1
  if not condition then
    failures = failures + 1
    print("FAILED [" .. current .. "] " .. what)
  end
end
local function same(a, b, what) check(a == b, what .. ": got " .. tostring(a) .. ", want " .. tostring(b)) end

-- [The radar plug-in, as the ffi reaches it]
local radar = {}
local function resetRadar()
  radar.loaded, radar.layoutAnswer, radar.drawAnswer = true, 1, 1
  radar.bounds = { 10, 20, 30, 40 }
  radar.drawCalls, radar.lookups = 0, 0
end
package.loaded.ffi = {
  cdef = function() end,
  load = function(name)
    assert(name == "kernel32")
    return {
      GetModuleHandleA = function(module)
        radar.lookups = radar.lookups + 1
        if radar.loaded and module == "ostrelle-radar.asi" then return "radar module" end
        return nil
      end,
      GetProcAddress = function(module, name)
        assert(module == "radar module")
        if name == "OstrelleRadarLuaLayout" or name == "OstrelleRadarLuaDraw" then return name end
        return nil
      end,
    }
  end,
  new = function(kind)
    assert(kind == "float[4]")
    return { [0] = 0, 0, 0, 0 }
  end,
  cast = function(kind, pointer)
    if pointer == "OstrelleRadarLuaLayout" then
      assert(kind:find("float%*"))
      return function(bounds)
        if radar.layoutAnswer ~= 0 then
          for i = 0, 3 do bounds[i] = radar.bounds[i + 1] end
        end
        return radar.layoutAnswer
      end
    end
    assert(pointer == "OstrelleRadarLuaDraw")
    return function()
      radar.drawCalls = radar.drawCalls + 1
      return radar.drawAnswer
    end
  end,
}

-- [The HUD's files and globals]
local function write(name, text)
  local file = assert(io.open(work .. "/" .. name, "w"))
  file:write(text)
  file:close()
end
local function remove(name) os.remove(work .. "/" .. name) end

-- The player's hud.lua: a Hud table whose callbacks note their calls, the coordinate contract,
-- and four results.
local standardHud = [[
calls = {}
local function noting(name) return function(...) calls[#calls + 1] = name; return name end end
Hud = {}
for _, name in ipairs({ "RenderClock", "RenderMoney", "RenderHealthBar", "RenderArmorBar", "RenderBreathBar",
                        "RenderWeaponIcon", "RenderWeaponAmmo", "RenderWantedLevel" }) do
  Hud[name] = noting(name)
end
mapOffset = { x = 1, y = 2 }
mapSize = { x = 3, y = 4 }
function TransformRadarPointToScreenSpace(x, y) return x, y end
Hud.DrawRadar = function()
  calls[#calls + 1] = "DrawRadar"
  seenInHudDraw = { mapOffset.x, mapOffset.y, mapSize.x, mapSize.y }
end
Hud.RenderRadar = function(a, b)
  calls[#calls + 1] = "RenderRadar"
  radarArguments = { a, b }
  Hud.DrawRadar()
  seenAfterDraw = { mapOffset.x, mapOffset.y, mapSize.x, mapSize.y }
  if a == "fail" then error("radar broke", 0) end
  return "radar", a, b
end
originals = {}
for name, fn in pairs(Hud) do originals[name] = fn end
return 1, "two", nil, 4
]]

-- The adapter in an environment of its own: globals fresh for each case (kept across runs
-- of one case, as the host's Lua state keeps them), files from the work folder, print noted.
local function newCase(name, hud, files)
  current = name
  resetRadar()
  for _, ini in ipairs({ "ostrelle-atmosphere.ini", "ostrelle-inventory.ini" }) do remove(ini) end
  for file, text in pairs(files or {}) do write(file, text) end
  write("hud.lua", hud or standardHud)
  local env = { printed = {} }
  setmetatable(env, { __index = _G })
  env.print = function(...)
    local parts = {}
    for i = 1, select("#", ...) do parts[#parts + 1] = tostring((select(i, ...))) end
    env.printed[#env.printed + 1] = table.concat(parts, " ")
  end
  env.loadfile = function(file)
    local chunk, message = loadfile(work .. "/" .. file)
    if chunk then setfenv(chunk, env) end
    return chunk, message
  end
  env.io = { open = function(file, mode) return io.open(work .. "/" .. file, mode) end }
  local case = { env = env }
  function case.run()
    local adapter = assert(loadfile(adapterPath))
    setfenv(adapter, env)
    return select("#", adapter()), adapter
  end
  return case
end

local hudNames = { "RenderClock", "RenderMoney", "RenderHealthBar", "RenderArmorBar", "RenderBreathBar",
                   "RenderWeaponIcon", "RenderWeaponAmmo", "RenderWantedLevel" }

-- Which Hud callbacks still draw: calls each and notes which reached the HUD.
local function drawing(env)
  local shown = {}
  for _, name in ipairs(hudNames) do
    env.calls = {}
    env.Hud[name]()
    if env.calls[1] == name then shown[#shown + 1] = name end
  end
  return table.concat(shown, ",")
end

-- [Hiding]
do
  local case = newCase("a hud section of only hidemoney=0", nil, { ["ostrelle-atmosphere.ini"] = "[HUD]\nHideMoney = 0\n" })
  case.run()
  same(drawing(case.env), "RenderMoney", "everything but the money hidden")
  same(#case.env.printed, 0, "nothing printed")
end
do
  local case = newCase("inventory enabled=0", nil,
    { ["ostrelle-atmosphere.ini"] = "[inventory]\nenabled=0\n[hud]\nhideclock=1\n" })
  case.run()
  same(drawing(case.env), table.concat(hudNames, ","), "nothing hidden")
end
do
  local case = newCase("the inventory file when there is no atmosphere file", nil,
    { ["ostrelle-inventory.ini"] = "; comment\n[hud]\nhideall=1\nhideclock=0\nhidewanted=0\n" })
  case.run()
  same(drawing(case.env), "RenderClock,RenderWantedLevel", "all hidden but the two kept")
end
do
  local case = newCase("hideplayerhud=0 wins over hideall", nil,
    { ["ostrelle-atmosphere.ini"] = "[hud]\nhideall=1\nhideplayerhud=0\n" })
  case.run()
  same(drawing(case.env), table.concat(hudNames, ","), "nothing hidden")
end
do
  local case = newCase("no ini file")
  case.run()
  same(drawing(case.env), table.concat(hudNames, ","), "nothing hidden")
end

-- The Ashgrove HUD's rows: 0 health "V", 1 armour "C", 2 hunger "F", 3 breath "S".
local ashgroveHud = standardHud:gsub("return 1, \"two\", nil, 4", [[
rows = {}
function DrawAshgroveStatusRow(row, label, value) rows[#rows + 1] = row .. label end
AG_SmoothHealth, AG_SmoothArmor, AG_SmoothBreath = 1, 0.5, 1
AG_HEALTH_L, AG_ARMOR_L, AG_HUNGER_L = "V", "C", "F"
return 1
]])
local function drawRows(env)
  env.rows = {}
  for _, call in ipairs({ { 0, "V" }, { 1, "C" }, { 2, "F" }, { 3, "S" }, { 0, "X" }, { 4, "V" } }) do
    env.DrawAshgroveStatusRow(call[1], call[2], 0.5)
  end
  return table.concat(env.rows, ",")
end
do
  local case = newCase("the Ashgrove rows", ashgroveHud, { ["ostrelle-atmosphere.ini"] = "[hud]\nhidearmour=0\n" })
  case.run()
  same(drawRows(case.env), "1C,0X,4V", "health, hunger and breath rows skipped; armour kept")
  same(drawing(case.env), "RenderHealthBar,RenderArmorBar", "the health bar filtered by rows, not hidden")
  case.run()
  same(drawRows(case.env), "1C,0X,4V", "loaded twice: one wrapper")
  write("ostrelle-atmosphere.ini", "[hud]\nhideplayerhud=0\n")
  case.run()
  same(drawRows(case.env), "0V,1C,2F,3S,0X,4V", "shown again: the HUD's own function put back")
end

-- [Loaded twice]
do
  local case = newCase("loaded twice", nil, { ["ostrelle-atmosphere.ini"] = "[hud]\nhidemoney=0\n" })
  case.run()
  local env = case.env
  local clockWrapper, radarWrapper = env.Hud.RenderClock, env.Hud.RenderRadar
  -- A reload of the HUD script by the host runs the adapter again in the same Lua state; the
  -- player's hud.lua then makes its Hud anew, as a reload does.
  case.run()
  same(env.OstrelleHudAdapter.originals.RenderClock, env.originals.RenderClock, "the clock's original kept")
  same(env.OstrelleRadarHudAdapter.original, env.originals.RenderRadar, "the radar's original kept")
  same(drawing(env), "RenderMoney", "still hidden once")
  check(env.Hud.RenderClock == clockWrapper, "the same wrapper")
  check(env.Hud.RenderRadar == radarWrapper, "the same radar wrapper")
  -- Without the player's script making its Hud anew: the wrappers are not wrapped again.
  write("hud.lua", "return 1")
  case.run()
  same(env.OstrelleHudAdapter.originals.RenderClock, env.originals.RenderClock, "no wrapper of a wrapper")
  same(env.OstrelleRadarHudAdapter.original, env.originals.RenderRadar, "no radar wrapper of a wrapper")
  env.calls = {}
  env.Hud.RenderRadar("a", "b")
  same(table.concat(env.calls, ","), "RenderRadar", "the HUD's radar runs once")
end

-- [The radar]
do
  local case = newCase("RenderRadar with the radar drawn")
  case.run()
  local env = case.env
  env.calls = {}
  local r1, r2, r3 = env.Hud.RenderRadar("a", "b")
  same(table.concat({ r1, r2, r3 }, ","), "radar,a,b", "the HUD's results returned")
  same(table.concat(env.radarArguments, ","), "a,b", "the HUD's radar got the arguments")
  same(table.concat(env.calls, ","), "RenderRadar", "the HUD's own radar map not drawn")
  same(table.concat(env.seenAfterDraw, ","), "10,20,30,40", "the radar's rectangle while the HUD drew")
  same(radar.drawCalls, 1, "the background drawn once")
  same(env.mapOffset.x .. "," .. env.mapOffset.y .. "," .. env.mapSize.x .. "," .. env.mapSize.y, "1,2,3,4",
       "the player's geometry back afterwards")
  same(env.Hud.DrawRadar, env.originals.DrawRadar, "the HUD's DrawRadar back afterwards")
end
do
  local case = newCase("RenderRadar with the radar not drawn")
  case.run()
  local env = case.env
  radar.drawAnswer = 0
  env.calls = {}
  env.Hud.RenderRadar("a")
  same(table.concat(env.calls, ","), "RenderRadar,DrawRadar", "the HUD's own radar map instead")
  same(table.concat(env.seenInHudDraw, ","), "1,2,3,4", "with the player's geometry")
end
do
  local case = newCase("RenderRadar without the radar plug-in")
  radar.loaded = false
  case.run()
  local env = case.env
  env.calls = {}
  same(env.Hud.RenderRadar("a"), "radar", "the HUD's radar as it was")
  same(table.concat(env.calls, ","), "RenderRadar,DrawRadar", "its own map")
  same(radar.drawCalls, 0, "nothing asked of a radar that is not there")
  check(radar.lookups >= 1, "the radar was looked for")
  radar.loaded = true  -- loaded later: found at the next frame
  env.calls = {}
  env.Hud.RenderRadar("a")
  same(table.concat(env.calls, ","), "RenderRadar", "the 3D radar from then on")
end
do
  local case = newCase("an error in the HUD's radar")
  case.run()
  local env = case.env
  local ok, message = pcall(env.Hud.RenderRadar, "fail")
  check(not ok, "the error goes on")
  same(message, "radar broke", "as it was raised, no position added")
  same(env.Hud.DrawRadar, env.originals.DrawRadar, "DrawRadar back after the error")
  same(env.mapOffset.x, 1, "the geometry back after the error")
end
do
  local case = newCase("no coordinate contract", "Hud = { RenderRadar = function() return 'own' end, DrawRadar = function() end }\nreturn 1")
  case.run()
  same(case.env.Hud.RenderRadar(), "own", "left as it is")
end

-- [Errors]
do
  local brokenHud = [[
Hud = setmetatable({}, { __index = function(_, key) error("no " .. key) end })
return 1, "two", nil, 4
]]
  local case = newCase("errors in both parts", brokenHud, { ["ostrelle-atmosphere.ini"] = "[hud]\nhideall=1\n" })
  local count, adapter = case.run()
  same(count, 4, "every result of the player's hud.lua")
  local a, b, c, d = setfenv(adapter, case.env)()
  same(table.concat({ tostring(a), tostring(b), tostring(c), tostring(d) }, ","), "1,two,nil,4", "the results themselves")
  local printed = case.env.printed
  same(#printed, 4, "two lines a run")
  check(printed[1] and printed[1]:find("^Ostrelle HUD adapter: .*no RenderClock") ~= nil, "the HUD part's: " .. tostring(printed[1]))
  check(printed[2] and printed[2]:find("^Ostrelle radar adapter: .*no RenderRadar") ~= nil, "the radar part's: " .. tostring(printed[2]))
end
do
  local case = newCase("a hud.lua that does not load", "return (")
  local ok, message = pcall(case.run)
  check(not ok, "its error is raised")
  check(tostring(message):find("hud.lua") ~= nil, "naming the file: " .. tostring(message))
end

print(string.format("lua hud adapter: %d checks, %d failed", checks, failures))
os.exit(failures == 0 and 0 or 1)
