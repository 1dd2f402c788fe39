-- The game's leaderboards; loaded into the global "leaderboards". Each string entry gives a leaderboard's
-- category at the game service; "titles" gives the title of each category.
total = "total"
level1 = "level1"
level2 = "level2"
level3 = "level3"

titles = {
	total = "TOTAL SCORE",
	level1 = "FIRST TOWER",
	level2 = "ROCK AND SNOW",
	level3 = "THE SWINGING GATE",
}
