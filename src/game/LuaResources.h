// The scripts' face of the resource manager: the global "res" with its 44 functions.
#pragma once

#include "game/Resources.h"
#include "lua/LuaObject.h"

namespace gr
{
class Context;
}

namespace game
{

/**
 * Embeds the one Resources and publishes this object's table as the global
 * "res". Typed functions convert their arguments strictly by position; raw
 * ones read the stack themselves for their optional arguments and defaults.
 * Every script number turned into an integer goes through scriptInt.
 * Once this object is destroyed, a call through "res" raises a Lua error.
 */
class LuaResources : public lua::LuaObject
{
public:
	LuaResources(lua::LuaState* state, gr::Context* context);
	~LuaResources() override;

	Resources* getResources() { return &m_resources; }

	/** The host's volume keys use these two as well. */
	void setMasterVolume(float volume);
	float getMasterVolume();

	// Typed functions.
	void setPath(lang::String path);
	void createAudioOutput(float channels, float bitsPerSample, float samplesPerSecond);
	void createAudioInput(float channels, float bitsPerSample, float samplesPerSecond);
	void releaseSpriteSheet(lang::String fileName);
	void releaseCompoSpriteSet(lang::String fileName);
	void releaseFont(lang::String fileName);
	void releaseTextGroupSet(lang::String fileName);
	void loadLocale(lang::String textGroupSet, lang::String language);
	void useLocale(lang::String locale);
	void useFont(lang::String fontName);
	void setClipRect(float x, float y, float width, float height);
	lang::String getString(lang::String textGroupSet, lang::String textId);
	void stopAudio(lang::String name);
	void stopAllAudio();
	float getStringWidth(lang::String text);
	float getFontMaxAscending();
	float getFontMaxDescending();
	float getFontLeading();
	float getFontTracking();
	float getFontHeight();
	lang::String getLocale();
	void startAudioOutput();
	void stopAudioOutput();
	void startAudioInput();
	void stopAudioInput();
	void setTrackVolume(float volume, float track);
	float getTrackVolume(float track);
	bool openURL(lang::String url);

	// Raw functions: they read the stack and return the number of results pushed.
	int createSpriteSheet(lua::LuaState* state);
	int createCompoSpriteSet(lua::LuaState* state);
	int createBitmapFont(lua::LuaState* state);
	int createSystemFont(lua::LuaState* state);
	int createTextGroupSet(lua::LuaState* state);
	int createAudio(lua::LuaState* state);
	int drawSprite(lua::LuaState* state);
	int drawString(lua::LuaState* state);
	int playAudio(lua::LuaState* state);
	int isAudioPlaying(lua::LuaState* state);
	int getSpriteBounds(lua::LuaState* state);
	int getSpritePivot(lua::LuaState* state);
	int getCompoSpriteBounds(lua::LuaState* state);
	int getCompoSpriteData(lua::LuaState* state);

private:
	Resources m_resources;

	void registerFunctions();
	/** The file name and reload flag of the create functions. */
	static lang::String createArguments(lua::LuaState* state, bool* reload);
	/** The name of the metric functions: position 1 for one argument, else 2 (the colon form). */
	static lang::String metricName(lua::LuaState* state);
};

} // game
