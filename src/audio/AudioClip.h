// One playable sound: a WAVE or MP3 file streamed from storage, or raw PCM bytes held in memory.
#pragma once

#include "audio/AudioFormat.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace io
{
class InputStream;
}

namespace audio
{

class AudioClipCursor;
class AudioOutput;
class AudioReader;

/**
 * A sound without a position of its own: every read names a cursor and moves
 * it. A file clip keeps its file open for its whole life and reads (or
 * decodes) only the bytes each mixing pass needs; a memory clip keeps one
 * private copy of its bytes.
 */
class AudioClip : public lang::Object
{
public:
	/**
	 * A clip streamed from the named file (or bundle entry). The file kind
	 * comes from the name's ending: "wav", "mp3", or raw PCM with an all-zero
	 * format for an ending that is no known kind. output is not used.
	 */
	AudioClip(AudioOutput* output, const lang::String& fileName);

	/** A clip over a private copy of bytes of PCM in the given format; output is not used. */
	AudioClip(AudioOutput* output, const void* data, int bytes, const AudioFormat& format);

	/** Closes the reader (and an MP3 decoder) before the stream (and its file). */
	~AudioClip() override;

	AudioClip(const AudioClip&) = delete;
	AudioClip& operator=(const AudioClip&) = delete;

	/** Reads up to bytes PCM bytes at the cursor's position and moves the cursor by the count read. */
	virtual int read(void* dst, int bytes, AudioClipCursor& cursor);

	virtual int getFormatTag() const;
	virtual int getChannels() const;
	virtual int getSamplesPerSecond() const;
	virtual int getAvgBytesPerSecond() const;
	virtual int getBlockAlign() const;
	virtual int getBitsPerSample() const;
	/** PCM bytes of the sound; -1 for MP3. */
	virtual int getDataSize() const;

private:
	lang::Ptr<io::InputStream> m_stream;
	lang::Ptr<AudioReader> m_reader;
};

} // audio
