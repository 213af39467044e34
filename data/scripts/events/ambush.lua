-- An ambush or a wave set piece: an entity beside the road with a trigger
-- box across it, an easy transform (its signal rises when the trap is
-- sprung) and stage scripts:
--   stage 0 (ambush_armed.lua):   waits for the players;
--   stage 1 (ambush_sprung.lua):  the first player's buggy in the box sets
--                                 the attackers of the set piece on them;
--   stage 2 (ambush_cleared.lua): every attacker is destroyed, or lost.
-- What attacks is set by the entity's key (scripts/events/attack_waves.lua).

function OnInit(self)
  local stages = self:GetComponentOfType("VantelStageScripts")
  if stages then
    stages:activateStage(0)
  end
end

-- The trap springs once, for the first player's buggy that enters.
function VantelOnTriggerEnter(self, entity)
  if sprung or entity == nil or entity:GetComponentOfType("VantelPlayer") == nil then
    return
  end
  sprung = true
  local stages = self:GetComponentOfType("VantelStageScripts")
  if stages then
    stages:activateStage(1)
  end
end
