-- A ferry: its path follower gets its paths from this script instead of a
-- key. It puts out along the launch path and then shuttles on the circuit
-- for good (the next path stays the next path at every end).
local LAUNCH = "ferry_launch"
local CIRCUIT = "ferry_circuit"

function OnInit(self)
  local follower = self:GetComponentOfType("VantelPathFollower")
  if follower == nil then
    return
  end
  local launch = Vision.SearchPath(LAUNCH)
  local circuit = Vision.SearchPath(CIRCUIT)
  if launch == nil or circuit == nil then
    Vision.Log("ferry " .. self:GetKey() .. ": the paths " .. LAUNCH .. " and " .. CIRCUIT .. " are missing")
    return
  end
  follower:setPathObject(launch)
  follower:setNextPathObject(circuit)
end
