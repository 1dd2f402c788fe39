// The movie module: reads a movie file with FFmpeg and decodes its picture and sound, one packet at a time.
#pragma once

#include "pf/MovieDecoder.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace pf
{

// Copying is deleted because the object owns FFmpeg contexts and frames that its destructor frees
// exactly once.
class FFmpegMovieDecoder final : public MovieDecoder
{
public:
	FFmpegMovieDecoder();
	~FFmpegMovieDecoder() override;
	FFmpegMovieDecoder(const FFmpegMovieDecoder&) = delete;
	FFmpegMovieDecoder& operator=(const FFmpegMovieDecoder&) = delete;

	bool open(const std::string& path) override;

	bool hasPicture() const override { return m_video != nullptr; }
	bool hasSound() const override { return m_audio != nullptr; }
	int width() const override;
	int height() const override;
	int soundRate() const override;
	int soundChannels() const override { return m_soundChannels; }

	bool decodeSome() override;
	bool finished() const override { return m_drained; }

	const std::deque<Picture>& pictures() const override { return m_pictures; }
	Picture takePicture() override;
	void freePicture(Picture* picture) override;

	std::vector<int16_t> takeSound() override;

	void toRGBA(const Picture& picture, std::vector<uint8_t>* rgba) override;

private:
	AVFormatContext* m_format;
	AVCodecContext* m_video;
	AVCodecContext* m_audio;
	// These hold a stream index, or a negative value when there is none. They count only while the
	// matching context is non-null.
	int m_videoStream;
	int m_audioStream;
	AVPacket* m_packet;
	AVFrame* m_frame;
	SwsContext* m_scaler;
	SwrContext* m_resampler;
	int m_soundChannels;
	double m_videoTimeBase;
	// The video stream's start stamp, in time-base units, is subtracted so the first picture falls
	// near 0. It is AV_NOPTS_VALUE when the stream gives none.
	int64_t m_videoStart;
	// In seconds, and used only to stamp pictures that carry no timestamp.
	double m_frameDuration;
	double m_lastPictureTime;
	// m_inputOver is set when reading stops; m_drained is set once the decoders are flushed, and
	// finished reports it.
	bool m_inputOver;
	bool m_drained;
	// The queued pictures own cloned frames until they are taken. m_sound holds interleaved 16-bit
	// samples at soundRate.
	std::deque<Picture> m_pictures;
	std::vector<int16_t> m_sound;

	AVCodecContext* openDecoder(int stream);
	bool openResampler();
	void receivePictures();
	void receiveSound();
};

} // pf
