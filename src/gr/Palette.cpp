// Abstract colour table of the drawing context, written from and read into any pixel format.
#include "gr/Palette.h"

namespace gr
{

Palette::~Palette()
{
}

} // gr
