-- Block definitions, damage factors and themes: loaded by the host into the global "blockTable".
-- Sizes are world units (drawing units / 20). Boxes are made 0.2 smaller than their sprites because
-- the physics gives every polygon a 0.1 skin, so neighbouring blocks touch where their pictures touch.

definitions = {
	-- name          shape    material  sprite            width height density strength defence
	wood_plank   = { shape = "box", material = "wood",  sprite = "WOOD_80x16",  width = 3.8, height = 0.6, density = 1.0, strength = 12, defence = 1.5 },
	wood_long    = { shape = "box", material = "wood",  sprite = "WOOD_120x16", width = 5.8, height = 0.6, density = 1.0, strength = 14, defence = 1.5 },
	wood_post    = { shape = "box", material = "wood",  sprite = "WOOD_16x80",  width = 0.6, height = 3.8, density = 1.0, strength = 12, defence = 1.5 },
	wood_short   = { shape = "box", material = "wood",  sprite = "WOOD_16x48",  width = 0.6, height = 2.2, density = 1.0, strength = 10, defence = 1.5 },
	wood_cube    = { shape = "box", material = "wood",  sprite = "WOOD_40x40",  width = 1.8, height = 1.8, density = 1.0, strength = 16, defence = 1.5 },
	rock_plank   = { shape = "box", material = "rock",  sprite = "ROCK_80x16",  width = 3.8, height = 0.6, density = 2.5, strength = 40, defence = 6 },
	rock_post    = { shape = "box", material = "rock",  sprite = "ROCK_16x80",  width = 0.6, height = 3.8, density = 2.5, strength = 40, defence = 6 },
	rock_cube    = { shape = "box", material = "rock",  sprite = "ROCK_40x40",  width = 1.8, height = 1.8, density = 2.5, strength = 50, defence = 6 },
	light_plank  = { shape = "box", material = "light", sprite = "LIGHT_80x16", width = 3.8, height = 0.6, density = 0.5, strength = 4,  defence = 0.5 },
	light_post   = { shape = "box", material = "light", sprite = "LIGHT_16x80", width = 0.6, height = 3.8, density = 0.5, strength = 4,  defence = 0.5 },
	light_cube   = { shape = "box", material = "light", sprite = "LIGHT_40x40", width = 1.8, height = 1.8, density = 0.5, strength = 5,  defence = 0.5 },
	snow_plank   = { shape = "box", material = "snow",  sprite = "SNOW_80x16",  width = 3.8, height = 0.6, density = 0.8, strength = 7,  defence = 1 },
	snow_cube    = { shape = "box", material = "snow",  sprite = "SNOW_40x40",  width = 1.8, height = 1.8, density = 0.8, strength = 9,  defence = 1 },
	snowball     = { shape = "circle", material = "snow", sprite = "SNOWBALL",  radius = 0.8, density = 0.8, strength = 8,  defence = 1 },
	rockball     = { shape = "circle", material = "rock", sprite = "ROCKBALL",  radius = 0.8, density = 2.5, strength = 30, defence = 6 },
	-- A four-sided wedge, made from its corner points (body coordinates).
	wood_wedge   = { shape = "polygon", material = "wood", sprite = "WOOD_40x40",
	                 points = { {-0.9, 0.9}, {0.9, 0.9}, {0.9, -0.9}, {-0.2, -0.9} }, density = 1.0, strength = 14, defence = 1.5 },
	-- Static pieces take no damage: no strength.
	stone_base   = { shape = "box", material = "immovable", sprite = "ROCK_120x16", width = 5.8, height = 0.6, density = 0 },
	anchor       = { shape = "box", material = "immovable", sprite = "ROCK_40x40", width = 1.8, height = 1.8, density = 0 },
}

-- Common physics of all blocks.
friction = 0.6
restitution = 0.05

-- How hard a glider hits each material, and how much of its speed it keeps through a broken block.
damageFactors = {
	glider = {
		damageMultiplier   = { wood = 1.0, rock = 0.6, light = 1.6, snow = 1.3 },
		velocityMultiplier = { wood = 0.6, rock = 0.3, light = 0.9, snow = 0.8 },
	},
}

themes = {
	meadow = {
		color       = { r = 140, g = 195, b = 235 },
		groundColor = { r = 84, g = 120, b = 52 },
		staticColor = { r = 255, g = 255, b = 255 },
		-- { name, sprite, parallax, scale, tiled, x }, v = drift speed
		bgLayers = {
			{ "far", "HILLS_FAR", 0.25, 1.0, true },
			{ "near", "HILLS_NEAR", 0.6, 1.0, true },
		},
		fgLayers = {
			{ "grass", "GRASS", 1.0, 1.0 },
		},
	},
}
