-- The trigger across the road where the fight with metalcount begins: the boss
-- appears ahead of the players (scripts/bosses/boss.lua). It is the story's
-- last boss: its defeat ends the story with the outro.
Vision.Include("scripts/bosses/boss.lua")

function VantelOnTriggerEnter(self, entity)
  BossFight.spawn(self, "metalcount", 45, 2.5, true)
end
