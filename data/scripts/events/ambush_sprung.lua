-- Stage 1 of an ambush (scripts/events/ambush.lua): the trap is sprung. The
-- signal rises, and the set piece's attackers come at the players in waves
-- with orders of their own; when the last of them is destroyed or lost,
-- stage 2 follows.
Vision.Include("scripts/enemies.lua")
Vision.Include("scripts/events/attack_waves.lua")

function OnEnterStage(self, stage)
  local piece = SetPieces.of(self)
  if piece == nil then
    Vision.Log("set piece " .. self:GetKey() .. ": no such set piece")
    return
  end
  Vision.Log(string.format("set piece %s: sprung (stage %d), %d waves", self:GetKey(), stage, #piece.waves))
  SetPieces.raiseSignal(self)
  SetPieces.startWave(self, piece, 1)
end

-- The attackers still about (polled: a lost enemy leaves without dying).
function OnThink(self)
  SetPieces.think(self)
end
