// Abstract drawable batch of vertices and 16-bit indices, filled and read in any vertex data type.
#include "gr/Primitive.h"

namespace gr
{

Primitive::~Primitive()
{
}

void Primitive::reserved6()
{
}

void Primitive::reserved7()
{
}

void Primitive::reserved25()
{
}

} // gr
