// Turns a stream holding a sound (RIFF WAVE, MP3 or raw PCM) into PCM bytes fetched at any offset of its data.
#pragma once

#include "audio/AudioFormat.h"
#include "lang/Object.h"

struct mpg123_handle_struct;

namespace io
{
class InputStream;
}

namespace audio
{

/**
 * A sound's PCM data over a stream it does not own: the creator keeps the
 * stream alive at least as long as the reader, and hands it over positioned
 * at its beginning. WAVE and raw PCM are read straight from the stream; MP3
 * is decoded on demand through the decoder's feed interface.
 *
 * The reader keeps no position of its own: every read names its offset, so
 * one reader serves any number of cursors, one call at a time.
 */
class AudioReader : public lang::Object
{
public:
	/** Largest "fmt " chunk body kept; longer chunks keep their first bytes and skip the rest. */
	static constexpr int FMT_BUFFER_BYTES = 128;
	/** Smallest "fmt " chunk body that holds every field the reader takes from it. */
	static constexpr int FMT_MIN_BYTES = 16;
	/** Bytes handed to the MP3 decoder per stream read. */
	static constexpr int MP3_INPUT_BLOCK = 2048;

	/**
	 * Opens a sound by file-kind code: 13 RIFF WAVE, 14 MP3, 0 raw PCM with an
	 * all-zero format. Any other code throws io::IOException
	 * "Unsupported audio file format while reading {0}".
	 */
	AudioReader(io::InputStream* in, int fileFormat);

	/** Raw PCM of the given format: every byte of the stream is data. */
	AudioReader(io::InputStream* in, const AudioFormat& format);

	~AudioReader() override;

	AudioReader(const AudioReader&) = delete;
	AudioReader& operator=(const AudioReader&) = delete;

	int getFormatTag() const { return m_formatTag; }
	int getChannels() const { return m_channels; }
	int getSamplesPerSecond() const { return m_samplesPerSecond; }
	int getAvgBytesPerSecond() const { return m_avgBytesPerSecond; }
	int getBlockAlign() const { return m_blockAlign; }
	int getBitsPerSample() const { return m_bitsPerSample; }
	/** Bytes of PCM data; -1 for MP3, whose decoded size is not worked out. */
	int getDataSize() const { return m_dataSize; }

	/**
	 * Copies or decodes up to bytes bytes of PCM data, from byte offset of
	 * the data on, into dst. Returns the count delivered; 0 at the end.
	 */
	int read(void* dst, int offset, int bytes);

private:
	io::InputStream* m_in;
	int m_fileFormat;
	int m_formatTag;
	int m_channels;
	int m_samplesPerSecond;
	int m_avgBytesPerSecond;
	int m_blockAlign;
	int m_bitsPerSample;
	int m_dataSize;
	int m_dataOffset;
	mpg123_handle_struct* m_mpg;
	/** Where the stream stands after this reader's last PCM read, or UNKNOWN_POSITION. */
	int m_streamPosition;

	static constexpr int UNKNOWN_POSITION = -1;

	void clearFields();
	void setUpRaw(const AudioFormat& format);
	void parseWave();
	void takeFmtChunk(int length);
	void openMp3();
	void closeMp3();
	int readPcm(void* dst, int offset, int bytes);
	int readMp3(void* dst, int offset, int bytes);
	/** Bytes of one decoded frame of every channel. */
	int frameBytesMp3() const;
	/** Decodes up to bytes bytes from where the decoder stands, feeding it as it asks; the count delivered. */
	int decodeMp3(void* dst, int bytes);
	/** Aims the decoder at a sample: its next output is that sample, and the stream stands where it wants input. */
	void seekMp3(long targetSample);
};

} // audio
