// File kinds by the last three letters of a file name, for choosing an image or sound reader.
#pragma once

#include "lang/String.h"

namespace io
{

/** File-kind code: 0 when not recognised, 1 to 15 for the kinds below. */
typedef int FileFormat;

enum
{
	FILEFORMAT_UNKNOWN = 0,
	FILEFORMAT_BMP = 1,
	FILEFORMAT_TGA = 2,
	FILEFORMAT_JPG = 3,
	FILEFORMAT_DDS = 4,
	FILEFORMAT_PSD = 5,
	FILEFORMAT_PNG = 6,
	FILEFORMAT_PCX = 7,
	FILEFORMAT_PNM = 8,
	FILEFORMAT_GIF = 9,
	FILEFORMAT_TIF = 10,
	FILEFORMAT_NTX = 11,
	FILEFORMAT_PVR = 12,
	FILEFORMAT_WAV = 13,
	FILEFORMAT_MP3 = 14,
	FILEFORMAT_HGR = 15
};

/**
 * The kind of a file by the last three bytes of its name, lower-cased; no dot
 * is needed before them. Names of four bytes or fewer give 0. Never fails.
 */
int getFileFormat(const lang::String& name);

} // io
