-- The game's achievements; loaded into the game's globals. Each entry of "achievements" gives the
-- achievement's identifier at the game service ("id"), its title and the text shown once it is earned;
-- an entry may also name an image for the pop-up ("icon").
achievements = {
	firstBreak = { id = "first_break", title = "FIRST BREAK", achievedText = "YOU BROKE YOUR FIRST BLOCK" },
	threeStars = { id = "three_stars", title = "STAR PUPIL", achievedText = "YOU TOOK THREE STARS ON A LEVEL" },
	allLevels  = { id = "all_levels", title = "TOWER TOPPLER", achievedText = "YOU CLEARED EVERY LEVEL" },
}
