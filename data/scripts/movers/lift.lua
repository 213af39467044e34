-- A lift: rises 4 m and comes down again, turning a little on the way, with
-- a pause at the top and at the bottom.
function OnInit(self)
  local transform = self:GetComponentOfType("VantelEasyTransform")
  if transform == nil then
    return
  end
  local p = self:GetPosition()
  local o = self:GetOrientation()
  transform:addPositionKey(0, p)
  transform:addPositionKey(1, p)
  transform:addPositionKey(4, Vision.hkvVec3(p.x, p.y, p.z + 4))
  transform:addPositionKey(5, Vision.hkvVec3(p.x, p.y, p.z + 4))
  transform:addRotationKey(0, o)
  transform:addRotationKey(1, o)
  transform:addRotationKey(4, Vision.hkvVec3(o.x + 30, o.y, o.z))
  transform:addRotationKey(5, Vision.hkvVec3(o.x + 30, o.y, o.z))
  transform:setRepeatMode(2)
  transform:play()
end
