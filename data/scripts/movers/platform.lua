-- A moving platform: its easy transform carries it from where it stands
-- along its own forward axis and back, for ever.
local DISTANCE = 14.0 -- metres along the platform's forward axis
local TIME = 4.0      -- seconds for one way

function OnInit(self)
  local transform = self:GetComponentOfType("VantelEasyTransform")
  if transform == nil then
    return
  end
  local p = self:GetPosition()
  local yaw = math.rad(self:GetOrientation().x)
  transform:addPositionKey(0, p)
  transform:addPositionKey(TIME, Vision.hkvVec3(p.x + math.cos(yaw) * DISTANCE, p.y + math.sin(yaw) * DISTANCE, p.z))
  transform:setInterpolationParams(true, 0.0, 0.0)
  transform:setRepeatMode(2) -- back and forth
  transform:play()
end
