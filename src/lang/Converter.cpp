// Out-of-line destructor anchors the converter's virtual table in one place.
#include "lang/Converter.h"

namespace lang
{

Converter::~Converter() {}

} // lang
