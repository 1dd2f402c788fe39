// Seeds of the typed reader target: a script of reads over values of every kind.
#include "seeds/SeedMaker.h"

FUZZ_SEEDS(datainput_fuzz)
{
	fuzz::Bytes bytes;
	// 12 reads: boolean, bytes, short, int, float, long, a string of 5, UTF, UTF into a buffer, raw, seek.
	const uint8_t script[] = {12, 0, 1, 2, 3, 4, 5, 6, 5, 0, 7, 8, 20, 9, 4, 10, 0, 0x80, 0, 3};
	bytes.insert(bytes.end(), script, script + sizeof(script));
	fuzz::putU16BE(bytes, 5);
	bytes.insert(bytes.end(), {'h', 'e', 'l', 'l', 'o'});
	fuzz::putU16BE(bytes, 4);
	bytes.insert(bytes.end(), {'c', 'a', 0xC3, 0xA9});
	fuzz::putU32BE(bytes, 0x3F800000u);
	sink.add("script", bytes);
}
