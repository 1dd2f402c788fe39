// The script functions that the host and the application call by name in the host's table, kept in one place.
#pragma once

/** The game's logic script, which defines the functions below; a missing one is reported under its name. */
inline const char GAME_LOGIC_SCRIPT[] = "gamelogic.lua";

namespace scriptfunction
{

// Start-up and end.
inline const char UPDATE_VALUES[] = "updateValues";
inline const char CREATE_START_UP_ASSETS[] = "createStartUpAssets";
inline const char CALCULATE_PLAYTIME[] = "calculatePlaytime";
// The frame and the physics step.
inline const char UPDATE[] = "update";
inline const char REMOVE_BLOCKS[] = "removeBlocks";
inline const char GLIDER_COLLISION[] = "gliderCollision";
inline const char BLOCK_COLLISION[] = "blockCollision";
// Activation.
inline const char GAME_PAUSED[] = "gamePaused";
inline const char GAME_RESUMED[] = "gameResumed";
// The game service.
inline const char ENABLE_GAME_CENTER[] = "enableGameCenter";
inline const char DISABLE_GAME_CENTER[] = "disableGameCenter";
inline const char HIDE_LOADING_INIT_GAME_CENTER[] = "hideLoadingInitGameCenter";
inline const char HIDE_LOADING_ACHIEVEMENTS[] = "hideLoadingAchievements";
inline const char HIDE_LOADING_LEADERBOARDS[] = "hideLoadingLeaderboards";
inline const char SHOW_ACHIEVEMENT_POP_UP[] = "showAchievementPopUp";
inline const char SET_INDICATOR_POSITIONS[] = "setIndicatorPositions";
// Platform services.
inline const char SHOW_SYSTEM_POPUP[] = "showSystemPopup";

/** Every name above: the README's list of called script functions follows it. */
inline const char* const ALL[] = {UPDATE_VALUES, CREATE_START_UP_ASSETS, CALCULATE_PLAYTIME, UPDATE, REMOVE_BLOCKS,
	GLIDER_COLLISION, BLOCK_COLLISION, GAME_PAUSED, GAME_RESUMED, ENABLE_GAME_CENTER, DISABLE_GAME_CENTER,
	HIDE_LOADING_INIT_GAME_CENTER, HIDE_LOADING_ACHIEVEMENTS, HIDE_LOADING_LEADERBOARDS, SHOW_ACHIEVEMENT_POP_UP,
	SET_INDICATOR_POSITIONS, SHOW_SYSTEM_POPUP};

/** The asset profile function, which the scripts store in the table "assets", not in the host's. */
inline const char SELECT_PROFILE[] = "selectprofile";

} // scriptfunction
