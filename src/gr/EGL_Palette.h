// The OpenGL ES palette: a table of A8R8G8B8 entries written from and read into any pixel format.
#pragma once

#include "gr/Palette.h"

#include <cstdint>

namespace gr
{

/**
 * Entries are checked against the table: a range outside it throws
 * GraphicsException instead of writing or reading past the entries.
 */
class EGL_Palette : public Palette
{
public:
	/** The entries' contents are undefined until written. */
	explicit EGL_Palette(int count);
	~EGL_Palette() override;
	EGL_Palette(const EGL_Palette&) = delete;
	EGL_Palette& operator=(const EGL_Palette&) = delete;

	void lock(int) override {}
	void unlock() override {}
	void setEntries(int first, const void* src, const SurfaceFormat& srcFormat, int count) override;
	/** Entries 0 to count - 1, written from element `first` of dst on (the offset moves the destination). */
	void getEntries(int first, void* dst, const SurfaceFormat& dstFormat, int count) override;
	int size() override { return m_count; }

	const SurfaceFormat& getFormat() const { return m_format; }

private:
	uint32_t* m_entries;
	int m_count;
	SurfaceFormat m_format;
};

} // gr
