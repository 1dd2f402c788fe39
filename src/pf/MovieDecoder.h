// Reads a movie file and decodes its picture and sound, one packet at a time; the decoder lives in a module.
#pragma once

#include "lang/String.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace pf
{

/** A decoded picture as the decoder keeps it; only the decoder looks inside. */
struct MovieFrame;

class MovieDecoder
{
public:
	/** A decoded picture, its size and when it is due, in seconds from the movie's start. */
	struct Picture
	{
		double time;
		int width;
		int height;
		MovieFrame* frame;  // owned by the decoder until taken with takePicture
	};

	/**
	 * A new decoder from the module MOVIE_MODULE, opened on first use; null
	 * when the module or the decoding libraries are missing, with a message
	 * in error that names what is missing.
	 */
	static std::unique_ptr<MovieDecoder> create(lang::String* error);

	virtual ~MovieDecoder() {}

	/** Opens the file and the decoders of its best picture and sound streams; false when neither can be played. */
	virtual bool open(const std::string& path) = 0;

	virtual bool hasPicture() const = 0;
	virtual bool hasSound() const = 0;
	virtual int width() const = 0;
	virtual int height() const = 0;
	/** The sound's rate and channel count (1 or 2: more are mixed down to 2). */
	virtual int soundRate() const = 0;
	virtual int soundChannels() const = 0;

	/**
	 * Reads one packet and decodes it into pictures and sound; false once the
	 * input is over and the decoders are drained. A damaged packet is skipped.
	 */
	virtual bool decodeSome() = 0;
	virtual bool finished() const = 0;

	/** Pictures decoded and not yet taken, in order. */
	virtual const std::deque<Picture>& pictures() const = 0;
	/** Takes the oldest picture; the caller frees it with freePicture. */
	virtual Picture takePicture() = 0;
	/** Frees a taken picture; one without a frame is left alone. */
	virtual void freePicture(Picture* picture) = 0;

	/** Sound decoded since the last call, as interleaved signed 16-bit samples; moved out. */
	virtual std::vector<int16_t> takeSound() = 0;

	/** Converts a picture to RGBA rows, width * 4 bytes each, top row first. */
	virtual void toRGBA(const Picture& picture, std::vector<uint8_t>* rgba) = 0;
};

/** The module's file (pf/LoadableModule.h) and its entry point, a CreateMovieDecoder. */
const char* const MOVIE_MODULE = "movie_ffmpeg.so";
const char* const MOVIE_MODULE_ENTRY = "engineCreateMovieDecoder";

/** Makes one decoder, not yet open. */
typedef MovieDecoder* (*CreateMovieDecoder)();

} // pf
