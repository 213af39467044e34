-- The boss's last stage is over: it is defeated and the level ends soon.
Vision.Include("scripts/bosses/boss.lua")

function OnEnterStage(self, stage)
  BossFight.defeat(self)
end
