// Image files found by fuzzing the image reader, kept so that each fault stays fixed.
#include "ImageFixtures.h"
#include "io/FileFormat.h"
#include "io/IOException.h"
#include "lang/Ptr.h"

#include <gtest/gtest.h>

using namespace imgtest;

// A 33-byte NTX file announcing a compressed body of 16384 x 16384 32-bit pixels once had the
// reader allocate and clear a gigabyte before decoding the eight code bits it holds.
TEST(ImageReaderRegressionTest, CompressedCountBeyondTheCodeBitsIsRefusedBeforeAllocating)
{
	const int side = img::ImageReader::MAX_SIDE;
	const uint32_t format = 3; // A8R8G8B8
	Bytes file;
	put16(file, 260);
	put16(file, uint32_t(side));
	put16(file, uint32_t(side));
	put16(file, format);
	put16(file, 0);  // no palette
	put16(file, 2);  // compressed
	put16(file, 0);
	put32(file, uint32_t(side) * uint32_t(side) * 2); // the units of the whole body
	const Bytes code = {1, 0, 1, 0, 7, 0}; // one symbol of one bit
	append(file, code);
	put32(file, 8);
	put8(file, 0);

	lang::Ptr<io::ByteArrayInputStream> in = streamOf(file);
	try
	{
		img::ImageReader reader(in, io::FILEFORMAT_NTX);
		FAIL() << "opened";
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ(0u, messageOf(e).find("NTX file ByteArrayInputStream has invalid compressed size")) << messageOf(e);
	}
}
