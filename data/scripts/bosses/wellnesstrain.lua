-- The trigger across the road where the fight with wellnesstrain begins: the boss
-- appears ahead of the players (scripts/bosses/boss.lua).
Vision.Include("scripts/bosses/boss.lua")

function VantelOnTriggerEnter(self, entity)
  BossFight.spawn(self, "wellnesstrain", 45, 2.5)
end
