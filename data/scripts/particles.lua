-- Particle systems the game emits with particles.addParticles, by name under "particles";
-- loaded into the global "particleTable".
-- Velocities are drawing units per second, gravity likewise per second squared, life times seconds.

particles = {
	chips_wood = {
		sheet = "game", sprites = { "CHIP_WOOD" },
		gravityX = 0, gravityY = 400,
		minVelX = -120, maxVelX = 120, minVelY = -220, maxVelY = -60,
		minAngleVel = -8, maxAngleVel = 8,
		minScaleBegin = 0.8, maxScaleBegin = 1.4, minScaleEnd = 0.3, maxScaleEnd = 0.6,
		lifeTime = 0.9, animation = "lifeTime",
	},

	chips_rock = {
		sheet = "game", sprites = { "CHIP_ROCK" },
		gravityX = 0, gravityY = 500,
		minVelX = -100, maxVelX = 100, minVelY = -180, maxVelY = -40,
		minAngleVel = -6, maxAngleVel = 6,
		minScaleBegin = 0.8, maxScaleBegin = 1.6, minScaleEnd = 0.4, maxScaleEnd = 0.8,
		lifeTime = 1.0, animation = "lifeTime",
	},

	snow_burst = {
		sheet = "game", sprites = { "CHIP_SNOW", "PUFF" },
		gravityX = 20, gravityY = 120,
		minVelX = -80, maxVelX = 80, minVelY = -120, maxVelY = -20,
		minAngleVel = 0, maxAngleVel = 0,
		minScaleBegin = 0.4, maxScaleBegin = 0.9, minScaleEnd = 0.1, maxScaleEnd = 0.2,
		lifeTime = 1.2, animation = "lifeTime",
	},

	sparks = {
		sheet = "game", sprites = { "SPARK" },
		gravityX = 0, gravityY = 60,
		minVelX = -60, maxVelX = 60, minVelY = -90, maxVelY = -10,
		minAngleVel = 0, maxAngleVel = 0,
		minScaleBegin = 0.6, maxScaleBegin = 1.0, minScaleEnd = 0.0, maxScaleEnd = 0.1,
		lifeTime = 0.6, roundExplosions = true,
	},
}
