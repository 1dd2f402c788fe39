// The game's picture in a window a window manager of the test's own (openbox) sizes: where it shows.
#pragma once

#include <algorithm>

// Last: Xlib's macros (None, Bool, ...) would break the templates of what comes before.
#include "support/WindowManager.h"

namespace windowmanager
{

/** The picture's own size: the handset's landscape screen. */
const int PICTURE_WIDTH = 480, PICTURE_HEIGHT = 320;

/** Where a window of that size shows the picture: scaled alike across and down as far as it allows, centred. */
struct PictureFit
{
	double scale;
	int left, top, width, height;

	PictureFit(int windowWidth, int windowHeight) :
		scale(std::min(double(windowWidth) / PICTURE_WIDTH, double(windowHeight) / PICTURE_HEIGHT)),
		width(int(PICTURE_WIDTH * scale + 0.5)),
		height(int(PICTURE_HEIGHT * scale + 0.5))
	{
		left = (windowWidth - width) / 2;
		top = (windowHeight - height) / 2;
	}
};

} // windowmanager
