// The game's manager of named resources: sheets, composite sprites, fonts, texts, audio and the current font.
#pragma once

#include "audio/AudioClip.h"
#include "audio/AudioFormat.h"
#include "audio/AudioInput.h"
#include "audio/AudioOutput.h"
#include "game/CompoSpriteSet.h"
#include "game/IFont.h"
#include "game/SpriteProvider.h"
#include "game/SpriteSheet.h"
#include "game/TextGroupSet.h"
#include "gr/Rect.h"
#include "io/PathName.h"
#include "lang/Exception.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr
{
class Context;
}

namespace game
{

class CompoSprite;
class Sprite;

/**
 * Files below one resource folder are loaded into caches keyed by the file's
 * base name, so two files with the same base name share an entry. Every
 * sprite and composite sprite is also known by its own name through one
 * sprite-name table, so it can be measured and drawn without naming its
 * sheet. Unknown keys and names are not errors: gets give null or 0, draws
 * draw nothing, releases do nothing.
 *
 * Nothing here keeps a pointer into a released object: the sprite-name
 * entries and the current font hold what they point into.
 */
class Resources : public lang::Object, public SpriteProvider
{
public:
	/** One name of the sprite-name table. */
	struct SpriteEntry
	{
		enum Kind
		{
			NONE = 0,
			SPRITE = 1,
			COMPO_SPRITE = 2
		};

		int kind;
		lang::String setName;
		void* object;                  // the Sprite (kind 1) or CompoSprite (kind 2)
		lang::Ptr<lang::Object> owner; // keeps object alive: its sheet, or the composite itself

		SpriteEntry() : kind(NONE), object(nullptr) {}
	};

	/** Corner of the clip rectangle before the first setClipRect. */
	static const int INITIAL_CLIP_EXTENT = 10000;

	explicit Resources(gr::Context* context);
	~Resources() override;

	Resources(const Resources&) = delete;
	Resources& operator=(const Resources&) = delete;

	// Names, caches and sprites.
	void setPath(const lang::String& path);
	SpriteSheet* createSpriteSheet(const lang::String& fileName, bool reload);
	CompoSpriteSet* createCompoSpriteSet(const lang::String& fileName, bool reload);
	IFont* createBitmapFont(const lang::String& fileName, bool reload);
	/** There are no system fonts: always null, caches nothing. */
	IFont* createSystemFont(const lang::String& fileName, bool reload);
	TextGroupSet* createTextGroupSet(const lang::String& fileName, bool reload);
	void releaseSpriteSheet(const lang::String& fileName);
	void releaseCompoSpriteSet(const lang::String& fileName);
	void releaseFont(const lang::String& fileName);
	void releaseTextGroupSet(const lang::String& fileName);
	SpriteSheet* getSpriteSheet(const lang::String& key);
	Sprite* getSprite(const lang::String& name) override;
	CompoSprite* getCompoSprite(const lang::String& name);
	int getSpriteWidth(const lang::String& name);
	int getSpriteHeight(const lang::String& name);
	int getSpritePivotX(const lang::String& name);
	int getSpritePivotY(const lang::String& name);
	void drawSprite(const lang::String& name, float x, float y, int vAnchor, int hAnchor);
	/** A sprite scaled to width x height; a composite sprite at its own size. */
	void drawSprite(const lang::String& name, float x, float y, float width, float height, int vAnchor, int hAnchor);

	// Audio output, input and clips.
	audio::AudioOutput* createAudioOutput(const audio::AudioFormat& format);
	audio::AudioInput* createAudioInput(const audio::AudioFormat& format);
	audio::AudioOutput* getAudioOutput() const { return m_audioOutput; }
	audio::AudioInput* getAudioInput() const { return m_audioInput; }
	bool startAudioOutput();
	void stopAudioOutput();
	bool startAudioInput();
	void stopAudioInput();
	void setMasterVolume(float volume);
	float getMasterVolume();
	/** Without an audio output: nothing. */
	void setTrackVolume(float volume, int track);
	/** Without an audio output: 0. */
	float getTrackVolume(int track);
	audio::AudioClip* createAudio(const lang::String& fileName, const lang::String& name, bool stream);
	int playAudio(const lang::String& name, float volume, bool loop, int track);
	void stopAudio(const lang::String& name);
	void stopAllAudio();
	bool isAudioPlaying(const lang::String& name);
	bool isChannelPlaying(int channelId);

	// Language, texts, fonts and the clip rectangle.
	void useLocale(const lang::String& language);
	const lang::String& getLocale() const { return m_locale; }
	void loadLocale(const lang::String& setName, const lang::String& language);
	/** The text for the current locale; textId itself when the set is unknown. */
	const lang::String& getString(const lang::String& setName, const lang::String& textId);
	void useFont(const lang::String& name);
	IFont* getFont() const { return m_font; }
	const lang::String& getFontName() const { return m_fontName; }
	int getFontMaxAscending();
	int getFontMaxDescending();
	int getFontLeading();
	int getFontTracking();
	int getFontHeight();
	int getStringWidth(const lang::String& text, int first, int count);
	void drawString(const lang::String& setName, const lang::String& textId, float x, float y, int vAnchor,
		int hAnchor);
	void setClipRect(const gr::Rect& rect);
	const gr::Rect& getClipRect() const { return m_clipRect; }

	gr::Context* getContext() const { return m_context; }

	/** The cache key of a file name: its base name. */
	static lang::String keyOf(const lang::String& fileName);
	/** The path a file name is loaded from: the resource folder joined in front. */
	lang::String filePathOf(const lang::String& fileName) const;

private:
	typedef lang::Hashtable<lang::String, SpriteEntry> SpriteEntryTable;

	gr::Context* m_context;
	gr::Rect m_clipRect;
	lang::Ptr<audio::AudioOutput> m_audioOutput;
	lang::Ptr<audio::AudioInput> m_audioInput;
	lang::Ptr<IFont> m_font; // held, so a released or reloaded font stays usable until the next useFont
	lang::String m_fontName;
	io::PathName m_path;
	lang::String m_locale;
	lang::Hashtable<lang::String, lang::Ptr<TextGroupSet>> m_textGroupSets;
	lang::Hashtable<lang::String, lang::Ptr<SpriteSheet>> m_spriteSheets;
	lang::Hashtable<lang::String, lang::Ptr<CompoSpriteSet>> m_compoSpriteSets;
	lang::Hashtable<lang::String, lang::Ptr<IFont>> m_fonts;
	lang::Hashtable<lang::String, lang::Ptr<audio::AudioClip>> m_audioClips;
	SpriteEntryTable m_spriteEntries;

	const SpriteEntry& entryOf(const lang::String& name) const;
	void registerSprites(SpriteSheet* sheet, const lang::String& setName);
	void registerCompoSprites(CompoSpriteSet* set, const lang::String& setName);
	void unregisterSprites(SpriteSheet* sheet);
	void unregisterCompoSprites(CompoSpriteSet* set);
	audio::AudioOutput* checkedOutput(const char* message) const;
	IFont* checkedFont(const char* message) const;
	lang::Ptr<audio::AudioClip> decodeClip(const lang::String& fileName, const lang::String& path);
	/**
	 * In a catch handler: rethrows the failure as "Cannot read the KIND PATH" (and where the bundle keeps
	 * it), ": " and its message, keeping its class.
	 */
	[[noreturn]] static void rethrowNamingFile(const char* kind, const lang::String& path);
	/** What read returns; a failure it throws is rethrown naming the file (rethrowNamingFile). */
	template <class Read>
	static auto namingFile(const char* kind, const lang::String& path, Read read) -> decltype(read())
	{
		try
		{
			return read();
		}
		catch (const lang::Exception&)
		{
			rethrowNamingFile(kind, path);
		}
	}
};

} // game
