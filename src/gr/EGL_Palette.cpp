// The OpenGL ES palette: a table of A8R8G8B8 entries written from and read into any pixel format.
#include "gr/EGL_Palette.h"
#include "gr/GraphicsException.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include <cstdint>
#include <cstddef>
#include <new>

namespace gr
{

namespace
{
void checkRange(int first, int count, int size)
{
	if (first < 0 || count < 0 || int64_t(first) + count > size)
		lang::throwError(GraphicsException(
			lang::Format("Palette entries {0} to {1} outside a palette of {2} entries", first,
				int64_t(first) + count - 1, size)));
}
} // namespace

EGL_Palette::EGL_Palette(int count) : m_entries(nullptr), m_count(0), m_format(SurfaceFormat::A8R8G8B8)
{
	if (count < 0)
		lang::throwError(GraphicsException(lang::Format("Invalid palette size: {0} entries", count)));
	m_entries = new (std::nothrow) uint32_t[size_t(count)];
	if (!m_entries)
		lang::throwOutOfMemory();
	m_count = count;
}

EGL_Palette::~EGL_Palette()
{
	delete[] m_entries;
}

void EGL_Palette::setEntries(int first, const void* src, const SurfaceFormat& srcFormat, int count)
{
	checkRange(first, count, m_count);
	m_format.copyPixels(m_entries + first, SurfaceFormat(), nullptr, srcFormat, src, SurfaceFormat(), nullptr, count);
}

void EGL_Palette::getEntries(int first, void* dst, const SurfaceFormat& dstFormat, int count)
{
	// Entries are read from 0 on: `first` only moves the place written in dst.
	checkRange(0, count, m_count);
	if (first < 0)
		checkRange(first, count, m_count);
	uint8_t* out = static_cast<uint8_t*>(dst) + int64_t(first) * dstFormat.bitsPerPixel() / 8;
	dstFormat.copyPixels(out, SurfaceFormat(), nullptr, m_format, m_entries, SurfaceFormat(), nullptr, count);
}

} // gr
