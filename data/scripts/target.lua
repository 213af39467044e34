-- A practice target: keeps count of the hits it takes and of the damage
-- they did, for the level script and for whoever is watching.
hits = 0
damageTaken = 0

function OnDamage(self, amount)
  hits = hits + 1
  damageTaken = damageTaken + amount
end

function Hits(self)
  return hits
end
