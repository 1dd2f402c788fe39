// The RIFF WAVE parser of the audio reader: header, "fmt " chunk, skipped chunks and the place of the data.
#include "audio/AudioReader.h"

#include "io/IOException.h"
#include "io/InputStream.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include <cstring>

namespace audio
{

namespace
{

const int RIFF_HEADER_BYTES = 12;
const int CHUNK_HEADER_BYTES = 8;
const int PCM_FORMAT_TAG = 1;

// Offsets of the fields of a "fmt " chunk body.
const int FMT_TAG = 0;
const int FMT_CHANNELS = 2;
const int FMT_SAMPLES_PER_SECOND = 4;
const int FMT_AVG_BYTES_PER_SECOND = 8;
const int FMT_BLOCK_ALIGN = 12;
const int FMT_BITS_PER_SAMPLE = 14;

/** One read of n bytes; a shorter count throws "Failed to read {0} bytes from {1}". */
void readFully(io::InputStream* in, void* dst, int n)
{
	if (in->read(dst, n) != n)
		lang::throwError(io::IOException(lang::Format("Failed to read {0} bytes from {1}", n, in->toString())));
}

// Little-endian fields assembled byte by byte: no dependence on the machine's byte order or alignment.
int uint16At(const unsigned char* p)
{
	return p[0] | (p[1] << 8);
}

int int32At(const unsigned char* p)
{
	return static_cast<int>(static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8) |
		(static_cast<unsigned>(p[2]) << 16) | (static_cast<unsigned>(p[3]) << 24));
}

/** RIFF pads a chunk of odd length with one byte, which its length does not count. */
void skipPadByte(io::InputStream* in, int length)
{
	if (length > 0 && length % 2 == 1)
		in->skip(1);
}

bool isId(const unsigned char* p, const char* id)
{
	return memcmp(p, id, 4) == 0;
}

} // namespace

void AudioReader::parseWave()
{
	const int startCount = m_in->available();

	unsigned char header[RIFF_HEADER_BYTES];
	readFully(m_in, header, RIFF_HEADER_BYTES);
	if (!isId(header, "RIFF") || !isId(header + 8, "WAVE"))
		lang::throwError(lang::Exception(lang::Format("Only RIFF/WAVE sounds are currently supported")));

	bool fmtSeen = false;
	while (m_in->available() > 0)
	{
		unsigned char chunk[CHUNK_HEADER_BYTES];
		readFully(m_in, chunk, CHUNK_HEADER_BYTES);
		const int length = int32At(chunk + 4);

		if (isId(chunk, "fmt "))
		{
			takeFmtChunk(length);
			fmtSeen = true;
			skipPadByte(m_in, length);
		}
		else if (isId(chunk, "data"))
		{
			if (!fmtSeen)
				lang::throwError(lang::Exception(lang::Format("Missing fmt chunk before data chunk in wav file")));
			// A length that claims more than the stream holds (or one too big for an int) is cut to what is there.
			const int left = m_in->available();
			m_dataSize = length < 0 || length > left ? left : length;
			m_dataOffset = startCount - left;
			return;
		}
		else
		{
			m_in->skip(length);
			skipPadByte(m_in, length);
		}
	}
	// No data chunk: the sound opens with no data, and every read delivers nothing.
}

void AudioReader::takeFmtChunk(int length)
{
	// Fields of a shorter chunk would come from bytes that were never there.
	if (length < FMT_MIN_BYTES)
		lang::throwError(lang::Exception(lang::Format("Too short fmt chunk in wav file")));

	unsigned char body[FMT_BUFFER_BYTES] = {};
	const int kept = length < FMT_BUFFER_BYTES ? length : FMT_BUFFER_BYTES;
	readFully(m_in, body, kept);
	if (length > kept)
		m_in->skip(length - kept);

	const int tag = uint16At(body + FMT_TAG);
	if (tag != PCM_FORMAT_TAG)
		lang::throwError(lang::Exception(lang::Format("WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x{0,x}", tag)));
	m_formatTag = tag;
	m_channels = uint16At(body + FMT_CHANNELS);
	m_samplesPerSecond = int32At(body + FMT_SAMPLES_PER_SECOND);
	m_avgBytesPerSecond = int32At(body + FMT_AVG_BYTES_PER_SECOND);
	m_blockAlign = uint16At(body + FMT_BLOCK_ALIGN);
	m_bitsPerSample = uint16At(body + FMT_BITS_PER_SAMPLE);
}

} // audio
