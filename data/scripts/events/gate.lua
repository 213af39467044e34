-- A gate across the road that the players break: shot to pieces (its
-- damageable dies and the on-die script component raises "OnDie" with the
-- die type) or driven through (the breakable obstacle raises "OnDie"
-- without one). Either way it goes once: shot down, it is blown open so
-- that its planks fly before the buggies reach it; the players get a bonus
-- for shooting it.
local BLAST_RADIUS = 8.0
local BLAST_IMPULSE = 3000.0
local SHOT_BONUS = 100

function OnDie(self, dieType)
  if destroyed then
    return
  end
  destroyed = true
  if dieType == nil then
    Vision.Log("gate " .. self:GetKey() .. ": driven through")
    return
  end
  Vision.Log(string.format("gate %s: shot down (die type %d)", self:GetKey(), dieType))
  Vantel:SpawnExplosion(self:GetPosition(), BLAST_RADIUS, BLAST_IMPULSE, 0, 0, false, "All")
  Vantel:AddScore(4, SHOT_BONUS)
end
