// The one conversion of script numbers into integers: truncation toward zero that saturates.
#include "game/ScriptNumber.h"

#include "lang/truncateToInt.h"

namespace game
{

int scriptInt(float value)
{
	return lang::truncateToInt(value);
}

} // game
