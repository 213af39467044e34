-- The boss's body: starts the fight and watches it (scripts/bosses/boss.lua).
Vision.Include("scripts/bosses/boss.lua")

function OnInit(self)
  BossFight.begin(self)
end

function OnThink(self)
  BossFight.think(self)
end
