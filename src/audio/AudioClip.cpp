// Opening a clip over a file or over memory, and reading it at a cursor.
#include "audio/AudioClip.h"

#include "audio/AudioClipCursor.h"
#include "audio/AudioReader.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileFormat.h"
#include "io/FileInputStream.h"

#include <cstring>

namespace audio
{

AudioClip::AudioClip(AudioOutput* /*output*/, const lang::String& fileName)
{
	m_stream = new io::FileInputStream(fileName);
	m_reader = new AudioReader(m_stream, io::getFileFormat(fileName));
}

AudioClip::AudioClip(AudioOutput* /*output*/, const void* data, int bytes, const AudioFormat& format)
{
	io::ByteArrayInputStream* stream = new io::ByteArrayInputStream(nullptr, bytes);
	m_stream = stream;
	if (data && bytes > 0)
		memcpy(stream->getData(), data, bytes);
	m_reader = new AudioReader(m_stream, format);
}

AudioClip::~AudioClip()
{
	// The reader holds a plain pointer to the stream, so it goes first.
	m_reader.release();
	m_stream.release();
}

int AudioClip::read(void* dst, int bytes, AudioClipCursor& cursor)
{
	const int count = m_reader->read(dst, cursor.m_position, bytes);
	if (count > 0)
		cursor.m_position += count;
	return count;
}

int AudioClip::getFormatTag() const
{
	return m_reader->getFormatTag();
}

int AudioClip::getChannels() const
{
	return m_reader->getChannels();
}

int AudioClip::getSamplesPerSecond() const
{
	return m_reader->getSamplesPerSecond();
}

int AudioClip::getAvgBytesPerSecond() const
{
	return m_reader->getAvgBytesPerSecond();
}

int AudioClip::getBlockAlign() const
{
	return m_reader->getBlockAlign();
}

int AudioClip::getBitsPerSample() const
{
	return m_reader->getBitsPerSample();
}

int AudioClip::getDataSize() const
{
	return m_reader->getDataSize();
}

} // audio
