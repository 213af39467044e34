-- The trigger across the road where the fight with metalcount begins: the boss
-- appears ahead of the players (scripts/bosses/boss.lua).
Vision.Include("scripts/bosses/boss.lua")

function VantelOnTriggerEnter(self, entity)
  BossFight.spawn(self, "metalcount", 45, 2.5)
end
