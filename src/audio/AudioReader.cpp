// Choosing a reader's back-end, raw PCM set-up, and reading PCM bytes at an offset of the data.
#include "audio/AudioReader.h"

#include "io/FileFormat.h"
#include "io/IOException.h"
#include "io/InputStream.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace audio
{

namespace
{
const int PCM_FORMAT_TAG = 1;
const int BITS_PER_BYTE = 8;
} // namespace

AudioReader::AudioReader(io::InputStream* in, int fileFormat) :
	m_in(in),
	m_fileFormat(fileFormat),
	m_mpg(nullptr),
	m_streamPosition(UNKNOWN_POSITION)
{
	clearFields();
	switch (fileFormat)
	{
	case io::FILEFORMAT_WAV:
		parseWave();
		break;
	case io::FILEFORMAT_MP3:
		openMp3();
		break;
	case io::FILEFORMAT_UNKNOWN:
		setUpRaw(AudioFormat{0, 0, 0});
		break;
	default:
		lang::throwError(io::IOException(lang::Format("Unsupported audio file format while reading {0}", in->toString())));
	}
}

AudioReader::AudioReader(io::InputStream* in, const AudioFormat& format) :
	m_in(in),
	m_fileFormat(io::FILEFORMAT_UNKNOWN),
	m_mpg(nullptr),
	m_streamPosition(UNKNOWN_POSITION)
{
	clearFields();
	setUpRaw(format);
}

AudioReader::~AudioReader()
{
	if (m_fileFormat == io::FILEFORMAT_MP3)
		closeMp3();
}

void AudioReader::clearFields()
{
	m_formatTag = 0;
	m_channels = 0;
	m_samplesPerSecond = 0;
	m_avgBytesPerSecond = 0;
	m_blockAlign = 0;
	m_bitsPerSample = 0;
	m_dataSize = 0;
	m_dataOffset = 0;
}

void AudioReader::setUpRaw(const AudioFormat& format)
{
	m_formatTag = PCM_FORMAT_TAG;
	m_channels = format.channels;
	m_bitsPerSample = format.bitsPerSample;
	m_samplesPerSecond = format.samplesPerSecond;
	m_blockAlign = format.channels * format.bitsPerSample / BITS_PER_BYTE;
	m_avgBytesPerSecond = format.samplesPerSecond * m_blockAlign;
	m_dataSize = m_in->available();
	m_dataOffset = 0;
	// Raw bytes are read exactly like the data of a WAVE file.
	m_fileFormat = io::FILEFORMAT_WAV;
}

int AudioReader::read(void* dst, int offset, int bytes)
{
	if (m_fileFormat == io::FILEFORMAT_MP3)
		return readMp3(dst, offset, bytes);
	return readPcm(dst, offset, bytes);
}

int AudioReader::readPcm(void* dst, int offset, int bytes)
{
	int count = bytes;
	if (static_cast<long long>(offset) + bytes > m_dataSize)
		count = m_dataSize - offset;
	if (count <= 0)
		return 0;
	// A read that continues where the last one ended needs no seek: for a file that saves a system call
	// per channel and mixing pass. The stream is this reader's alone, so nothing else moves it.
	const int target = m_dataOffset + offset;
	const bool placed = target == m_streamPosition || m_in->seek(target, io::InputStream::SEEK_FROM_BEGIN);
	m_streamPosition = UNKNOWN_POSITION;  // until the read has returned
	const int got = m_in->read(dst, count);
	if (placed && got > 0)
		m_streamPosition = target + got;
	return got;
}

} // audio
