-- A part of a boss: counts towards its stage and reports its destruction.
Vision.Include("scripts/bosses/boss.lua")

function OnInit(self)
  BossFight.addPart(self)
end

function OnDie(self, dieType)
  BossFight.partDied(self)
end
