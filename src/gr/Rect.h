// An integer rectangle with exclusive right and bottom edges: viewports, scissor boxes, clip rectangles.
#pragma once

namespace gr
{

class Rect
{
public:
	int left;
	int top;
	int right;	// exclusive: width = right - left
	int bottom; // exclusive: height = bottom - top

	Rect() : left(0), top(0), right(0), bottom(0) {}
	Rect(int width, int height) : left(0), top(0), right(width), bottom(height) {}
	Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

	void setLeft(int v) { left = v; }
	void setTop(int v) { top = v; }
	void setRight(int v) { right = v; }
	void setBottom(int v) { bottom = v; }

	int width() const { return right - left; }
	int height() const { return bottom - top; }

	bool operator==(const Rect& o) const
	{
		return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
	}
	bool operator!=(const Rect& o) const { return !(*this == o); }
};

} // gr
