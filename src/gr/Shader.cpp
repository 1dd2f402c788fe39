// Abstract named set of drawing state with typed and named parameters and a begin, pass, end protocol.
#include "gr/Shader.h"

namespace gr
{

namespace
{
const char* const PARAMETER_NAMES[Shader::PARAM_COUNT] = {"NONE", "CAMERAP", "WORLDTM", "VIEWTM", "VIEWTMINV",
	"VIEWPROJTM", "PROJTM", "TOTALTM", "BONEWORLDTM", "TIME", "LIGHTP0", "LIGHTP1", "LIGHTP2", "LIGHTP3", "LIGHTP4",
	"LIGHTP5", "LIGHTP6", "LIGHTP7", "LIGHTC0", "LIGHTC1", "LIGHTC2", "LIGHTC3", "LIGHTC4", "LIGHTC5", "LIGHTC6",
	"LIGHTC7"};
} // namespace

const char* Shader::getParameterName(int type)
{
	if (type < 0 || type >= PARAM_COUNT)
		return nullptr;
	return PARAMETER_NAMES[type];
}

Shader::~Shader()
{
}

} // gr
