-- Stage 0 of an ambush (scripts/events/ambush.lua): armed, waiting for the
-- players to drive into its trigger box.
Vision.Include("scripts/events/attack_waves.lua")

function OnEnterStage(self, stage)
  SetPieces.reset(self)
  Vision.Log("set piece " .. self:GetKey() .. ": armed (stage " .. stage .. ")")
end
