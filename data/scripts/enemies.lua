-- The enemies of a level: every level script includes this file
-- (Vision.Include) and hands the enemy spawn points' wishes to
-- Enemies.spawn. An enemy is the prefab of its type key, placed on the
-- track in front of or behind the players; a driving or flying enemy then
-- follows the orders of its behaviour key.
--
-- Track coordinates: leftRight 0 (left edge) to 1 (right edge), frontBack
-- in steps of 50 m along the track, relative to the players (0: where they
-- are, 1: 50 m ahead, -0.5: 25 m behind).

Enemies = {}

-- Where an enemy appears when its spawn point names no offset.
local DEFAULT_AHEAD = 1.0
local DEFAULT_BEHIND = -0.4
-- Heights above the road at which enemies appear. The track's map has no
-- heights: the road is taken to lie as high as under the nearest player
-- (whose buggy rides BUGGY_ABOVE_ROAD above it), and a driving enemy that
-- appears where the road has risen or fallen since is dropped onto it.
-- Flyers then keep their own height over the ground (scripts/flyer.lua).
local BUGGY_ABOVE_ROAD = 0.75
local GROUND_HEIGHT = 1.2
local FLYER_HEIGHT = 3.0
-- A driving enemy appears this much higher still, and is dropped onto the
-- road and lifted by WHEELS_BELOW so that it lands on its wheels.
local DROP_FROM = 3.0
local WHEELS_BELOW = 0.5
-- A turret (a standing gun) is put down onto the road below its place from
-- this high above the road near the players, so that it stands on the road
-- where that has climbed or fallen since; it looks this far down. Its body
-- is as tall as the gun, its entity in the middle of it: where nothing is
-- found below, it stands at the road's height near the players.
local TURRET_DROP_FROM = 12.0
local TURRET_REACH = 40.0
local TURRET_HALF_HEIGHT = 0.9
-- Its middle stands this far inside the road's edge: its base (1.6 to
-- 1.8 m across) keeps out of the drivers' way and clear of the walls, which
-- stand 0.1 m outside the edge.
local TURRET_INSET = 0.85

local function isTurret(enemyType)
  return string.sub(enemyType, 1, 7) == "turret_"
end

local function isFlyer(enemyType)
  return string.sub(enemyType, 1, 7) == "hornet_" or string.sub(enemyType, 1, 6) == "blimp_"
end

-- Boats: on a water surface of the level they float on it (their
-- VantelHavokBuoyancy learns its height), elsewhere they drive on their
-- wheels like the others.
local BOATS = {aquamotortube = true, aquamotorboat = true, gunboat = true, poolbomber = true}
local function isBoat(enemyType)
  local family = string.match(enemyType, "^(%a+)_lvl")
  return family ~= nil and BOATS[family] == true
end

-- The level's water surfaces (the level script adds them): from and to as
-- shares of the track, the height of the plane. Every level object runs
-- the level script, so a surface is added once however often it is named.
Enemies.waters = Enemies.waters or {}
function Enemies.addWater(from, to, z)
  for _, w in ipairs(Enemies.waters) do
    if w.from == from and w.to == to and w.z == z then
      return
    end
  end
  Enemies.waters[#Enemies.waters + 1] = {from = from, to = to, z = z}
end

-- The height of the water at a progress (share of the track), nil where
-- there is none.
function Enemies.waterAt(progress)
  for _, w in ipairs(Enemies.waters) do
    if progress >= w.from and progress <= w.to then
      return w.z
    end
  end
  return nil
end

-- The enemies that ram the players instead of shooting at them.
local RAMMERS = {driller = true, kettlerider = true, peeler = true, poolbomber = true, shredder = true}
local function rams(enemyType)
  local family = string.match(enemyType, "^(%a+)_lvl")
  return family ~= nil and RAMMERS[family] == true
end

-- The orders of the behaviours. Each builds the AI's sequence from its
-- start place (leftRight, frontBack) and, where it repeats, starts it again
-- when its last order ends. A rammer rams instead of firing; an enemy with
-- short bursts (one that drives: its gun head fires back at the players
-- behind it as well as ahead) fires in one order of each round only.
Enemies.orders = {}

-- Keep near the players, weaving across the road and firing; a rammer
-- lines up behind the nearest player and rams it, again and again.
function Enemies.orders.default(ai, leftRight, frontBack, rammer, shortBursts)
  ai:startAt(leftRight, frontBack)
  if rammer then
    ai:driveToNearestPlayer(0.0, 0.4, 3.0)
    ai:ramNearestPlayer(0.0, 0.0, 5.0)
    ai:driveTo(0.5, 0.6, 3.0):andThen(function()
      Enemies.orders.default(ai, 0.5, 0.6, rammer, shortBursts)
    end)
  else
    -- Fires in bursts: while it sets off, holds its fire while it swerves
    -- across, then (unless its bursts are short) fires again.
    ai:driveTo(0.35, 0.6, 3.0, true)
    ai:driveTo(0.65, 0.45, 4.0, false)
    ai:driveTo(0.4, 0.5, 4.0, not shortBursts):andThen(function()
      Enemies.orders.default(ai, 0.4, 0.5, rammer, shortBursts)
    end)
  end
end

-- A wave: from side to side across the road ahead of the players, firing
-- all the way (with short bursts: only across to the left).
function Enemies.orders.wave_simple(ai, leftRight, frontBack, rammer, shortBursts)
  ai:startAt(leftRight, frontBack, not rammer)
  ai:driveTo(0.2, 0.7, 2.5)
  ai:driveTo(0.8, 0.6, 2.5, not (rammer or shortBursts))
  ai:driveTo(0.2, 0.7, 2.5):andThen(function()
    Enemies.orders.wave_simple(ai, 0.2, 0.7, rammer, shortBursts)
  end)
end

-- A drive-by: comes towards the players along one side of the road, firing
-- as it passes them, and falls behind until it is lost.
function Enemies.orders.driveby(ai, leftRight, frontBack, rammer)
  local side = 0.2
  if leftRight > 0.5 then
    side = 0.8
  end
  ai:startAt(side, frontBack, not rammer)
  ai:driveTo(side, 0.6, 2.0)
  ai:driveTo(side, -0.3, 5.0)
  ai:driveTo(side, -1.5, 6.0, false)
end

-- A jump-out: bursts in from the edge of the road ahead, cuts across in
-- front of the players and then stays with them.
function Enemies.orders.jumpout(ai, leftRight, frontBack, rammer, shortBursts)
  local edge = 0.0
  if leftRight > 0.5 then
    edge = 1.0
  end
  ai:startAt(edge, frontBack)
  ai:driveTo(0.5, frontBack - 0.2, 2.0, not rammer)
  ai:driveToNearestPlayer(0.0, 0.4, 3.0):andThen(function()
    Enemies.orders.default(ai, 0.5, 0.5, rammer, shortBursts)
  end)
end

-- The height of the road near the players (0 without players).
local function roadHeightNearPlayers(position)
  local player = Vantel:GetPlayer(-1, position)
  if player then
    return player:GetPosition().z - BUGGY_ABOVE_ROAD
  end
  return 0
end

-- The place of an enemy: its world position and orientation at leftRight
-- and frontBack (relative to the players), raised by height above the road.
local function placeOnTrack(leftRight, frontBack, height)
  local progress = Vantel:RelativeFrontBackToAbsolute(frontBack)
  local position, orientation = Vantel:GetWorldPosAndOrientation(leftRight, progress)
  position.z = roadHeightNearPlayers(position) + height
  return position, orientation, progress
end

-- Where across the road a turret stands on the side of `lateral`: TURRET_INSET
-- inside the road's edge at `progress`, at most a quarter of the way across.
local function turretLateral(lateral, progress)
  local left = Vantel:GetWorldPosAndOrientation(0, progress)
  local right = Vantel:GetWorldPosAndOrientation(1, progress)
  local inset = 0.08
  if left and right then
    local dx, dy = right.x - left.x, right.y - left.y
    local width = math.sqrt(dx * dx + dy * dy)
    if width > 0 then
      inset = math.min(TURRET_INSET / width, 0.25)
    end
  end
  if lateral > 0.5 then
    return 1 - inset
  end
  return inset
end

-- Puts a turret onto the road below it.
local function standOnTheRoad(turret)
  local body = turret:GetComponentOfType("VantelHavokRigidBody")
  if body == nil or body:DropToFloor(TURRET_REACH) then
    return
  end
  local position = turret:GetPosition()
  position.z = roadHeightNearPlayers(position) + TURRET_HALF_HEIGHT
  body:SetPosition(position)
end

-- Puts a driving enemy onto the road below it, on its wheels.
local function dropOntoTheRoad(enemy)
  local body = enemy:GetComponentOfType("VantelHavokRigidBody")
  if body and body:DropToFloor(2 * DROP_FROM + GROUND_HEIGHT) then
    local position = enemy:GetPosition()
    position.z = position.z + WHEELS_BELOW
    body:SetPosition(position)
  end
end

-- An enemy that appears behind the players sets off at the nearest
-- player's speed: from a standstill it would fall too far behind at once
-- and be lost.
function Enemies.startAtPlayersSpeed(enemy, position)
  local player = Vantel:GetPlayer(-1, position)
  local from = player and player:GetComponentOfType("VantelHavokRigidBody")
  local body = enemy:GetComponentOfType("VantelHavokRigidBody")
  if from and body then
    body:SetLinearVelocity(from:GetLinearVelocity())
  end
end

-- Spawns `count` enemies of `enemyType` as a spawn point asks
-- (OnPlayerProgress) and gives them their rewards' weights and orders.
-- Returns the enemies made.
function Enemies.spawn(spawner, progress, lateral, enemyType, frontBack, behaviour, offset, score, torvalen, gold,
    count)
  local made = {}
  local startFrontBack = offset
  if frontBack == 1 then
    if startFrontBack == 0 then
      startFrontBack = DEFAULT_BEHIND
    end
    startFrontBack = -math.abs(startFrontBack)
  else
    if startFrontBack == 0 then
      startFrontBack = DEFAULT_AHEAD
    end
    startFrontBack = math.abs(startFrontBack)
  end
  local turret = isTurret(enemyType)
  local folder = "prefabs/vehicles/"
  if turret then
    folder = "prefabs/turrets/"
  end
  local flyer = isFlyer(enemyType)
  local height = GROUND_HEIGHT + DROP_FROM
  if flyer then
    height = FLYER_HEIGHT
  end
  local orders = Enemies.orders[behaviour] or Enemies.orders.default
  count = math.max(count or 1, 1)
  for i = 1, count do
    -- Several enemies of one spawn point line up across the road.
    local leftRight = lateral
    if count > 1 then
      leftRight = 0.2 + 0.6 * (i - 1) / (count - 1)
    end
    if turret then
      -- Turrets stand at the edge of the road.
      leftRight = turretLateral(lateral, Vantel:RelativeFrontBackToAbsolute(startFrontBack))
      height = TURRET_DROP_FROM
    end
    local position, orientation, at = placeOnTrack(leftRight, startFrontBack - 0.15 * (i - 1), height)
    local water = nil
    if isBoat(enemyType) then
      water = Enemies.waterAt(at)
      if water then
        position.z = water + 0.5
      end
    end
    local enemy = Vantel:SpawnPrefab(folder .. enemyType .. ".vprefab", position, orientation)
    if enemy and water then
      local buoyancy = enemy:GetComponentOfType("VantelHavokBuoyancy")
      if buoyancy then
        buoyancy:setWaterPlaneZPos(water)
        Vision.Log(string.format("enemies: %s floats on the water at %.2f", enemyType, water))
      end
    end
    if enemy and turret then
      standOnTheRoad(enemy)
    elseif enemy and not (flyer or water) then
      dropOntoTheRoad(enemy)
    end
    if enemy then
      -- The spawn point's weights in the level's rewards are shared by the
      -- enemies it makes, so that killing them all pays its share once.
      local reward = enemy:GetComponentOfType("VantelAddScoreOnDie")
      if reward then
        reward:setFactors(score / count, torvalen / count, gold / count)
      end
      local flight = enemy:GetComponentOfType("VantelSimpleSectorMovement")
      if flight then
        flight:SetProperty("mZTarget", position.z)
      end
      local ai = enemy:GetComponentOfType("VantelKIInputScriptable")
      if ai then
        orders(ai, leftRight, startFrontBack, rams(enemyType), not flyer)
        if startFrontBack < 0 then
          Enemies.startAtPlayersSpeed(enemy, position)
        end
      end
      Vision.Log(string.format("enemies: %s (%s) spawned at frontBack %.2f, leftRight %.2f", enemyType, behaviour,
        startFrontBack, leftRight))
      made[#made + 1] = enemy
    end
  end
  return made
end
