-- The levels in playing order; loaded into the game's globals. "file" is below the level folder,
-- "key" names the level for the content server and for its saved copy.
levelList = {
	{ file = "level1", key = "level1", title = "FIRST TOWER" },
	{ file = "level2", key = "level2", title = "ROCK AND SNOW" },
	{ file = "level3", key = "level3", title = "THE SWINGING GATE" },
}
