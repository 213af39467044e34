-- One stage of a boss fight (scripts/bosses/boss.lua).
Vision.Include("scripts/bosses/boss.lua")

function OnEnterStage(self, stage)
  BossFight.enterStage(stage)
end
