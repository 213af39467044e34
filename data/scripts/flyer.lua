-- A flying enemy (hornet, blimp): its sector movement holds one absolute
-- height, and the track's map knows no heights, so this script moves that
-- height with the ground below the flyer. It keeps the bottom of the
-- flyer's body CLEARANCE above the ground: below the buggies' guns, which
-- fire level about 1.45 m above the road, and above their bodies (about
-- 1 m). Shot down, the flyer drops onto the road.

local CLEARANCE = 1.15
-- How far below the flyer the ground is looked for.
local REACH = 30.0
-- A dead flyer is pulled this far into the ground: it falls and lies there.
local FALLEN = -4.0

local clearance = CLEARANCE
local down = Vision.hkvVec3(0, 0, -1)

function OnThink(self)
  local mover = self:GetComponentOfType("VantelSimpleSectorMovement")
  local body = self:GetComponentOfType("VantelHavokRigidBody")
  if mover == nil or body == nil then
    return
  end
  -- How far the body can move down before it touches the ground (or a
  -- buggy passing below); over a gap it keeps the height it has.
  local distance = body:PerformSweep(down, REACH)
  if distance < 0 then
    return
  end
  mover:SetProperty("mZTarget", self:GetPosition().z - distance + clearance)
end

function OnDie(self)
  clearance = FALLEN
end
