-- The game's leaderboards, keyed by category; loaded into the global "leaderboards".
total = { title = "TOTAL SCORE", order = 1 }
level1 = { title = "FIRST TOWER", order = 2 }
level2 = { title = "ROCK AND SNOW", order = 3 }
level3 = { title = "THE SWINGING GATE", order = 4 }
