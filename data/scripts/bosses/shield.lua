-- The shield over a boss's core: it goes when the last stage begins.
Vision.Include("scripts/bosses/boss.lua")

function OnInit(self)
  BossFight.addShield(self)
end
