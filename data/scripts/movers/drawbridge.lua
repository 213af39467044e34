-- A drawbridge: a slab hinged at its back edge (the edge behind it along
-- its own forward axis). It lies flat, swings its front edge up until it
-- stands almost upright, rests and comes down again, for ever.
local LENGTH = 8.0 -- metres from the hinge to the front edge
local UP = 70.0    -- degrees at the top
local RAISE = 3.0  -- seconds to swing up (and down)
local REST = 2.5   -- seconds at rest, down and up
local STEPS = 6    -- keys on the way: the slab's centre follows the arc

function OnInit(self)
  local transform = self:GetComponentOfType("VantelEasyTransform")
  if transform == nil then
    return
  end
  local p = self:GetPosition()
  local o = self:GetOrientation()
  local yaw = math.rad(o.x)
  local half = LENGTH / 2
  local hingeX, hingeY = p.x - math.cos(yaw) * half, p.y - math.sin(yaw) * half
  local function key(time, degrees)
    local a = math.rad(degrees)
    local reach = half * math.cos(a)
    transform:addPositionKey(time, Vision.hkvVec3(hingeX + math.cos(yaw) * reach, hingeY + math.sin(yaw) * reach,
      p.z + half * math.sin(a)))
    -- A negative pitch lifts the slab's front edge.
    transform:addRotationKey(time, Vision.hkvVec3(o.x, o.y - degrees, o.z))
  end
  key(0, 0)
  for i = 0, STEPS do
    key(REST + RAISE * i / STEPS, UP * i / STEPS)
  end
  key(2 * REST + RAISE, UP)
  transform:setRepeatMode(2) -- up and down again
  transform:play()
end
