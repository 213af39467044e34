-- A moving platform: its easy transform carries it from where it stands
-- along its own forward axis and back, for ever, resting at both ends.
local DISTANCE = 14.0 -- metres along the platform's forward axis
local TIME = 4.0      -- seconds for one way
local REST = 1.5      -- seconds at rest before leaving an end (twice that at the far end)

function OnInit(self)
  local transform = self:GetComponentOfType("VantelEasyTransform")
  if transform == nil then
    return
  end
  local p = self:GetPosition()
  local yaw = math.rad(self:GetOrientation().x)
  local far = Vision.hkvVec3(p.x + math.cos(yaw) * DISTANCE, p.y + math.sin(yaw) * DISTANCE, p.z)
  transform:addPositionKey(0, p)
  transform:addPositionKey(REST, p)
  transform:addPositionKey(REST + TIME, far)
  transform:addPositionKey(2 * REST + TIME, far)
  -- Tension 1: every key is left and reached at rest, without overshooting.
  transform:setInterpolationParams(true, 1.0, 0.0)
  transform:setRepeatMode(2) -- back and forth
  transform:play()
end
