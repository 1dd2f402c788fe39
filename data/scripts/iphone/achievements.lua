-- The game's achievements; loaded into the game's globals as "achievementList".
achievementList = {
	first_break = { title = "FIRST BREAK", description = "BREAK YOUR FIRST BLOCK" },
	three_stars = { title = "STAR PUPIL", description = "TAKE THREE STARS ON A LEVEL" },
	all_levels  = { title = "TOWER TOPPLER", description = "CLEAR EVERY LEVEL" },
}
