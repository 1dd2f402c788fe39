// Test fixture: an OpenGL ES drawing context on the recording GL.
#include "RecordingContext.h"

namespace grtest
{

int RecordingContext::presents = 0;

} // grtest
