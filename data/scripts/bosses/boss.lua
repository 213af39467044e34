-- The boss fight: one table shared by every script of the boss (its body,
-- its parts, its stage scripts) and the level's boss trigger. A part is a
-- child entity keyed "boss_part_N" (N: the stage it belongs to); the stage
-- ends when its last part is destroyed, and the next stage's parts can be
-- hurt from then on. The last stage's end defeats the boss and completes
-- the level (the last boss's ends the story).
BossFight = rawget(_G, "BossFight") or {}
rawset(_G, "BossFight", BossFight)

local STAGES = 3
-- Seconds from the boss's defeat to the level's end.
local DEFEAT_SECONDS = 2.5

local function stageOf(entity)
  return tonumber(string.match(entity:GetKey(), "^boss_part_(%d)$"))
end

-- The trigger across the road brings the boss `ahead` metres in front of
-- it, `height` metres above the road (its prefab's root height). The last
-- boss's defeat (`endsStory`) ends the story: the outro follows instead of
-- the level's results.
function BossFight.spawn(trigger, name, ahead, height, endsStory)
  BossFight.endsStory = endsStory or false
  local at = trigger:GetPosition()
  local position = Vision.hkvVec3(at.x, at.y + ahead, at.z - 2 + height)
  Vision.Log(string.format("boss %s: the fight begins", name))
  Vantel:SetState(Vantel.BossFight)
  Vantel:SetMusicParameter(Vantel.boss_track, 1)
  return Vantel:SpawnPrefab("prefabs/bosses/" .. name .. ".vprefab", position, Vision.hkvVec3(0, 0, 0))
end

-- The boss's body starts: a new fight.
function BossFight.begin(boss)
  BossFight.boss = boss
  BossFight.stages = boss:GetComponentOfType("VantelStageScripts")
  BossFight.alive = {0, 0, 0}
  BossFight.parts = {{}, {}, {}}
  BossFight.shields = {}
  BossFight.stage = 0
  BossFight.defeatedAt = nil
  BossFight.clock = 0
  BossFight.nextLog = 0
  if BossFight.stages then
    BossFight.stages:activateStage(0)
  end
end

function BossFight.addPart(part)
  local stage = stageOf(part)
  if not stage or not BossFight.alive then
    return
  end
  BossFight.alive[stage] = BossFight.alive[stage] + 1
  table.insert(BossFight.parts[stage], part)
  local damageable = part:GetComponentOfType("VantelDamageable")
  if damageable then
    if stage > 1 then
      damageable:setCanNotTakeDamage()
    end
    for _, percent in ipairs({25, 50, 75}) do
      damageable:addDamageEvent(percent, function()
        Vision.Log(string.format("boss: stage %d part at %d%% damage", stage, percent))
      end)
    end
  end
end

function BossFight.addShield(shield)
  if BossFight.shields then
    table.insert(BossFight.shields, shield)
  end
end

function BossFight.partDied(part)
  local stage = stageOf(part)
  if not stage or not BossFight.alive then
    return
  end
  BossFight.alive[stage] = BossFight.alive[stage] - 1
  Vision.Log(string.format("boss: a stage %d part is destroyed, %d left", stage, BossFight.alive[stage]))
  if BossFight.alive[stage] <= 0 and stage == BossFight.stage and BossFight.stages then
    -- The next stage, or after the last the defeat.
    BossFight.stages:activateStage(stage)
  end
end

-- A stage script is entered (stage 0 to 2).
function BossFight.enterStage(stage)
  BossFight.stage = stage + 1
  Vision.Log(string.format("boss: stage %d", BossFight.stage))
  Vantel:SetBossHUDStage(BossFight.stage)
  for _, part in ipairs(BossFight.parts[BossFight.stage] or {}) do
    local damageable = part:GetComponentOfType("VantelDamageable")
    if damageable then
      damageable:setCanTakeDamage()
    end
  end
  if BossFight.stage == STAGES then
    for _, shield in ipairs(BossFight.shields) do
      shield:Remove()
    end
    BossFight.shields = {}
  end
end

function BossFight.defeat(boss)
  Vision.Log("boss: defeated")
  BossFight.stage = STAGES + 1
  BossFight.defeatedAt = BossFight.clock
  Vantel:SetBossHUDStage(4)
  Vantel:SetMusicParameter(Vantel.boss_defeated, 1)
  Vantel:SpawnExplosion(boss:GetPosition(), 8, 0, 8, 0, false, "PlayerShot")
end

-- Every frame on the boss's body: the lead over the nearest player once a
-- second, and the level's end after the defeat.
function BossFight.think(boss)
  BossFight.clock = BossFight.clock + Vision.GetTimeDifference()
  if BossFight.defeatedAt then
    if BossFight.clock - BossFight.defeatedAt >= DEFEAT_SECONDS then
      BossFight.defeatedAt = nil
      if BossFight.endsStory then
        -- The level counts as completed, and the outro and its credits take
        -- over from every state of the game.
        Vision.Log("boss: the story ends")
        Vantel:TriggerOutro()
      else
        Vision.Log("boss: the level is complete")
        Vantel:UnSetState(Vantel.BossFight)
        Vantel:SetState(Vantel.LevelComplete)
      end
      boss:Remove()
    end
    return
  end
  if BossFight.clock >= BossFight.nextLog then
    BossFight.nextLog = BossFight.nextLog + 1
    local player = Vantel:GetPlayer(-1, boss:GetPosition())
    if player then
      local lead = boss:GetPosition().y - player:GetPosition().y
      Vision.Log(string.format("boss: lead %.1f m at %d s, stage %d", lead, BossFight.nextLog - 1, BossFight.stage))
    end
  end
end
