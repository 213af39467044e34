-- The set pieces of the story's levels (ambushes and waves, see
-- scripts/events/ambush.lua), by the key of their entity: the waves of
-- attackers, each a list of {enemy type key, leftRight, frontBack, orders}.
-- Orders: "ambush" (in from the road's edge, cutting across ahead of the
-- players, then with them), "ram" (behind the players, ramming), "wave"
-- (side to side ahead of them) and "chase" (from behind, overtaking and
-- firing). Every attacker counts as an enemy of the level.
SetPieces = SetPieces or {}

SetPieces.BONUS_PER_KILL = 150

SetPieces.pieces = {
  ambush_riverbed = {
    waves = {
      {{"racingtub_lvl2", 0.0, 0.8, "ambush"}, {"racingtub_lvl2", 1.0, 0.9, "ambush"}},
    },
  },
  ambush_castle = {
    waves = {
      {{"kettlerider_lvl2", 0.1, -0.4, "ram"}, {"lorry_lvl1", 1.0, 0.9, "ambush"}},
    },
  },
  ambush_underground = {
    waves = {
      {{"sucker_lvl1", 0.0, 0.8, "ambush"}, {"driller_lvl1", 0.9, -0.4, "ram"}},
    },
  },
  waves_riverbed = {
    waves = {
      {{"racingtub_lvl1", 0.2, 1.0, "wave"}, {"racingtub_lvl1", 0.8, 1.1, "wave"}},
      {{"hornet_lvl1", 0.5, 0.9, "wave"}, {"jacuzzi_lvl1", 0.3, -0.4, "chase"}},
    },
  },
  waves_castle = {
    waves = {
      {{"racingtub_lvl3", 0.2, 1.0, "wave"}, {"blitzenmeister_lvl1", 0.8, 1.1, "wave"}},
      {{"hornet_lvl2", 0.5, 0.9, "wave"}, {"kettlerider_lvl2", 0.7, -0.4, "ram"}},
    },
  },
  waves_underground = {
    waves = {
      {{"quencher_lvl2", 0.2, 1.0, "wave"}, {"sucker_lvl2", 0.8, 1.1, "wave"}},
      {{"hornet_lvl3", 0.5, 0.9, "wave"}, {"peeler_lvl1", 0.3, -0.4, "ram"}},
    },
  },
}

-- How long a wave may last: an attacker that is lost (left behind or far
-- ahead) leaves without dying, so the next wave does not wait for it.
SetPieces.WAVE_TIME = 20.0

-- The state of each set piece, by its entity's key, shared by the stage
-- scripts of the entity (each stage script runs in its own instance, so it
-- lives in the global table): the wave under way, its attackers not yet
-- destroyed, the time it has run and the attackers destroyed in all.
_G.SetPieceState = _G.SetPieceState or {}

function SetPieces.of(entity)
  return SetPieces.pieces[entity:GetKey()]
end

function SetPieces.state(entity)
  local key = entity:GetKey()
  local state = _G.SetPieceState[key]
  if state == nil then
    state = {}
    _G.SetPieceState[key] = state
  end
  return state
end

-- A new level's set piece starts afresh.
function SetPieces.reset(entity)
  _G.SetPieceState[entity:GetKey()] = {wave = 0, left = 0, time = 0, killed = 0}
end

-- The orders of the attackers (with short bursts for those that drive: see
-- scripts/enemies.lua).
local orders = {}

function orders.ambush(ai, leftRight, frontBack, shortBursts)
  ai:startAt(leftRight, frontBack)
  ai:driveTo(0.5, frontBack - 0.3, 1.5, true)
  ai:driveToNearestPlayer(0.0, 0.5, 3.0, true):andThen(function()
    Enemies.orders.default(ai, 0.5, 0.5, false, shortBursts)
  end)
end

function orders.ram(ai, leftRight, frontBack)
  ai:startAt(leftRight, frontBack)
  ai:driveToNearestPlayer(0.0, -0.2, 2.0)
  ai:ramNearestPlayer(0.0, 0.0, 4.0):andThen(function()
    Enemies.orders.default(ai, 0.5, 0.4, true)
  end)
end

function orders.wave(ai, leftRight, frontBack, shortBursts)
  Enemies.orders.wave_simple(ai, leftRight, frontBack, false, shortBursts)
end

function orders.chase(ai, leftRight, frontBack, shortBursts)
  ai:startAt(leftRight, frontBack)
  ai:driveTo(leftRight, 0.3, 3.0, false)
  ai:driveTo(1.0 - leftRight, 0.7, 3.0, true):andThen(function()
    Enemies.orders.default(ai, 1.0 - leftRight, 0.7, false, shortBursts)
  end)
end

-- Spawns wave `index` of the set piece; after the last one, stage 2.
function SetPieces.startWave(entity, piece, index)
  local key = entity:GetKey()
  local state = SetPieces.state(entity)
  local wave = piece.waves[index]
  state.wave = index
  state.left = 0
  state.time = 0
  if wave == nil then
    state.wave = nil
    local stages = entity:GetComponentOfType("VantelStageScripts")
    if stages then
      stages:activateStage(2)
    end
    return
  end
  for _, attacker in ipairs(wave) do
    local enemyType, leftRight, frontBack, kind = attacker[1], attacker[2], attacker[3], attacker[4]
    local progress = Vantel:RelativeFrontBackToAbsolute(frontBack)
    local position, orientation = Vantel:GetWorldPosAndOrientation(leftRight, progress)
    local flyer = string.sub(enemyType, 1, 7) == "hornet_"
    position.z = position.z + (flyer and 4.0 or 1.2)
    local enemy = Vantel:SpawnPrefab("prefabs/vehicles/" .. enemyType .. ".vprefab", position, orientation)
    if enemy then
      Vantel:AddToEnemyCounter(1)
      local flight = enemy:GetComponentOfType("VantelSimpleSectorMovement")
      if flight then
        flight:SetProperty("mZTarget", position.z)
      end
      local ai = enemy:GetComponentOfType("VantelKIInputScriptable")
      if ai then
        orders[kind](ai, leftRight, frontBack, not flyer)
        if frontBack < 0 then
          Enemies.startAtPlayersSpeed(enemy, position)
        end
      end
      -- A destroyed attacker counts for the bonus and ends its wave sooner.
      local damageable = enemy:GetComponentOfType("VantelDamageable")
      if damageable then
        damageable:addDamageEvent(1.0, function()
          state.killed = state.killed + 1
          if state.wave == index then
            state.left = state.left - 1
          end
        end)
      end
      state.left = state.left + 1
      Vision.Log(string.format("set piece %s: wave %d, %s (%s) at frontBack %.2f, leftRight %.2f", key, index,
        enemyType, kind, frontBack, leftRight))
    end
  end
end

-- Every frame of stage 1: the next wave once this one is destroyed or has
-- run its time.
function SetPieces.think(entity)
  local state = SetPieces.state(entity)
  if state.wave == nil or state.wave == 0 then
    return
  end
  state.time = state.time + Vision.GetTimeDifference()
  if state.left <= 0 or state.time >= SetPieces.WAVE_TIME then
    SetPieces.startWave(entity, SetPieces.of(entity), state.wave + 1)
  end
end

-- The signal on the set piece's entity rises three metres and turns as the
-- trap springs, and sinks back when it is cleared (its easy transform).
function SetPieces.raiseSignal(entity)
  SetPieces.moveSignal(entity, 3.0)
end

function SetPieces.lowerSignal(entity)
  SetPieces.moveSignal(entity, -3.0)
end

function SetPieces.moveSignal(entity, rise)
  local transform = entity:GetComponentOfType("VantelEasyTransform")
  if transform == nil then
    return
  end
  local from = entity:GetPosition()
  local to = Vision.hkvVec3(from.x, from.y, from.z + rise)
  local turn = entity:GetOrientation()
  transform:stop()
  transform:setRepeatMode(0)
  transform:setInterpolationParams(true, 1.0, 0.0)
  transform:addPositionKey(0, from)
  transform:addPositionKey(1.5, to)
  transform:addRotationKey(0, turn)
  transform:addRotationKey(1.5, Vision.hkvVec3(turn.x + 180, turn.y, turn.z))
  transform:play()
end
