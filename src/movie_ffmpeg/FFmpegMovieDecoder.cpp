// The movie module: reads a movie file with FFmpeg and decodes its picture and sound, one packet at a time.
#include "movie_ffmpeg/FFmpegMovieDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <type_traits>

namespace pf
{

namespace
{
/** Pictures larger than this are not ours to show: the texture could not hold them. */
const int MAX_PICTURE_SIDE = 4096;
/** Frame duration when the movie tells none. */
const double DEFAULT_FRAME_SECONDS = 1.0 / 30.0;

/** The decoder's own picture behind the engine's opaque handle. */
AVFrame* avFrame(MovieFrame* frame)
{
	// The engine's MovieFrame handle is the AVFrame pointer itself: receivePictures stores each
	// cloned frame under this type, and toRGBA and freePicture turn it back here.
	return reinterpret_cast<AVFrame*>(frame);
}
} // namespace

// The packet and frame may fail to allocate here; open checks them before any use. With the
// default duration, m_lastPictureTime starts one frame before zero, so a first picture without a
// timestamp is stamped -1/30 + 1/30 = 0.
FFmpegMovieDecoder::FFmpegMovieDecoder() :
	m_format(nullptr), m_video(nullptr), m_audio(nullptr), m_videoStream(-1), m_audioStream(-1),
	m_packet(av_packet_alloc()), m_frame(av_frame_alloc()), m_scaler(nullptr), m_resampler(nullptr),
	m_soundChannels(0), m_videoTimeBase(0.0), m_videoStart(AV_NOPTS_VALUE), m_frameDuration(DEFAULT_FRAME_SECONDS),
	m_lastPictureTime(-DEFAULT_FRAME_SECONDS), m_inputOver(false), m_drained(false)
{
}

// Each queued picture still owns a cloned frame, so all are freed before the contexts. The FFmpeg
// free calls below take null pointers, so a decoder that never opened is torn down the same way.
FFmpegMovieDecoder::~FFmpegMovieDecoder()
{
	while (!m_pictures.empty())
	{
		Picture p = takePicture();
		freePicture(&p);
	}
	sws_freeContext(m_scaler);
	swr_free(&m_resampler);
	avcodec_free_context(&m_video);
	avcodec_free_context(&m_audio);
	avformat_close_input(&m_format);
	av_frame_free(&m_frame);
	av_packet_free(&m_packet);
}

// Yields a ready context or null, never a half-built one: a context that fails to take the
// parameters or to open is freed here.
AVCodecContext* FFmpegMovieDecoder::openDecoder(int stream)
{
	const AVCodecParameters* parameters = m_format->streams[stream]->codecpar;
	const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
	if (!codec)
		return nullptr;
	AVCodecContext* context = avcodec_alloc_context3(codec);
	if (!context || avcodec_parameters_to_context(context, parameters) < 0 || avcodec_open2(context, codec, nullptr) < 0)
	{
		avcodec_free_context(&context);
		return nullptr;
	}
	return context;
}

bool FFmpegMovieDecoder::open(const std::string& path)
{
	if (!m_packet || !m_frame)
		return false;
	// A failure at any step leaves whatever was opened in m_format and the contexts for the
	// destructor to free.
	if (avformat_open_input(&m_format, path.c_str(), nullptr, nullptr) < 0)
		return false;
	if (avformat_find_stream_info(m_format, nullptr) < 0)
		return false;

	m_videoStream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
	if (m_videoStream >= 0)
		m_video = openDecoder(m_videoStream);
	// A picture with no size, or a side above 4096, drops the video decoder, so the movie can
	// still play as sound alone.
	if (m_video && (m_video->width <= 0 || m_video->height <= 0 || m_video->width > MAX_PICTURE_SIDE ||
					   m_video->height > MAX_PICTURE_SIDE))
		avcodec_free_context(&m_video);
	if (m_video)
	{
		AVStream* stream = m_format->streams[m_videoStream];
		m_videoTimeBase = av_q2d(stream->time_base);
		m_videoStart = stream->start_time;
		// A guessed rate of 25/1 inverts to 0.04 seconds per frame; an unknown rate keeps the 1/30
		// default.
		const AVRational rate = av_guess_frame_rate(m_format, stream, nullptr);
		if (rate.num > 0 && rate.den > 0)
			m_frameDuration = av_q2d(av_inv_q(rate));
	}

	// The video stream is passed as the related stream, so audio that belongs with the picture is
	// preferred.
	m_audioStream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, m_videoStream, nullptr, 0);
	if (m_audioStream >= 0)
		m_audio = openDecoder(m_audioStream);
	// Sound that cannot be converted to 16-bit samples is dropped, and open succeeds if either
	// stream is left.
	if (m_audio && !openResampler())
		avcodec_free_context(&m_audio);
	return m_video || m_audio;
}

bool FFmpegMovieDecoder::openResampler()
{
	// The sound plays as it came, at its own rate, as 16-bit mono or stereo.
	m_soundChannels = m_audio->ch_layout.nb_channels == 1 ? 1 : 2;
	// A source with one channel stays mono; any other count is converted to the default stereo
	// layout, so the mixing happens in the resampler.
	AVChannelLayout out;
	av_channel_layout_default(&out, m_soundChannels);
	const int rate = m_audio->sample_rate;
	if (rate <= 0 || m_audio->ch_layout.nb_channels <= 0)
		return false;
	// The input and output rates are the same, so only the sample format and the channel layout
	// change.
	const int made = swr_alloc_set_opts2(&m_resampler, &out, AV_SAMPLE_FMT_S16, rate, &m_audio->ch_layout,
		m_audio->sample_fmt, rate, 0, nullptr);
	av_channel_layout_uninit(&out);
	return made >= 0 && swr_init(m_resampler) >= 0;
}

int FFmpegMovieDecoder::width() const
{
	return m_video ? m_video->width : 0;
}

int FFmpegMovieDecoder::height() const
{
	return m_video ? m_video->height : 0;
}

int FFmpegMovieDecoder::soundRate() const
{
	return m_audio ? m_audio->sample_rate : 0;
}

// Each call does one step: it reads one packet, feeds it to its decoder and returns true. Once a
// read fails, the decoders are flushed once with a null packet, and this call and every later one
// return false.
bool FFmpegMovieDecoder::decodeSome()
{
	if (m_drained)
		return false;
	if (!m_inputOver)
	{
		// Reaching the end of the file and a read error both end the input the same way.
		const int read = av_read_frame(m_format, m_packet);
		if (read >= 0)
		{
			// A packet the decoder refuses is damaged: it is dropped and the movie goes on.
			if (m_video && m_packet->stream_index == m_videoStream && avcodec_send_packet(m_video, m_packet) >= 0)
				receivePictures();
			else if (m_audio && m_packet->stream_index == m_audioStream && avcodec_send_packet(m_audio, m_packet) >= 0)
				receiveSound();
			// The packet is released whether or not it was used, including packets of streams that
			// are neither picture nor sound.
			av_packet_unref(m_packet);
			return true;
		}
		m_inputOver = true;
	}
	// The input is over: the decoders give what they still hold.
	if (m_video && avcodec_send_packet(m_video, nullptr) >= 0)
		receivePictures();
	if (m_audio && avcodec_send_packet(m_audio, nullptr) >= 0)
		receiveSound();
	m_drained = true;
	return false;
}

void FFmpegMovieDecoder::receivePictures()
{
	// One packet can give zero or several frames, so frames are taken until the decoder wants more
	// input or is empty.
	while (avcodec_receive_frame(m_video, m_frame) >= 0)
	{
		double time;
		const int64_t stamp = m_frame->best_effort_timestamp;
		// With stamp 3003, start 1001 and time base 1/30000, the time is 2002/30000, about 0.067
		// s. A frame without a stamp gets the previous time plus one frame duration.
		if (stamp != AV_NOPTS_VALUE)
			time = (stamp - (m_videoStart != AV_NOPTS_VALUE ? m_videoStart : 0)) * m_videoTimeBase;
		else
			time = m_lastPictureTime + m_frameDuration;
		m_lastPictureTime = time;
		// The clone takes its own reference to the frame's data, so m_frame is free again for the
		// next receive. If the clone fails, that picture is lost, but its time still counts.
		AVFrame* frame = av_frame_clone(m_frame);
		av_frame_unref(m_frame);
		if (frame)
			m_pictures.push_back({time, frame->width, frame->height, reinterpret_cast<MovieFrame*>(frame)});
	}
}

void FFmpegMovieDecoder::receiveSound()
{
	while (avcodec_receive_frame(m_audio, m_frame) >= 0)
	{
		// This is an upper bound per channel that includes samples the resampler still holds. For
		// 1024 stereo samples, m_sound grows by at least 2048 values and is cut back to what
		// swr_convert wrote; an error keeps nothing.
		const int most = swr_get_out_samples(m_resampler, m_frame->nb_samples);
		if (most > 0)
		{
			const size_t start = m_sound.size();
			m_sound.resize(start + static_cast<size_t>(most) * m_soundChannels);
			uint8_t* out = reinterpret_cast<uint8_t*>(m_sound.data() + start);
			const int got = swr_convert(m_resampler, &out, most, const_cast<const uint8_t**>(m_frame->extended_data),
				m_frame->nb_samples);
			m_sound.resize(start + static_cast<size_t>(got > 0 ? got : 0) * m_soundChannels);
		}
		av_frame_unref(m_frame);
	}
}

// The queue must not be empty. The caller then owns the frame and must hand the picture to
// freePicture.
MovieDecoder::Picture FFmpegMovieDecoder::takePicture()
{
	Picture picture = m_pictures.front();
	m_pictures.pop_front();
	return picture;
}

void FFmpegMovieDecoder::freePicture(Picture* picture)
{
	AVFrame* frame = avFrame(picture->frame);
	av_frame_free(&frame);
	// The handle is nulled, so freeing this same Picture again does nothing.
	picture->frame = nullptr;
}

std::vector<int16_t> FFmpegMovieDecoder::takeSound()
{
	std::vector<int16_t> sound;
	// Hands over all the interleaved samples decoded so far and leaves m_sound empty for the next
	// decodes.
	sound.swap(m_sound);
	return sound;
}

void FFmpegMovieDecoder::toRGBA(const Picture& picture, std::vector<uint8_t>* rgba)
{
	const AVFrame* frame = avFrame(picture.frame);
	const int w = frame->width, h = frame->height;
	// The cached scaler is reused while the size and pixel format match, and rebuilt when they
	// change. The input and output sizes are equal, so only the pixel format changes.
	m_scaler = sws_getCachedContext(m_scaler, w, h, static_cast<AVPixelFormat>(frame->format), w, h,
		AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
	// The scaler writes every byte, so a buffer of the right size is reused as it is; black without one.
	if (!m_scaler)
	{
		rgba->assign(static_cast<size_t>(w) * h * 4, 0);
		return;
	}
	rgba->resize(static_cast<size_t>(w) * h * 4);
	uint8_t* rows[4] = {rgba->data(), nullptr, nullptr, nullptr};
	// There is one packed plane whose rows are w*4 bytes apart; a 640-pixel width gives 2560.
	int strides[4] = {w * 4, 0, 0, 0};
	sws_scale(m_scaler, frame->data, frame->linesize, 0, h, rows, strides);
}

} // pf

/** The module's one entry point (pf::CreateMovieDecoder). */
extern "C" __attribute__((visibility("default"))) pf::MovieDecoder* engineCreateMovieDecoder()
{
	// The caller owns the decoder and must call open successfully before it decodes.
	return new pf::FFmpegMovieDecoder();
}

// This fails the build if the entry point's type ever differs from the one the engine calls
// through.
static_assert(std::is_same<decltype(&engineCreateMovieDecoder), pf::CreateMovieDecoder>::value,
	"the entry point has the type the engine calls it through");
