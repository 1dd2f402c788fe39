// File kinds by the last three letters of a file name.
#include "io/FileFormat.h"

namespace io
{

namespace
{

/** Names this short are never given a kind, so 'xbmp' is no bitmap. */
const int MAX_UNKNOWN_LENGTH = 4;
const int ENDING_LENGTH = 3;

/** Endings in code order: the index plus one is the code. */
const char ENDINGS[][ENDING_LENGTH + 1] = {
	"bmp", "tga", "jpg", "dds", "psd", "png", "pcx", "pnm",
	"gif", "tif", "ntx", "pvr", "wav", "mp3", "hgr"};

char toLowerAscii(char c)
{
	return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

int getFileFormat(const lang::String& name)
{
	const int length = name.length();
	if (length <= MAX_UNKNOWN_LENGTH)
		return FILEFORMAT_UNKNOWN;

	char ending[ENDING_LENGTH];
	for (int i = 0; i < ENDING_LENGTH; ++i)
		ending[i] = toLowerAscii(name.charAt(length - ENDING_LENGTH + i));

	const int kinds = static_cast<int>(sizeof(ENDINGS) / sizeof(ENDINGS[0]));
	for (int k = 0; k < kinds; ++k)
	{
		if (ending[0] == ENDINGS[k][0] && ending[1] == ENDINGS[k][1] && ending[2] == ENDINGS[k][2])
			return k + 1;
	}
	return FILEFORMAT_UNKNOWN;
}

} // io
