// The resources' audio: the one output and input, clips by name and their playback.
#include "game/Resources.h"

#include "audio/AudioReader.h"
#include "io/FileFormat.h"
#include "io/FileInputStream.h"
#include "lang/Array.h"
#include "lang/Exception.h"
#include "lang/Format.h"

namespace game
{

namespace
{
/** Bytes decoded per read while an MP3 of unknown length is taken into memory. */
const int DECODE_BLOCK_BYTES = 4096;
} // namespace

// Returns the current output or throws an exception carrying the caller's message, so every
// operation that needs an output fails the same way when createAudioOutput has not been called.
audio::AudioOutput* Resources::checkedOutput(const char* message) const
{
	if (!m_audioOutput)
		throw lang::Exception(lang::Format(message));
	return m_audioOutput;
}

audio::AudioOutput* Resources::createAudioOutput(const audio::AudioFormat& format)
{
	// The old output goes first, so a failing creation leaves no output at all.
	m_audioOutput.release();
	m_audioOutput = new audio::AudioOutput(format);
	return m_audioOutput;
}

audio::AudioInput* Resources::createAudioInput(const audio::AudioFormat& format)
{
	// As with the output, the earlier input is released before the new one is made.
	m_audioInput.release();
	m_audioInput = new audio::AudioInput(format);
	return m_audioInput;
}

bool Resources::startAudioOutput()
{
	// Without an output this throws; otherwise the result is true whatever start did, unlike
	// startAudioInput, which passes on its input's result.
	checkedOutput("Trying to start audio output but no audio output has been created")->start();
	return true;
}

void Resources::stopAudioOutput()
{
	// Stopping with no output does nothing, while starting throws.
	if (m_audioOutput)
		m_audioOutput->stop();
}

bool Resources::startAudioInput()
{
	if (!m_audioInput)
		throw lang::Exception(lang::Format("Trying to start audio input but no audio input has been created"));
	return m_audioInput->start();
}

void Resources::stopAudioInput()
{
	if (m_audioInput)
		m_audioInput->stop();
}

void Resources::setMasterVolume(float volume)
{
	if (m_audioOutput)
		m_audioOutput->setMasterVolume(volume);
}

float Resources::getMasterVolume()
{
	// With no output the volumes read as 0, and the setters ignore the call.
	return m_audioOutput ? m_audioOutput->getMasterVolume() : 0.f;
}

void Resources::setTrackVolume(float volume, int track)
{
	if (m_audioOutput)
		m_audioOutput->setTrackVolume(volume, track);
}

float Resources::getTrackVolume(int track)
{
	return m_audioOutput ? m_audioOutput->getTrackVolume(track) : 0.f;
}

audio::AudioClip* Resources::createAudio(const lang::String& fileName, const lang::String& name, bool stream)
{
	audio::AudioOutput* output = checkedOutput("Trying to create audio but no audio output has been created");
	// The resolved path is what gets opened, while fileName itself is still passed to decodeClip
	// so the file format is chosen from it.
	const lang::String path = filePathOf(fileName);
	// A streamed clip keeps only the output and the path, and a non-streamed one is decoded whole
	// into memory first; either way the creation runs inside namingFile with the label "sound" and
	// the path.
	lang::Ptr<audio::AudioClip> clip = namingFile("sound", path, [&] {
		return stream ? lang::Ptr<audio::AudioClip>(new audio::AudioClip(output, path)) : decodeClip(fileName, path);
	});
	// A clip already held under this name is stopped on the output before its table entry is
	// replaced, since afterwards the name no longer reaches it.
	if (const lang::Ptr<audio::AudioClip>* old = m_audioClips.find(name))
		output->stop(*old);
	m_audioClips.put(name, clip);
	return clip;
}

lang::Ptr<audio::AudioClip> Resources::decodeClip(const lang::String& fileName, const lang::String& path)
{
	lang::Ptr<io::FileInputStream> in = new io::FileInputStream(path);
	lang::Ptr<audio::AudioReader> reader = new audio::AudioReader(in, io::getFileFormat(fileName));
	lang::Array<char> pcm;
	// A negative size means the reader does not know the decoded length, so the data is then read
	// block by block.
	int size = reader->getDataSize();
	if (size >= 0)
	{
		// The clip has the size the file claims; bytes it does not hold stay silent zeros.
		pcm.resize(size, 0);
		if (size > 0)
			reader->read(pcm.m_a, 0, size);
	}
	else
	{
		size = 0;
		for (;;)
		{
			// Each pass grows the buffer by one block before reading into it, and size counts only
			// the bytes actually decoded, so the buffer can end longer than size. Example: reads
			// of 4096 and then 1000 give a size of 5096 in an 8192-byte buffer.
			pcm.resize(size + DECODE_BLOCK_BYTES, 0);
			const int got = reader->read(pcm.m_a + size, size, DECODE_BLOCK_BYTES);
			if (got > 0)
				size += got;
			// A short read, including 0 or a negative count, ends the loop, and a negative count
			// adds nothing to size.
			if (got != DECODE_BLOCK_BYTES)
				break;
		}
	}
	audio::AudioFormat format;
	format.channels = reader->getChannels();
	format.bitsPerSample = reader->getBitsPerSample();
	format.samplesPerSecond = reader->getSamplesPerSecond();
	// When reached from createAudio, checkedOutput there has already made sure m_audioOutput is
	// set.
	lang::Ptr<audio::AudioClip> clip = new audio::AudioClip(m_audioOutput, pcm.m_a, size, format);
	// The reader goes before the stream it reads.
	reader.release();
	in.release();
	return clip;
}

int Resources::playAudio(const lang::String& name, float volume, bool loop, int track)
{
	audio::AudioOutput* output = checkedOutput("Trying to play audio clip but no audio output has been created");
	const lang::Ptr<audio::AudioClip>* clip = m_audioClips.find(name);
	// An unknown name gives -1 rather than throwing; otherwise the result is whatever the output's
	// play returns.
	if (!clip)
		return -1;
	return output->play(*clip, volume, loop, track);
}

void Resources::stopAudio(const lang::String& name)
{
	audio::AudioOutput* output = checkedOutput("Trying to stop audio clip but no audio output has been created");
	// An unknown name is ignored, but a missing output still throws.
	if (const lang::Ptr<audio::AudioClip>* clip = m_audioClips.find(name))
		output->stop(*clip);
}

void Resources::stopAllAudio()
{
	checkedOutput("Trying to stop all audio clips but no audio output has been created")->stopAll();
}

bool Resources::isAudioPlaying(const lang::String& name)
{
	// Unlike play and stop, a missing output gives false here instead of throwing, and so does an
	// unknown name.
	if (!m_audioOutput)
		return false;
	const lang::Ptr<audio::AudioClip>* clip = m_audioClips.find(name);
	return clip && m_audioOutput->isPlaying(clip->ptr());
}

bool Resources::isChannelPlaying(int channelId)
{
	return m_audioOutput && m_audioOutput->isPlaying(channelId);
}

} // game
