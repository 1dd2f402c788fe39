-- Level 3: machines. A motor swings a gate (hinge), a spring holds a light block, two rock cubes are
-- welded, a slider carries a plank back and forth, and a destroy link drops the lid when its
-- support breaks.
theme = "meadow"
counts = { gliders = 4 }
gliderCameraData = { x = 0.0, y = -3 }

world = {
	pivot   = { name = "pivot",   definition = "anchor",      x = 8.0, y = -9.0,  angle = 0 },
	gate    = { name = "gate",    definition = "wood_post",   x = 8.0, y = -6.6,  angle = 0 },
	hook    = { name = "hook",    definition = "anchor",      x = 12.0, y = -12.0, angle = 0 },
	lantern = { name = "lantern", definition = "light_cube",  x = 12.0, y = -8.5,  angle = 0 },
	weldA   = { name = "weldA",   definition = "rock_cube",   x = 16.0, y = -1.0,  angle = 0 },
	weldB   = { name = "weldB",   definition = "rock_cube",   x = 16.0, y = -3.0,  angle = 0 },
	rail    = { name = "rail",    definition = "anchor",      x = 19.0, y = -8.0,  angle = 0 },
	shelf   = { name = "shelf",   definition = "wood_plank",  x = 19.0, y = -5.0,  angle = 0 },
	post    = { name = "post",    definition = "wood_post",   x = 12.0, y = -2.0,  angle = 0 },
	lid     = { name = "lid",     definition = "snow_plank",  x = 12.0, y = -4.4,  angle = 0 },
}

-- A hinge, slider or weld takes ("x1", "y1") as a point of its first end's own frame and ("x2", "y2") as
-- one of its second end's (the weld joins the two bodies at the midpoint of these two points' world
-- places): each pair below names the one world point the joint holds together, in each body's frame.
-- Their coordType 1 only has the host publish the anchors' world places every frame, which the game
-- draws.
joints = {
	-- A hinge with a motor that turns back at its limits, at the pivot's middle: 2.4 above the gate's.
	swing  = { type = 3, name = "swing", end1 = "pivot", end2 = "gate", coordType = 1,
	           x1 = 0, y1 = 0, x2 = 0, y2 = -2.4,
	           motor = true, motorSpeed = 1.5, maxTorque = 400, limit = true, lowerLimit = -0.8, upperLimit = 0.8,
	           backAndForth = true, collideConnected = false },
	-- A soft spring from the hook to the lantern.
	spring = { type = 1, name = "spring", end1 = "hook", end2 = "lantern", coordType = 0,
	           frequency = 1.5, dampingRatio = 0.3, collideConnected = 0 },
	-- Two rock cubes held as one where they meet: 1 above the lower one's middle, 1 below the upper one's.
	weld   = { type = 2, name = "weld", end1 = "weldA", end2 = "weldB", coordType = 1,
	           x1 = 0, y1 = -1.0, x2 = 0, y2 = 1.0, collideConnected = false },
	-- A shelf that slides up and down below the rail, on a line through both middles, from where it is built
	-- (its travel starts there: a lower limit above 0 would jerk it down at the first step) to 3 below. At
	-- the top a glider riding the shelf still passes under the rail, and at the bottom one on the ground
	-- under the shelf: with less room the motor would press the glider on and stall there for good.
	slide  = { type = 4, name = "slide", end1 = "rail", end2 = "shelf", coordType = 1,
	           x1 = 0, y1 = 0, x2 = 0, y2 = -3.0, worldAxisX = 0, worldAxisY = 1,
	           motor = true, motorSpeed = 1.0, maxTorque = 300,
	           limit = true, lowerLimit = 0, upperLimit = 3.0, backAndForth = true, collideConnected = false },
	-- When the post goes, the lid breaks two seconds later.
	drop   = { type = 5, name = "drop", end1 = "post", end2 = "lid", destroyTimer = 2.0 },
}
