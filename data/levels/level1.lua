-- Level 1: a two-storey wooden tower with a light block on top.
-- Positions are world units; the ground's surface is y = 0 and up is negative y.
theme = "meadow"
counts = { gliders = 3 }
gliderCameraData = { x = 2, y = -3 }   -- where gliders wait to be launched

world = {
	post1  = { name = "post1",  definition = "wood_post",  x = 13.4, y = -2.0,  angle = 0 },
	post2  = { name = "post2",  definition = "wood_post",  x = 16.6, y = -2.0,  angle = 0 },
	floor1 = { name = "floor1", definition = "wood_plank", x = 15.0, y = -4.4,  angle = 0 },
	post3  = { name = "post3",  definition = "wood_post",  x = 13.4, y = -6.8,  angle = 0 },
	post4  = { name = "post4",  definition = "wood_post",  x = 16.6, y = -6.8,  angle = 0 },
	floor2 = { name = "floor2", definition = "wood_plank", x = 15.0, y = -9.2,  angle = 0 },
	top    = { name = "top",    definition = "light_cube", x = 15.0, y = -10.6, angle = 0 },
	cube1  = { name = "cube1",  definition = "wood_cube",  x = 19.5, y = -1.0,  angle = 0 },
}
joints = {}
