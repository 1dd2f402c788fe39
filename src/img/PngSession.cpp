// One libpng decoding session over an engine stream, with libpng's errors turned into engine exceptions.
#include "img/PngSession.h"
#include "io/IOException.h"
#include "io/InputStream.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include <png.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace img
{

/** The functions libpng calls back; they never let a C++ exception into libpng. */
struct PngCallbacks
{
	// The session comes from the io pointer that readHeader registered with png_set_read_fn. A
	// length above INT_MAX, or a read that returns fewer bytes than asked, counts as a failure.
	static void read(png_structp png, png_bytep data, size_t length)
	{
		PngSession* session = static_cast<PngSession*>(png_get_io_ptr(png));
		bool failed = false;
		try
		{
			if (length > size_t(INT_MAX) || session->m_in->read(data, int(length)) != int(length))
			{
				// Records the bytes asked for, not the bytes got. A request for 8192 that yields
				// 100 reports 8192.
				session->m_shortRead = (long long)length;
				failed = true;
			}
		}
		catch (...)
		{
			// Keeps the stream's own exception so that throwFailure can rethrow it after libpng
			// has unwound.
			session->m_streamFailure = std::current_exception();
			failed = true;
		}
		// Outside the handler: png_error leaves by a jump, which must not skip a live exception.
		if (failed)
			png_error(png, "read failed");
	}

	// Only the first message is kept, cut to 159 characters plus the terminator. png_longjmp then
	// returns to the setjmp in readHeader or readImage.
	static void error(png_structp png, png_const_charp message)
	{
		PngSession* session = static_cast<PngSession*>(png_get_error_ptr(png));
		if (session && session->m_message[0] == 0)
		{
			std::strncpy(session->m_message, message ? message : "", PngSession::MESSAGE_BYTES - 1);
			session->m_message[PngSession::MESSAGE_BYTES - 1] = 0;
		}
		png_longjmp(png, 1);
	}

	// Warnings are dropped, so they never stop decoding.
	static void warning(png_structp, png_const_charp)
	{
	}
};

namespace
{
png_structp asPng(void* p)
{
	return static_cast<png_structp>(p);
}

png_infop asInfo(void* p)
{
	return static_cast<png_infop>(p);
}
} // namespace

bool PngSession::isSignature(const uint8_t* bytes, int count)
{
	return png_sig_cmp(bytes, 0, size_t(count)) == 0;
}

PngSession::PngSession(io::InputStream* in, int signatureBytes) :
	m_png(nullptr), m_info(nullptr), m_in(in), m_signatureBytes(signatureBytes), m_shortRead(0)
{
	m_message[0] = 0;
	// Passes this as the error pointer so the error callback can find the session. A null result
	// is reported through hasReadStruct.
	m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, PngCallbacks::error, PngCallbacks::warning);
	if (m_png)
		m_info = png_create_info_struct(asPng(m_png));
}

PngSession::~PngSession()
{
	if (m_png)
	{
		png_structp png = asPng(m_png);
		png_infop info = asInfo(m_info);
		// The info structure is passed only when it was created.
		png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
	}
}

bool PngSession::readHeader(Header& header)
{
	png_structp png = asPng(m_png);
	png_infop info = asInfo(m_info);
	// libpng's errors jump back here, making readHeader return false. The setjmp must sit in this
	// frame, because the jump target must still be live.
	if (setjmp(png_jmpbuf(png)))
		return false;

	// Stream reads go through the callbacks from here on. png_set_sig_bytes tells libpng the
	// signature was already consumed by the caller.
	png_set_read_fn(png, this, PngCallbacks::read);
	png_set_error_fn(png, this, PngCallbacks::error, PngCallbacks::warning);
	png_set_sig_bytes(png, m_signatureBytes);
	png_read_info(png, info);

	png_uint_32 width = 0;
	png_uint_32 height = 0;
	int depth = 0;
	int colourType = 0;
	png_get_IHDR(png, info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
	const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

	// Samples below 8 bits grow to 8 (small palettes become RGB, with alpha from a tRNS chunk).
	if (depth < 8)
		png_set_expand(png);
	// 16-bit samples are cut to 8, with a tRNS colour key turned into alpha first.
	if (depth > 8)
	{
		if (transparency)
			png_set_tRNS_to_alpha(png);
		png_set_strip_16(png);
	}
	// Deinterlacing lets png_read_image fill whole rows. png_read_update_info applies the
	// transformations, so the width, colour type and row bytes read below describe the transformed
	// image.
	png_set_interlace_handling(png);
	png_read_update_info(png, info);

	png_get_IHDR(png, info, &width, &height, nullptr, &colourType, nullptr, nullptr, nullptr);
	header.width = width;
	header.height = height;
	header.colourType = colourType;
	header.rowBytes = png_get_rowbytes(png, info);
	header.paletteEntries = 0;
	header.transparentEntries = 0;

	if (colourType == PNG_COLOR_TYPE_PALETTE)
	{
		png_colorp palette = nullptr;
		int entries = 0;
		if (png_get_PLTE(png, info, &palette, &entries) && palette)
		{
			// Counts are clamped to 0..256 so the copies stay inside the Header arrays.
			header.paletteEntries = std::min(std::max(entries, 0), int(MAX_PALETTE_ENTRIES));
			for (int i = 0; i < header.paletteEntries; ++i)
			{
				header.palette[i].red = palette[i].red;
				header.palette[i].green = palette[i].green;
				header.palette[i].blue = palette[i].blue;
			}
		}
		png_bytep alphas = nullptr;
		int alphaCount = 0;
		if (transparency && png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) && alphas)
		{
			header.transparentEntries = std::min(std::max(alphaCount, 0), int(MAX_PALETTE_ENTRIES));
			std::memcpy(header.transparency, alphas, size_t(header.transparentEntries));
		}
	}
	return true;
}

bool PngSession::readImage(uint8_t** rows)
{
	png_structp png = asPng(m_png);
	// readImage needs its own jump target, since the one in readHeader's frame is gone once
	// readHeader returns.
	if (setjmp(png_jmpbuf(png)))
		return false;
	png_read_image(png, rows);
	return true;
}

void PngSession::throwFailure(io::InputStream* in) const
{
	// A read failure also reaches the error callback with "read failed". The stream's exception
	// and the short read are therefore checked before libpng's message.
	if (m_streamFailure)
		std::rethrow_exception(m_streamFailure);
	if (m_shortRead > 0)
		lang::throwError(io::IOException(lang::Format("Failed to read {0} bytes from {1}", m_shortRead, in->toString())));
	lang::throwError(io::IOException(
		lang::Format("libpng failed while loading \"{0}\": {1}", in->toString(), lang::String(m_message))));
}

} // img
