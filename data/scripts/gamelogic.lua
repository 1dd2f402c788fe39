-- The demo game's logic: screens, levels, launching gliders, scoring and saved progress.
--
-- This file runs with the host's table as its environment: the host's functions (createBox, drawRect,
-- loadLevel ...) and the values it publishes every frame (touches, objects, hasMovingObjects ...) are
-- plain globals here, and the functions defined below (update, removeBlocks, gliderCollision ...) are
-- the ones the host calls. The interpreter's own globals (res, particles, WebView, math, pairs ...)
-- live in _G; the metatable makes them visible as well.
_G.setmetatable(this, { __index = _G })

-- World units to drawing units: the host draws a body at 20 times its physics position.
local SCALE = 20
-- The view: drawing units at the screen's top-left corner for a 320-pixel-high screen.
local CAMERA_X, CAMERA_Y = -40, -260
-- Launching: world units a second per pixel of drag, and the fastest launch.
local LAUNCH_PER_PIXEL, LAUNCH_MAX = 0.32, 30
local GLIDER_RADIUS, GLIDER_DENSITY = 0.7, 5
local BREAK_BONUS = 100
-- Once the last glider has come to rest the level ends when nothing has moved for SETTLE_SECONDS, or
-- when the score has not changed for SCORE_QUIET_SECONDS (longer than the demo's destroy link waits, so
-- a lid due to break still counts), or at the latest SETTLE_LIMIT_SECONDS after that rest: a level's
-- machines (a motor's swinging gate, a sliding shelf) may never stop, and the player is not kept waiting.
local SETTLE_SECONDS, SCORE_QUIET_SECONDS, SETTLE_LIMIT_SECONDS = 1.0, 3.0, 8.0

-- The PANEL sprite's size: a panel is drawn centred on the screen and its buttons are laid out inside.
local PANEL_WIDTH, PANEL_HEIGHT = 280, 180
local PANEL_MARGIN = 12
local BUTTON_HEIGHT = 40
-- Banners across the top of the screen: the notice's and the loading sign's.
local BANNER_HEIGHT = 28
-- The level list: the first row's middle and the distance between rows.
local LEVEL_ROW_Y, LEVEL_ROW_STEP = 90, 60
-- The stars and the padlock beside a level's button: from its edge, and apart.
local BESIDE_BUTTON, STAR_STEP = 14, 18

local FONT = "font"

-- Game state ---------------------------------------------------------------------------------------

local screen = "title"        -- title, levels, loading, play, paused, result
local buttons = {}            -- the buttons of the current screen
local level = nil             -- the entry of levelList being played
local levelIndex = 1
local blocks = {}             -- name -> definition of every breakable block still standing
local blocksLeft = 0
local glidersLeft = 0
local gliderNumber = 0
local flying = nil            -- name of the glider in the air
local flightTime = 0
local trailTime = 0
local restTime = 0            -- seconds since the last glider came to rest
local settleTime = 0          -- seconds since anything moved, counted from that rest
local scoreQuietTime = 0      -- seconds the score has stayed restScore, counted from that rest
local restScore = nil
local aim = nil               -- { x, y } of the finger while aiming
local bonusScore = 0          -- glider damage and broken-block bonuses; block-on-block damage is the host's
local resultStars = 0
local lastTouchCount = 0
local lastTouch = { x = 0, y = 0 }
local soundCooldown = 0
local helpView = nil
local help = nil              -- nil, or how far the help page is: "asked", "loading" or "shown"

-- Statistics the host prints at the end of a run: the last level played and what happened in it, so
-- every count starts again when a level is built.
demoStats = { level = "", score = 0, blocksBroken = 0, gliders = 0 }
local firstBreakEarned = false

-- Start-up -----------------------------------------------------------------------------------------

-- Called once by the application after this file has run: loads what every screen needs.
function createStartUpAssets()
	res.createAudioOutput(2, 16, 22050)
	res.createSpriteSheet(imagePath .. "/game.sheet")
	res.createSpriteSheet(imagePath .. "/ui.sheet")
	res.createSpriteSheet(imagePath .. "/theme.sheet")
	res.createSpriteSheet(imagePath .. "/texture_wood.sheet")
	res.createSpriteSheet(imagePath .. "/texture_rock.sheet")
	res.createBitmapFont(fontPath .. "/font.fnt")
	res.useFont(FONT)
	res.createTextGroupSet(localizationPath .. "/TEXTS_BASIC.lang")
	initLocales()
	for _, clip in ipairs({ "hit_wood", "hit_rock", "hit_light", "hit_snow", "break_wood", "break_rock",
	                        "launch", "click", "star", "wood_rolling", "rock_rolling", "light_rolling",
	                        "snowball_rolling" }) do
		local file = clip
		if clip:find("_rolling") then file = "roll_loop" end
		res.createAudio(audioPath .. "/" .. file .. ".wav", clip, false)
	end
	res.createAudio(audioPath .. "/music.mp3", "music", true)
	if settings.audioEnabled == nil then settings.audioEnabled = true end
	if settings.audioEnabled then
		res.startAudioOutput()
		res.playAudio("music", 0.4, true, 1)
	end
	-- The title needs the theme's pictures, so it comes after them.
	showTitle()
end

-- Called by the host after this file has run, before the first frame.
function updateValues()
	settings.progress = settings.progress or {}
	settings.playTime = settings.playTime or 0
	scoreTable = { blocks = { score = 0 } }
	objects.world = {}
	objects.joints = {}
	setTopLeft(CAMERA_X, CAMERA_Y)
	if not settings.introSeen then
		settings.introSeen = true
		playVideo("movies/intro.mp4")
	end
end

-- Called by the host when it ends: keep the total play time with the settings it saves.
function calculatePlaytime()
	settings.playTime = (settings.playTime or 0) + (gameTimer or 0)
end

function gamePaused()
	if screen == "play" then pauseGame() end
end

function gameResumed() end

-- The game service (the local leaderboard) -------------------------------------------------------
-- The host calls these as the player signs in and as scores and achievements arrive; the demo keeps
-- only what it shows: whether the service is on, and the name of the last achievement earned.

local popUp = nil
local popUpTime = 0

function enableGameCenter() end
function disableGameCenter() end
function hideLoadingInitGameCenter() end
function hideLoadingAchievements() end
function hideLoadingLeaderboards() end
function setIndicatorPositions() end

function showAchievementPopUp()
	local id = gameCenter and gameCenter.achievements and gameCenter.achievements.showPopUpID
	popUp = id
	for _, entry in pairs(achievements or {}) do
		if entry.id == id then popUp = entry.title end
	end
	popUpTime = 2.5
end

-- Screens ------------------------------------------------------------------------------------------

-- A button is wide enough for its label: the font's letters are 12 pixels apart.
local function labelWidth(label)
	return math.max(160, #label * 12 + 32)
end

-- A small button is square; width, when given, overrides the label's.
local function button(label, x, y, action, sprite, width)
	local w = width or (sprite and BUTTON_HEIGHT or labelWidth(label))
	local b = { label = label, x = x, y = y, w = w, h = BUTTON_HEIGHT, sprite = sprite or "BUTTON", action = action }
	buttons[#buttons + 1] = b
	return b
end

function showTitle()
	screen = "title"
	buttons = {}
	setPhysicsEnabled(false)
	setTheme("meadow")
	button("PLAY", screenWidth / 2, screenHeight * 0.55, showLevels)
	button("HELP", screenWidth / 2 - 90, screenHeight * 0.78, openHelp)
	button("SCORES", screenWidth / 2 + 90, screenHeight * 0.78, function() showLeaderboards() end)
end

-- A level opens once the one before it is cleared, that is once that one has earned a star; the first
-- is always open. The stars are kept in the player's saved progress, and so the locks are too.
local function levelOpen(index)
	local before = levelList[index - 1]
	if not before then return true end
	local progress = settings.progress[before.key]
	return progress ~= nil and (progress.stars or 0) > 0
end

function showLevels()
	screen = "levels"
	buttons = {}
	-- Every level's button is as wide as the widest, so the stars and locks beside them form a column.
	local width = 0
	for _, entry in ipairs(levelList) do width = math.max(width, labelWidth(entry.title)) end
	for i, entry in ipairs(levelList) do
		local b = button(entry.title, screenWidth / 2, LEVEL_ROW_Y + (i - 1) * LEVEL_ROW_STEP,
		                 function() startLevel(i) end, nil, width)
		b.level, b.locked = entry, not levelOpen(i)
	end
	button("<", 40, 40, showTitle, "BUTTON_SMALL")
end

-- Takes the level off the field: its objects leave the physics world and the screen, its glider trails
-- and particles go. "loadLevel" with no level text kept does just that and builds nothing.
local function clearLevel()
	pcall(loadLevel)
	objects.world, objects.joints = {}, {}
	blocks, blocksLeft, flying, aim = {}, 0, nil, nil
end

-- The way out of a level being played, or of its result, to the level list.
local function leaveLevel()
	clearLevel()
	showLevels()
end

-- The y of a panel's bottom row of buttons.
local function panelBottomRowY()
	return screenHeight / 2 + PANEL_HEIGHT / 2 - PANEL_MARGIN - BUTTON_HEIGHT / 2
end

function pauseGame()
	screen = "paused"
	setPhysicsEnabled(false)
	buttons = {}
	button("RESUME", screenWidth / 2, panelBottomRowY() - BUTTON_HEIGHT - 2 * PANEL_MARGIN, function()
		screen = "play"
		buttons = { pauseButton() }
		setPhysicsEnabled(true)
	end)
	button("MENU", screenWidth / 2, panelBottomRowY(), leaveLevel)
end

function pauseButton()
	return { label = "II", x = screenWidth - 30, y = 30, w = 40, h = 40, sprite = "BUTTON_SMALL", action = pauseGame }
end

-- The help page opens in a web view over the game; the page closes itself through the bridge. The
-- first page loads the web view's toolkit, which holds the game for seconds: so the tap only asks for
-- the page and the loading sign is drawn on that frame, and the view is made at the next frame, while
-- the sign is on the screen. The sign stays until the page shows or fails.
function openHelp()
	if help or not WebView then return end
	help = "asked"
end

function closeHelp()
	if helpView then
		helpView:delete()
		helpView = nil
	end
	help = nil
end

local function makeHelpView()
	help = "loading"
	-- A web view's size is in the handset's portrait points; the game is landscape, so a view 40
	-- points in from the sides and 20 from the top and bottom gives its width and height swapped.
	helpView = WebView.new(40, 20, screenHeight - 40, screenWidth - 80)
	-- The page may call only what this table holds: its button calls close().
	_G.helpBridge = { close = closeHelp }
	helpView:allowCallsFromJavaScript("helpBridge")
	helpView:setOnPageLoadedCallback(function(view, loaded)
		if not loaded then return closeHelp() end
		help = "shown"
		view:show()
	end)
	helpView:loadLocalPage("data_iphone/help/help.html")
end

-- Levels -------------------------------------------------------------------------------------------

function startLevel(index)
	levelIndex = index
	level = levelList[index]
	screen = "loading"
	buttons = {}
	loadLevelFile(levelPath .. "/" .. level.file, level.key)
end

local function totalScore()
	return scoreTable.blocks.score + bonusScore
end

-- The clocks of a level's end (see SETTLE_SECONDS) start again when it is built and at each launch.
local function startSettling()
	restTime, settleTime, scoreQuietTime, restScore = 0, 0, 0, nil
end

-- Called every frame once every glider is spent and the last has come to rest: whether the level is over.
local function settled(dt)
	restTime = restTime + dt
	settleTime = hasMovingObjects and 0 or settleTime + dt
	local score = totalScore()
	if score == restScore then
		scoreQuietTime = scoreQuietTime + dt
	else
		restScore, scoreQuietTime = score, 0
	end
	return settleTime > SETTLE_SECONDS or scoreQuietTime >= SCORE_QUIET_SECONDS or restTime >= SETTLE_LIMIT_SECONDS
end

-- Makes one object of the level from its definition in blockTable.
local function createObject(name, entry)
	local def = blockTable.definitions[entry.definition]
	if not def then return end
	local friction, restitution = blockTable.friction, blockTable.restitution
	if def.shape == "circle" then
		createCircle(name, def.sprite, entry.x, entry.y, def.radius, def.density, friction, restitution, false, 2)
	elseif def.shape == "polygon" then
		clearVertices()
		for _, p in ipairs(def.points) do addVertex(p[1], p[2]) end
		createPolygon(name, def.sprite, entry.x, entry.y, 0, 0, def.density, friction, restitution, true, false, 2)
	else
		createBox(name, def.sprite, entry.x, entry.y, def.width, def.height, def.density, friction, restitution,
		          true, false, 2)
	end
	if entry.angle and entry.angle ~= 0 then setRotation(name, entry.angle) end
	local object = objects.world[name]
	object.material = def.material
	object.definition = entry.definition
	if def.material ~= "immovable" then setMaterial(name, def.material) end
	-- Rock and wood surfaces show their texture through the block's shape.
	if def.material == "wood" then setTexture(name, "texture_wood") end
	if def.material == "rock" or def.material == "immovable" then setTexture(name, "texture_rock") end
	if def.strength then
		object.strength = def.strength
		object.defence = def.defence or 0
		blocks[name] = def
		blocksLeft = blocksLeft + 1
	end
end

-- Builds the loaded level: ground, blocks and joints, then starts the physics. False when the kept
-- text gave no level: "loadLevel" reports a text that fails to run only by leaving "loadedObjects" as
-- it was, so it is cleared first.
local function buildLevel()
	loadedObjects = nil
	loadLevel()
	if type(loadedObjects) ~= "table" or type(loadedObjects.world) ~= "table" then return false end
	objects.world = {}
	objects.joints = {}
	scoreTable = { blocks = { score = 0 } }
	blocks, blocksLeft, bonusScore = {}, 0, 0
	flying, aim, gliderNumber = nil, nil, 0
	startSettling()
	setTheme(loadedObjects.theme or "meadow")
	setLevelLimits(-20, 0, 60, 0)
	-- The ground: a wide static box whose top is y = 0; the theme draws it.
	createBox("ground", "", 20, 0.6, 200, 1, 0, 0.8, 0, true, false, 0)
	objects.world.ground.material = "immovable"
	for name, entry in pairs(loadedObjects.world) do createObject(name, entry) end
	for _, joint in pairs(loadedObjects.joints or {}) do createJoint(joint) end
	glidersLeft = (loadedObjects.counts and loadedObjects.counts.gliders) or 3
	launcher = loadedObjects.gliderCameraData or { x = 2, y = -3 }
	screen = "play"
	buttons = { pauseButton() }
	demoStats.level, demoStats.score, demoStats.blocksBroken, demoStats.gliders = level.title, 0, 0, 0
	setPhysicsEnabled(true)
	return true
end

-- Saved progress ------------------------------------------------------------------------------------
-- A documents folder that is full or cannot be written costs a save, never the game: the player hears
-- of it once, the game plays on, and the next save that works writes everything, since each save
-- writes the whole table.

local NOTICE_SECONDS = 5
local notice = nil            -- the text of the banner at the top of the screen, while it shows
local noticeTime = 0
local saveFailing = false     -- the last save failed; the player has been told

local function showNotice(text)
	notice = text
	noticeTime = NOTICE_SECONDS
end

local function saveSettings()
	local saved = pcall(saveLuaFile, "settings.lua", "settings", true)
	if saved then
		saveFailing = false
	elseif not saveFailing then
		saveFailing = true
		showNotice("PROGRESS COULD NOT BE SAVED")
	end
end

-- A level that cannot be loaded (the server refused it or could not be reached, its text was refused
-- or gave no level) costs the player that level, never the game: the banner says so and the level
-- list is back.
local function levelFailed()
	showNotice("LEVEL COULD NOT BE LOADED")
	showLevels()
end

-- Builds the level whose text is kept. A level that fails halfway is cleared again, so no half-built
-- level stays behind the list.
local function startLoadedLevel()
	local ok, built = pcall(buildLevel)
	if ok and built then return end
	if not ok then clearLevel() end
	levelFailed()
end

-- Lets postHighscore report the board's category again, once the service has signed the player in.
local function postAgain(category)
	local boards = gameCenter and gameCenter.leaderboards
	if type(boards) == "table" and type(boards[category]) == "table" then boards[category].posted = false end
end

local function finishLevel()
	setPhysicsEnabled(false)
	screen = "result"
	local score = totalScore()
	local limits = starTable and starTable[level.key] or { 1, 2, 3 }
	resultStars = 0
	for _, limit in ipairs(limits) do
		if score >= limit then resultStars = resultStars + 1 end
	end
	local best = settings.progress[level.key] or { score = 0, stars = 0 }
	local newBest = score > best.score
	if newBest then best.score = score end
	-- A record saved before stars were kept has none: it counts as 0 stars, as on the level list.
	if resultStars > (best.stars or 0) then best.stars = resultStars end
	settings.progress[level.key] = best
	saveSettings()
	-- The service takes one score a board until the player signs in again, unless "posted" is cleared:
	-- a new best is posted at once, and the total it raises with it.
	if newBest then postAgain(level.key) end
	postHighscore(level.key, score, false)
	-- The total board adds up the best score of every level; clearing all of them earns an achievement.
	local total, cleared = 0, 0
	for _, entry in ipairs(levelList) do
		local progress = settings.progress[entry.key]
		if progress then
			total = total + progress.score
			if (progress.stars or 0) > 0 then cleared = cleared + 1 end
		end
	end
	if newBest then postAgain("total") end
	postHighscore("total", total, false)
	if cleared == #levelList then unlockAchievement("all_levels", "") end
	if resultStars == 3 then unlockAchievement("three_stars", "") end
	if resultStars > 0 then res.playAudio("star", 1, false, 0) end
	demoStats.score = score
	-- MENU and then NEXT or AGAIN side by side along the bottom of the panel, below the stars.
	buttons = {}
	local width = (PANEL_WIDTH - 3 * PANEL_MARGIN) / 2
	local offset = (width + PANEL_MARGIN) / 2
	button("MENU", screenWidth / 2 - offset, panelBottomRowY(), leaveLevel, nil, width)
	local nextIndex = resultStars > 0 and levelList[levelIndex + 1] and levelIndex + 1
	button(nextIndex and "NEXT" or "AGAIN", screenWidth / 2 + offset, panelBottomRowY(), function()
		clearLevel()
		startLevel(nextIndex or levelIndex)
	end, nil, width)
end

-- Gliders ------------------------------------------------------------------------------------------

local function toScreen(x, y)
	return (x * SCALE - CAMERA_X), (y * SCALE - CAMERA_Y)
end

local function launch(dx, dy)
	local vx, vy = dx * LAUNCH_PER_PIXEL, dy * LAUNCH_PER_PIXEL
	local speed = math.sqrt(vx * vx + vy * vy)
	if speed < 3 then return end
	if speed > LAUNCH_MAX then vx, vy = vx * LAUNCH_MAX / speed, vy * LAUNCH_MAX / speed end
	gliderNumber = gliderNumber + 1
	glidersLeft = glidersLeft - 1
	local name = "glider" .. gliderNumber
	createCircle(name, "GLIDER", launcher.x, launcher.y, GLIDER_RADIUS, GLIDER_DENSITY, 0.5, 0.2, true, 5)
	objects.world[name].material = "glider"
	objects.world[name].damageFactors = "glider"
	setVelocity(name, vx, vy)
	flying, flightTime, trailTime = name, 0, 0
	startSettling()
	startNewTrajectory()
	res.playAudio("launch", 1, false, 0)
	demoStats.gliders = gliderNumber
end

-- Aiming: press near the waiting glider, pull back, let go.
local function handleAiming(touch, pressed, released)
	if glidersLeft <= 0 or flying then return end
	local gx, gy = toScreen(launcher.x, launcher.y)
	if pressed and (touch.x - gx) ^ 2 + (touch.y - gy) ^ 2 < 60 * 60 then
		aim = { x = touch.x, y = touch.y }
	elseif aim and released then
		launch(gx - lastTouch.x, gy - lastTouch.y)
		aim = nil
	elseif aim then
		aim.x, aim.y = touch.x, touch.y
	end
end

-- A joint described as going back and forth turns its motor round at a limit only when the scripts ask
-- the host to check (checkJointLimits): every such joint is checked every frame of play.
local function runMachines()
	for name, joint in pairs(objects.joints) do
		if joint.backAndForth == true then checkJointLimits(name) end
	end
end

local function followFlight(dt)
	if not flying then return end
	local glider = objects.world[flying]
	flightTime = flightTime + dt
	trailTime = trailTime + dt
	if trailTime > 0.04 then
		trailTime = 0
		addToTrajectory(1, glider.x * SCALE, glider.y * SCALE)
	end
	local vx, vy = glider.xVel or 0, glider.yVel or 0
	if glider.frozen or flightTime > 6 or (flightTime > 0.5 and vx * vx + vy * vy < 0.5) then
		flying = nil
	end
end

-- Called by the host after every physics step: blocks whose strength ran out break here, outside
-- the contact callbacks, where objects may be removed.
function removeBlocks()
	for name, def in pairs(blocks) do
		local object = objects.world[name]
		if object.strength and object.strength <= 0 then
			blocks[name] = nil
			blocksLeft = blocksLeft - 1
			bonusScore = bonusScore + BREAK_BONUS
			demoStats.blocksBroken = demoStats.blocksBroken + 1
			local kind = def.material == "rock" and "chips_rock" or def.material == "snow" and "snow_burst" or "chips_wood"
			local w, h = (def.width or def.radius * 2) * SCALE, (def.height or def.radius * 2) * SCALE
			particles.addParticles(kind, 14, object.x * SCALE, object.y * SCALE, w, h, object.angle or 0, false, true)
			res.playAudio(def.material == "rock" and "break_rock" or "break_wood", 1, false, 0)
			removeObject(name)
			if not firstBreakEarned then
				firstBreakEarned = true
				unlockAchievement("first_break", "")
			end
		end
	end
end

local function playHit(material, impact)
	if soundCooldown > 0 or impact < 2 then return end
	soundCooldown = 0.08
	local clip = ({ wood = "hit_wood", rock = "hit_rock", light = "hit_light", snow = "hit_snow" })[material]
	if clip then res.playAudio(clip, math.min(1, impact / 20), false, 0) end
end

-- A glider hit something: the host already took the damage off the block; the player scores it.
function gliderCollision(glider, other, impact, damage)
	local target = objects.world[other]
	if damage > 0 then bonusScore = bonusScore + damage * 10 end
	if target then
		playHit(target.material, impact)
		if impact > 4 and target.x then
			particles.addParticles("sparks", 6, target.x * SCALE, target.y * SCALE, 10, 10, 0, false, true)
			addPuffToTrajectory(1, objects.world[glider].x * SCALE, objects.world[glider].y * SCALE)
		end
	end
end

function blockCollision(first, second, impact, hit)
	local a = objects.world[first]
	if hit and a then playHit(a.material, impact) end
end

-- Drawing ------------------------------------------------------------------------------------------

local function drawText(text, x, y, vertical, horizontal)
	setRenderState(0, 0, 1, 1, 0)
	res.drawString("", text, x, y, vertical or "VCENTER", horizontal or "HCENTER")
end

-- A locked button is drawn under a dark veil.
local function drawButtons()
	for _, b in ipairs(buttons) do
		setRenderState(0, 0, 1, 1, 0)
		res.drawSprite(b.sprite, b.x - b.w / 2, b.y - b.h / 2, "TOP", "LEFT", b.w, b.h)
		drawText(b.label, b.x, b.y)
		if b.locked then
			drawRect(0, 0, 0, 0.45, b.x - b.w / 2, b.y - b.h / 2, b.x + b.w / 2, b.y + b.h / 2, false)
		end
	end
end

-- A padlock centred on x, y: a grey shackle over a golden body with a dark keyhole.
local function drawPadlock(x, y)
	setRenderState(0, 0, 1, 1, 0)
	drawRectLines(x - 5, y - 9, x + 5, y, 0, 0.85, 0.85, 0.9, 1)
	drawRectLines(x - 4, y - 8, x + 4, y, 0, 0.85, 0.85, 0.9, 1)
	drawRect(0.9, 0.72, 0.25, 1, x - 8, y - 2, x + 8, y + 10, false)
	drawRect(0.25, 0.15, 0.05, 1, x - 1, y + 1, x + 1, y + 6, false)
end

-- Beside each level's button: its best stars, or a padlock while it is locked.
local function drawLevelMarks()
	for _, b in ipairs(buttons) do
		local x = b.x + b.w / 2 + BESIDE_BUTTON
		if b.locked then
			drawPadlock(x + STAR_STEP, b.y)
		elseif b.level then
			local best = settings.progress[b.level.key]
			for s = 1, 3 do
				if best and (best.stars or 0) >= s then
					setRenderState(0, 0, 1, 1, 0)
					res.drawSprite("STAR_SMALL", x + (s - 1) * STAR_STEP, b.y)
				end
			end
		end
	end
end

-- Joints have no pictures of their own: a dark line joins the two ends the host publishes.
local function drawJoints()
	setRenderState(0, 0, 1, 1, 0)
	for _, joint in pairs(objects.joints or {}) do
		if joint.x1 and joint.type ~= 5 then
			local x1, y1 = toScreen(joint.x1, joint.y1)
			local x2, y2 = toScreen(joint.x2, joint.y2)
			drawLine2D(x1, y1, x2, y2, 2, 60, 40, 30, 255)
		end
	end
end

local function drawScene()
	drawBackgroundNative()
	drawGameNative()
	drawJoints()
	drawForegroundNative()
	drawParticlesNative()
end

local function drawHud()
	drawText("SCORE " .. math.floor(totalScore()), 12, 14, "TOP", "LEFT")
	drawText("GLIDERS " .. glidersLeft, 12, 34, "TOP", "LEFT")
	if glidersLeft > 0 and not flying then
		local gx, gy = toScreen(launcher.x, launcher.y)
		if aim then
			drawLine2D(gx, gy, aim.x, aim.y, 3, 255, 240, 200, 220)
			gx, gy = aim.x, aim.y
		end
		setRenderState(0, 0, 1, 1, 0)
		res.drawSprite("GLIDER", gx, gy)
	end
end

local function drawBanner(text, r, g, b)
	drawRect(r, g, b, 1, 0, 0, screenWidth, BANNER_HEIGHT, false)
	drawText(text, screenWidth / 2, BANNER_HEIGHT / 2)
end

-- A dark red banner across the top of the screen, over everything else.
local function drawNotice(dt)
	if not notice then return end
	noticeTime = noticeTime - dt
	if noticeTime <= 0 then
		notice = nil
		return
	end
	drawBanner(notice, 0.6, 0.1, 0.1)
end

-- While the help page is coming, a banner in the panels' dark blue says so.
local function drawHelpSign()
	if help == "asked" or help == "loading" then drawBanner("LOADING HELP...", 20 / 255, 30 / 255, 60 / 255) end
end

local function drawPanel(title)
	setRenderState(0, 0, 1, 1, 0)
	res.drawSprite("PANEL", screenWidth / 2, screenHeight / 2)
	drawText(title, screenWidth / 2, screenHeight / 2 - 70)
end

-- The frame ----------------------------------------------------------------------------------------

-- Touches arrive as a table keyed by touch identity; the game follows the first finger.
local function firstTouch()
	for _, t in pairs(touches) do return t end
end

local function handleInput()
	local touch = firstTouch()
	local pressed = touchcount > 0 and lastTouchCount == 0
	local released = touchcount == 0 and lastTouchCount > 0
	lastTouchCount = touchcount
	if pressed then
		for _, b in ipairs(buttons) do
			if not b.locked and math.abs(touch.x - b.x) <= b.w / 2 and math.abs(touch.y - b.y) <= b.h / 2 then
				res.playAudio("click", 1, false, 0)
				b.action()
				return
			end
		end
	end
	if screen == "play" then handleAiming(touch or lastTouch, pressed, released) end
	if touch then lastTouch = { x = touch.x, y = touch.y } end
end

function update(dt)
	gameTimer = (gameTimer or 0) + dt
	soundCooldown = math.max(0, soundCooldown - dt)
	setWorldScale(screenHeight / 320)
	-- The frame before drew the help's loading sign, so the seconds the view may take show it.
	if help == "asked" and not pcall(makeHelpView) then closeHelp() end
	handleInput()
	updateThemeSprite(dt)

	if screen == "loading" then
		local status = getLoadStatus()
		if status.status == 1 or status.status == 2 or status.status == 3 then
			startLoadedLevel()
		elseif status.status == -1 then
			levelFailed()
		end
	elseif screen == "play" then
		runMachines()
		followFlight(dt)
		demoStats.score = totalScore()
		if blocksLeft == 0 then
			finishLevel()
		elseif glidersLeft == 0 and not flying then
			if settled(dt) then finishLevel() end
		end
	end

	drawScene()
	if screen == "title" then
		drawText("BLOCK GLIDER", screenWidth / 2, screenHeight * 0.25)
		drawText("PULL THE GLIDER BACK AND LET GO", screenWidth / 2, screenHeight * 0.36)
	elseif screen == "levels" then
		drawText("CHOOSE A LEVEL", screenWidth / 2, 40)
	elseif screen == "loading" then
		drawText("LOADING", screenWidth / 2, screenHeight / 2)
	elseif screen == "play" then
		drawHud()
	elseif screen == "paused" then
		drawHud()
		drawPanel("PAUSED")
	elseif screen == "result" then
		drawPanel(resultStars > 0 and "LEVEL CLEAR!" or "TRY AGAIN")
		drawText("SCORE " .. math.floor(totalScore()), screenWidth / 2, screenHeight / 2 - 40)
		for s = 1, 3 do
			if s <= resultStars then
				setRenderState(0, 0, 1, 1, 0)
				res.drawSprite("STAR", screenWidth / 2 + (s - 2) * 46, screenHeight / 2 - 5)
			end
		end
	end
	drawButtons()
	drawLevelMarks()
	if popUp and popUpTime > 0 then
		popUpTime = popUpTime - dt
		drawText("ACHIEVEMENT: " .. popUp, screenWidth / 2, screenHeight - 20)
	end
	drawHelpSign()
	drawNotice(dt)
end
