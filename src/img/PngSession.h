// One libpng decoding session over an engine stream, with libpng's errors turned into engine exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

namespace io
{
class InputStream;
}

namespace img
{

/**
 * Owns libpng's read and info structures for one image. libpng reports errors
 * by jumping back to the step that called it; each step here returns false
 * then, and throwFailure raises the matching exception once no libpng frame is
 * left on the stack. Stream exceptions never pass through libpng: the read
 * callback catches them and hands them back through throwFailure.
 */
class PngSession
{
public:
	enum ColourType
	{
		COLOUR_GREY = 0,
		COLOUR_RGB = 2,
		COLOUR_PALETTE = 3,
		COLOUR_GREY_ALPHA = 4,
		COLOUR_RGB_ALPHA = 6
	};

	static const int MAX_PALETTE_ENTRIES = 256;
	static const int MESSAGE_BYTES = 160;

	struct Colour
	{
		uint8_t red;
		uint8_t green;
		uint8_t blue;
	};

	/** The image after the reader's transformations: 8-bit samples, expanded small depths, deinterlaced. */
	struct Header
	{
		uint32_t width;
		uint32_t height;
		int colourType;
		size_t rowBytes;
		int paletteEntries;
		Colour palette[MAX_PALETTE_ENTRIES];
		int transparentEntries; // palette images: alphas of the first entries
		uint8_t transparency[MAX_PALETTE_ENTRIES];
	};

	static bool isSignature(const uint8_t* bytes, int count);

	/** Creates the structures; signatureBytes were already read from the stream. */
	PngSession(io::InputStream* in, int signatureBytes);
	~PngSession();
	PngSession(const PngSession&) = delete;
	PngSession& operator=(const PngSession&) = delete;

	bool hasReadStruct() const { return m_png != nullptr; }
	bool hasInfoStruct() const { return m_info != nullptr; }

	/** Reads the chunks before the image data and sets up the transformations; false on failure. */
	bool readHeader(Header& header);

	/** Decodes every row into the given row pointers; false on failure. */
	bool readImage(uint8_t** rows);

	/** Throws what ended the last failed step: the stream's exception, a short read, or libpng's error. */
	[[noreturn]] void throwFailure(io::InputStream* in) const;

private:
	void* m_png;  // png_structp
	void* m_info; // png_infop
	io::InputStream* m_in;
	int m_signatureBytes;
	std::exception_ptr m_streamFailure;
	long long m_shortRead; // bytes asked for by a read that came up short; 0 when none did
	char m_message[MESSAGE_BYTES];

	friend struct PngCallbacks;
};

} // img
