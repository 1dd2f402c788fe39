-- Level 2: rock and snow on a stone base, with a snowball resting on top.
theme = "meadow"
counts = { gliders = 3 }
gliderCameraData = { x = 2, y = -3 }

world = {
	base   = { name = "base",   definition = "stone_base", x = 15.0, y = -0.4,  angle = 0 },
	rpost1 = { name = "rpost1", definition = "rock_post",  x = 12.6, y = -2.8,  angle = 0 },
	rpost2 = { name = "rpost2", definition = "rock_post",  x = 17.4, y = -2.8,  angle = 0 },
	snow1  = { name = "snow1",  definition = "snow_cube",  x = 15.0, y = -1.8,  angle = 0 },
	snow2  = { name = "snow2",  definition = "snow_cube",  x = 15.0, y = -3.8,  angle = 0 },
	plank  = { name = "plank",  definition = "wood_long",  x = 15.0, y = -5.2,  angle = 0 },
	ice1   = { name = "ice1",   definition = "light_cube", x = 13.6, y = -6.6,  angle = 0 },
	ice2   = { name = "ice2",   definition = "light_cube", x = 16.4, y = -6.6,  angle = 0 },
	lid    = { name = "lid",    definition = "snow_plank", x = 15.0, y = -8.0,  angle = 0 },
	ball   = { name = "ball",   definition = "snowball",   x = 15.0, y = -9.2,  angle = 0 },
	wedge  = { name = "wedge",  definition = "wood_wedge", x = 20.5, y = -1.0,  angle = 0 },
}
joints = {}
