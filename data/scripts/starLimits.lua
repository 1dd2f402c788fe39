-- Scores for one, two and three stars per level; loaded into the global "starTable".
level1 = { 600, 1500, 2600 }
level2 = { 800, 2000, 3500 }
level3 = { 900, 2400, 4200 }
