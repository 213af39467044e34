-- The repair kit on a buggy: every use heals the buggy it sits on (the
-- nearest player's buggy, a metre away) by the amount its key names
-- ("heal_<amount>"), through the buggy's damageable.
function OnShoot(self)
  local amount = tonumber(string.match(self:GetKey(), "heal_(%d+)"))
  local buggy = Vantel:GetPlayer(-1, self:GetPosition())
  local damageable = buggy and buggy:GetComponentOfType("VantelDamageable")
  if amount and damageable then
    damageable:addHealth(amount)
    Vision.Log("repair kit: healed " .. amount)
  end
end
