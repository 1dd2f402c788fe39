// Reads a movie file with FFmpeg and decodes its picture and sound, one packet at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace pf
{

class MovieDecoder
{
public:
	/** A decoded picture and when it is due, in seconds from the movie's start. */
	struct Picture
	{
		double time;
		AVFrame* frame;  // owned by the decoder until taken with takePicture
	};

	MovieDecoder();
	~MovieDecoder();
	MovieDecoder(const MovieDecoder&) = delete;
	MovieDecoder& operator=(const MovieDecoder&) = delete;

	/** Opens the file and the decoders of its best picture and sound streams; false when neither can be played. */
	bool open(const std::string& path);

	bool hasPicture() const { return m_video != nullptr; }
	bool hasSound() const { return m_audio != nullptr; }
	int width() const;
	int height() const;
	/** The sound's rate and channel count (1 or 2: more are mixed down to 2). */
	int soundRate() const;
	int soundChannels() const { return m_soundChannels; }

	/**
	 * Reads one packet and decodes it into pictures and sound; false once the
	 * input is over and the decoders are drained. A damaged packet is skipped.
	 */
	bool decodeSome();
	bool finished() const { return m_drained; }

	/** Pictures decoded and not yet taken, in order. */
	const std::deque<Picture>& pictures() const { return m_pictures; }
	/** Takes the oldest picture; the caller frees it with freePicture. */
	Picture takePicture();
	static void freePicture(Picture* picture);

	/** Sound decoded since the last call, as interleaved signed 16-bit samples; moved out. */
	std::vector<int16_t> takeSound();

	/** Converts a picture to RGBA rows, width * 4 bytes each, top row first. */
	void toRGBA(const AVFrame* frame, std::vector<uint8_t>* rgba);

private:
	AVFormatContext* m_format;
	AVCodecContext* m_video;
	AVCodecContext* m_audio;
	int m_videoStream;
	int m_audioStream;
	AVPacket* m_packet;
	AVFrame* m_frame;
	SwsContext* m_scaler;
	SwrContext* m_resampler;
	int m_soundChannels;
	double m_videoTimeBase;
	int64_t m_videoStart;
	double m_frameDuration;
	double m_lastPictureTime;
	bool m_inputOver;
	bool m_drained;
	std::deque<Picture> m_pictures;
	std::vector<int16_t> m_sound;

	AVCodecContext* openDecoder(int stream);
	bool openResampler();
	void receivePictures();
	void receiveSound();
};

} // pf
