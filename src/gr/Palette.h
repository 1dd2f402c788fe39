// Abstract colour table of the drawing context, written from and read into any pixel format.
#pragma once

#include "gr/ContextObject.h"
#include "gr/SurfaceFormat.h"

namespace gr
{

class Palette : public ContextObject
{
public:
	Palette() : ContextObject(OBJECT_PALETTE) {}
	~Palette() override;

	/** Converts count pixels of srcFormat into the entries first to first + count - 1. */
	virtual void setEntries(int first, const void* src, const SurfaceFormat& srcFormat, int count) = 0;
	/** Converts entries 0 to count - 1 into dstFormat, written from element `first` of dst on. */
	virtual void getEntries(int first, void* dst, const SurfaceFormat& dstFormat, int count) = 0;
	virtual int size() = 0;
};

} // gr
