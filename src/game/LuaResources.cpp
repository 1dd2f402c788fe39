// The scripts' face of the resource manager: construction, registration and the typed functions.
#include "game/LuaResources.h"

#include "game/ScriptNumber.h"
#include "pf/Launcher.h"

namespace game
{

namespace
{
// The global through which scripts reach every function that registerFunctions binds.
const char* const GLOBAL_NAME = "res";
} // namespace

// m_resources is built with the same graphics context that its drawing, sheets and fonts use. The
// functions are registered before the table is set as the global, so the global holds all of them
// when it first appears.
LuaResources::LuaResources(lua::LuaState* state, gr::Context* context) : lua::LuaObject(state), m_resources(context)
{
	registerFunctions();
	state->getGlobals().setObject(GLOBAL_NAME, this);
}

LuaResources::~LuaResources() {}

void LuaResources::registerFunctions()
{
	// Each string here is the name scripts call; a method that is not listed is unreachable from
	// scripts even though it exists on this class.
	registerMethod("setPath", this, &LuaResources::setPath);
	registerRawMethod("createSpriteSheet", this, &LuaResources::createSpriteSheet);
	registerRawMethod("createCompoSpriteSet", this, &LuaResources::createCompoSpriteSet);
	registerRawMethod("createBitmapFont", this, &LuaResources::createBitmapFont);
	registerRawMethod("createSystemFont", this, &LuaResources::createSystemFont);
	registerRawMethod("createTextGroupSet", this, &LuaResources::createTextGroupSet);
	registerMethod("createAudioOutput", this, &LuaResources::createAudioOutput);
	registerMethod("createAudioInput", this, &LuaResources::createAudioInput);
	registerRawMethod("createAudio", this, &LuaResources::createAudio);
	registerMethod("releaseSpriteSheet", this, &LuaResources::releaseSpriteSheet);
	registerMethod("releaseCompoSpriteSet", this, &LuaResources::releaseCompoSpriteSet);
	registerMethod("releaseFont", this, &LuaResources::releaseFont);
	registerMethod("releaseTextGroupSet", this, &LuaResources::releaseTextGroupSet);
	registerMethod("loadLocale", this, &LuaResources::loadLocale);
	registerMethod("useLocale", this, &LuaResources::useLocale);
	registerMethod("useFont", this, &LuaResources::useFont);
	registerRawMethod("drawSprite", this, &LuaResources::drawSprite);
	// drawCompoSprite shares drawSprite's handler because Resources::drawSprite looks the name up
	// in the one sprite-name table and draws a sheet sprite or a composite by the kind it finds.
	// Either script name therefore draws either kind.
	registerRawMethod("drawCompoSprite", this, &LuaResources::drawSprite);
	registerRawMethod("drawString", this, &LuaResources::drawString);
	registerMethod("setClipRect", this, &LuaResources::setClipRect);
	registerMethod("getString", this, &LuaResources::getString);
	registerRawMethod("playAudio", this, &LuaResources::playAudio);
	registerMethod("stopAudio", this, &LuaResources::stopAudio);
	registerMethod("stopAllAudio", this, &LuaResources::stopAllAudio);
	registerRawMethod("isAudioPlaying", this, &LuaResources::isAudioPlaying);
	registerRawMethod("getSpriteBounds", this, &LuaResources::getSpriteBounds);
	registerRawMethod("getSpritePivot", this, &LuaResources::getSpritePivot);
	registerRawMethod("getCompoSpriteBounds", this, &LuaResources::getCompoSpriteBounds);
	registerRawMethod("getCompoSpriteData", this, &LuaResources::getCompoSpriteData);
	registerMethod("getStringWidth", this, &LuaResources::getStringWidth);
	registerMethod("getFontMaxAscending", this, &LuaResources::getFontMaxAscending);
	registerMethod("getFontMaxDescending", this, &LuaResources::getFontMaxDescending);
	registerMethod("getFontLeading", this, &LuaResources::getFontLeading);
	registerMethod("getFontTracking", this, &LuaResources::getFontTracking);
	registerMethod("getFontHeight", this, &LuaResources::getFontHeight);
	registerMethod("getLocale", this, &LuaResources::getLocale);
	registerMethod("startAudioOutput", this, &LuaResources::startAudioOutput);
	registerMethod("stopAudioOutput", this, &LuaResources::stopAudioOutput);
	registerMethod("startAudioInput", this, &LuaResources::startAudioInput);
	registerMethod("stopAudioInput", this, &LuaResources::stopAudioInput);
	registerMethod("setMasterVolume", this, &LuaResources::setMasterVolume);
	registerMethod("setTrackVolume", this, &LuaResources::setTrackVolume);
	registerMethod("getTrackVolume", this, &LuaResources::getTrackVolume);
	registerMethod("openURL", this, &LuaResources::openURL);
}

// The volume is passed on unchanged; this layer does no range check of its own.
void LuaResources::setMasterVolume(float volume)
{
	m_resources.setMasterVolume(volume);
}

float LuaResources::getMasterVolume()
{
	return m_resources.getMasterVolume();
}

void LuaResources::setPath(lang::String path)
{
	m_resources.setPath(path);
}

// Each script number goes through scriptInt in the order of the format's fields, so a call (2, 16,
// 44100) gives a format of 2 channels, 16 bits per sample and 44100 samples per second.
void LuaResources::createAudioOutput(float channels, float bitsPerSample, float samplesPerSecond)
{
	const audio::AudioFormat format = {scriptInt(channels), scriptInt(bitsPerSample), scriptInt(samplesPerSecond)};
	m_resources.createAudioOutput(format);
}

// This uses the same conversion as createAudioOutput, here for the input side.
void LuaResources::createAudioInput(float channels, float bitsPerSample, float samplesPerSecond)
{
	const audio::AudioFormat format = {scriptInt(channels), scriptInt(bitsPerSample), scriptInt(samplesPerSecond)};
	m_resources.createAudioInput(format);
}

void LuaResources::releaseSpriteSheet(lang::String fileName)
{
	m_resources.releaseSpriteSheet(fileName);
}

void LuaResources::releaseCompoSpriteSet(lang::String fileName)
{
	m_resources.releaseCompoSpriteSet(fileName);
}

void LuaResources::releaseFont(lang::String fileName)
{
	m_resources.releaseFont(fileName);
}

void LuaResources::releaseTextGroupSet(lang::String fileName)
{
	m_resources.releaseTextGroupSet(fileName);
}

void LuaResources::loadLocale(lang::String textGroupSet, lang::String language)
{
	m_resources.loadLocale(textGroupSet, language);
}

void LuaResources::useLocale(lang::String locale)
{
	m_resources.useLocale(locale);
}

void LuaResources::useFont(lang::String fontName)
{
	m_resources.useFont(fontName);
}

// Rect takes the two corners, not a size: x 10, y 20, width 100 and height 50 give the corners
// (10, 20) and (110, 70). With x 0.6 and width 0.6, the far edge is scriptInt(1.2), which can
// differ from adding two separately truncated parts.
void LuaResources::setClipRect(float x, float y, float width, float height)
{
	// The far edges are summed as floats first, then truncated like the near ones.
	m_resources.setClipRect(gr::Rect(scriptInt(x), scriptInt(y), scriptInt(x + width), scriptInt(y + height)));
}

// The script gets its own String built from the reference that Resources returns, so a later
// locale change cannot alter a text the script already holds.
lang::String LuaResources::getString(lang::String textGroupSet, lang::String textId)
{
	return m_resources.getString(textGroupSet, textId);
}

void LuaResources::stopAudio(lang::String name)
{
	m_resources.stopAudio(name);
}

void LuaResources::stopAllAudio()
{
	m_resources.stopAllAudio();
}

// A first unit of 0 and a count of WHOLE_TEXT measure the whole text in the current font. The
// integer width becomes a float because script numbers are floats here.
float LuaResources::getStringWidth(lang::String text)
{
	return static_cast<float>(m_resources.getStringWidth(text, 0, IFont::WHOLE_TEXT));
}

float LuaResources::getFontMaxAscending()
{
	return static_cast<float>(m_resources.getFontMaxAscending());
}

float LuaResources::getFontMaxDescending()
{
	return static_cast<float>(m_resources.getFontMaxDescending());
}

float LuaResources::getFontLeading()
{
	return static_cast<float>(m_resources.getFontLeading());
}

float LuaResources::getFontTracking()
{
	return static_cast<float>(m_resources.getFontTracking());
}

// Like the other font metrics, the current font's height crosses to the script as a float.
float LuaResources::getFontHeight()
{
	return static_cast<float>(m_resources.getFontHeight());
}

lang::String LuaResources::getLocale()
{
	return m_resources.getLocale();
}

void LuaResources::startAudioOutput()
{
	m_resources.startAudioOutput();
}

void LuaResources::stopAudioOutput()
{
	m_resources.stopAudioOutput();
}

void LuaResources::startAudioInput()
{
	m_resources.startAudioInput();
}

void LuaResources::stopAudioInput()
{
	m_resources.stopAudioInput();
}

// The script passes the volume first, then the track. Only the track goes through scriptInt; the
// volume, for example 0.5, stays a float.
void LuaResources::setTrackVolume(float volume, float track)
{
	m_resources.setTrackVolume(volume, scriptInt(track));
}

// The track uses the same conversion as setTrackVolume, so both functions address the same track
// for the same script number.
float LuaResources::getTrackVolume(float track)
{
	return m_resources.getTrackVolume(scriptInt(track));
}

// The script receives the launcher's result as a boolean.
bool LuaResources::openURL(lang::String url)
{
	// One launcher per call, gone again when the call returns or throws.
	lang::Ptr<pf::Launcher> launcher = new pf::Launcher();
	return launcher->openURL(url);
}

} // game
