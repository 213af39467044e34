-- Stage 2 of an ambush (scripts/events/ambush.lua): every wave has come and
-- gone. The players get a bonus for the attackers they destroyed and the
-- signal sinks back.
Vision.Include("scripts/events/attack_waves.lua")

function OnEnterStage(self, stage)
  local killed = SetPieces.state(self).killed or 0
  local bonus = SetPieces.BONUS_PER_KILL * killed
  Vision.Log(string.format("set piece %s: cleared (stage %d), %d destroyed, bonus %d", self:GetKey(), stage, killed,
    bonus))
  if bonus > 0 then
    Vantel:AddScore(4, bonus)
  end
  SetPieces.lowerSignal(self)
end
