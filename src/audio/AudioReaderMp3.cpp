// The MP3 back-end of the audio reader: decoder set-up in feed mode, on-demand decoding and feed seeking.
#include "audio/AudioReader.h"

#include "audio/Mpg123Library.h"
#include "io/IOException.h"
#include "io/InputStream.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>

namespace audio
{

namespace
{

// Encoding bits that tell the decoder's output sample width.
const int ENC_8_BITS = 0x00f;
const int ENC_16_BIT = 0x040;
const int ENC_32_BIT = 0x100;
const int BITS_PER_BYTE = 8;
const int NO_DATA_SIZE = -1;
// Frames the decoder decodes before a seek's target frame to rebuild what the target depends on (the
// bit reservoir and the synthesis history); the library's default of 4 leaves audible errors.
const int SEEK_PREFRAMES = 16;

[[noreturn]] void failMp3(const char* pattern, io::InputStream* in)
{
	lang::throwError(io::IOException(lang::Format(pattern, in->toString())));
}

} // namespace

void AudioReader::openMp3()
{
	try
	{
		if (Mpg123Library::acquire() != MPG123_OK)
			failMp3("Failed to initialize MPG123 while reading {0}", m_in);

		int error = MPG123_OK;
		m_mpg = mpg123_new(nullptr, &error);
		if (!m_mpg || error != MPG123_OK)
			failMp3("Failed to allocate MPG123 while reading {0}", m_in);

		// Problems reach the engine as exceptions; the library is not to print them.
		mpg123_param(m_mpg, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
		mpg123_param(m_mpg, MPG123_PREFRAMES, SEEK_PREFRAMES, 0.0);

		if (mpg123_open_feed(m_mpg) != MPG123_OK)
			failMp3("Failed to open MPG123 feed while reading {0}", m_in);

		// Feed blocks until the decoder knows the format; a stream that ends first has no MP3 header.
		unsigned char block[MP3_INPUT_BLOCK];
		int result = MPG123_NEED_MORE;
		while (result == MPG123_NEED_MORE)
		{
			const int got = m_in->read(block, MP3_INPUT_BLOCK);
			if (got <= 0)
				break;
			size_t produced = 0;
			result = mpg123_decode(m_mpg, block, got, nullptr, 0, &produced);
		}
		if (result != MPG123_NEW_FORMAT)
			failMp3("Failed to read MP3 header while reading {0}", m_in);

		long rate = 0;
		int channels = 0;
		int encoding = 0;
		mpg123_getformat(m_mpg, &rate, &channels, &encoding);
		m_samplesPerSecond = static_cast<int>(rate);
		m_channels = channels;
		if ((encoding & ENC_8_BITS) == ENC_8_BITS)
			m_bitsPerSample = 8;
		else if (encoding & ENC_16_BIT)
			m_bitsPerSample = 16;
		else if (encoding & ENC_32_BIT)
			m_bitsPerSample = 32;
		else
			failMp3("Invalid bits per sample while reading {0}", m_in);
		m_dataSize = NO_DATA_SIZE;
	}
	catch (...)
	{
		// No reader will exist to close the decoder, so give back what the set-up took.
		closeMp3();
		throw;
	}
}

void AudioReader::closeMp3()
{
	if (m_mpg)
	{
		mpg123_delete(m_mpg);
		m_mpg = nullptr;
	}
	Mpg123Library::release();
}

void AudioReader::seekMp3(long targetSample)
{
	// Near the start there are too few frames before the target to rebuild the decoder's state, and the
	// library's seek keeps what it had from elsewhere: the decoder starts over from the stream's first
	// byte and decodes up to the target, as the straight decode that every read must match does.
	if (targetSample < SEEK_PREFRAMES * mpg123_spf(m_mpg))
	{
		if (!m_in->seek(0, io::InputStream::SEEK_FROM_BEGIN))
			return;
		mpg123_close(m_mpg);
		if (mpg123_open_feed(m_mpg) != MPG123_OK)
			return;
		unsigned char dropped[MP3_INPUT_BLOCK];
		long left = targetSample * frameBytesMp3();
		while (left > 0)
		{
			const int got = decodeMp3(dropped, static_cast<int>(std::min<long>(left, MP3_INPUT_BLOCK)));
			if (got <= 0)
				return;
			left -= got;
		}
		return;
	}
	// The decoder answers with the position it will stand at (the target, or the start of a frame from
	// which it decodes and drops samples up to the target by itself) and the input byte it wants next.
	// Only while it says it needs more input is it fed, from where the stream stands, until the stream ends.
	off_t inputOffset = 0;
	off_t result = mpg123_feedseek(m_mpg, targetSample, SEEK_SET, &inputOffset);
	unsigned char block[MP3_INPUT_BLOCK];
	while (result == MPG123_NEED_MORE)
	{
		const int got = m_in->read(block, MP3_INPUT_BLOCK);
		if (got <= 0)
			break;
		mpg123_feed(m_mpg, block, got);
		result = mpg123_feedseek(m_mpg, targetSample, SEEK_SET, &inputOffset);
	}
	// Feeding goes on where the decoder wants its next input byte.
	if (result >= 0)
		m_in->seek(static_cast<int>(inputOffset), io::InputStream::SEEK_FROM_BEGIN);
}

int AudioReader::frameBytesMp3() const
{
	return m_channels * (m_bitsPerSample / BITS_PER_BYTE);
}

int AudioReader::readMp3(void* dst, int offset, int bytes)
{
	const int frameBytes = frameBytesMp3();
	if (frameBytes <= 0 || bytes <= 0)
		return 0;
	const long target = offset / frameBytes;
	if (mpg123_tell(m_mpg) != target)
		seekMp3(target);
	return decodeMp3(dst, bytes);
}

int AudioReader::decodeMp3(void* dst, int bytes)
{
	unsigned char* out = static_cast<unsigned char*>(dst);
	size_t room = static_cast<size_t>(bytes);
	size_t produced = 0;
	int result = mpg123_decode(m_mpg, nullptr, 0, out, room, &produced);
	int total = static_cast<int>(produced);
	room -= produced;

	unsigned char block[MP3_INPUT_BLOCK];
	while ((result == MPG123_NEED_MORE || result == MPG123_NEW_FORMAT) && room > 0)
	{
		// A feed opened anew announces the (same) format again before its first samples.
		int got = 0;
		if (result == MPG123_NEED_MORE)
		{
			got = m_in->read(block, MP3_INPUT_BLOCK);
			if (got <= 0)
				break;
		}
		produced = 0;
		result = mpg123_decode(m_mpg, got > 0 ? block : nullptr, static_cast<size_t>(got), out + total, room, &produced);
		total += static_cast<int>(produced);
		room -= produced;
	}
	return total;
}

} // audio
