// Fuzz target: typed big-endian reads over memory, in an order and with sizes the input chooses.
// fuzz-libs: io lang
#include "io/ByteArrayInputStream.h"
#include "io/DataInputStream.h"
#include "lang/Throwable.h"
#include "support/FuzzSupport.h"

namespace
{
const int READ_KINDS = 11;
const int MAX_READS = 64;
const int UTF_BUFFER_BYTES = 64;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// The first bytes are a script of reads; the stream holds all of the input.
	fuzz::ByteCursor script(data, size);
	const int reads = script.takeBelow(MAX_READS);
	io::ByteArrayInputStream bytes(data, static_cast<int>(size));
	io::DataInputStream in(&bytes);
	char utf[UTF_BUFFER_BYTES];
	char raw[256];
	try
	{
		for (int i = 0; i < reads; ++i)
		{
			switch (script.takeBelow(READ_KINDS))
			{
			case 0: in.readBoolean(); break;
			case 1: in.readUnsignedByte(); in.readByte(); break;
			case 2: in.readShort(); break;
			case 3: in.readInt(); break;
			case 4: in.readFloat(); break;
			case 5: in.readLong(); break;
			case 6: in.readString(script.takeU16()); break;
			case 7: in.readUTF(); break;
			case 8: in.readUTF(utf, 1 + script.takeBelow(UTF_BUFFER_BYTES)); break;
			case 9: in.readFully(raw, script.takeByte()); break;
			default: in.seek(script.takeU16() - 0x8000, script.takeBelow(3)); in.skip(script.takeByte()); break;
			}
		}
	}
	catch (const lang::Throwable&)
	{
	}
	return 0;
}
