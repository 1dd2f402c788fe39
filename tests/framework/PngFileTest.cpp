// Screenshots as PNG files: the pixels come back as written, and a failed write leaves nothing behind.
#include "framework/PngFile.h"
#include "img/ImageReader.h"
#include "io/FileFormat.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

namespace
{

TEST(PngFileTest, PixelsReadBackAsWritten)
{
	testsupport::ScratchDir scratch("png");
	// Three by two pixels, with alphas of 255, 128, 0 and others, so a lost or premultiplied alpha
	// would show in the comparison.
	const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4, 9, 8, 7, 6, 5, 5, 5, 5};
	const std::string path = scratch.file("shot.png");
	framework::writePngFile(path.c_str(), 3, 2, rgba);
	io::FileInputStream in(path.c_str());
	img::ImageReader reader(&in, io::FILEFORMAT_PNG);
	ASSERT_EQ(3, reader.getWidth());
	ASSERT_EQ(2, reader.getHeight());
	std::vector<uint8_t> back(rgba.size());
	// Rows are 3 * 4 bytes apart; read in this format, the bytes must equal the written buffer
	// byte for byte.
	reader.readSurface(back.data(), 3 * 4, 3, 2, gr::SurfaceFormat::A8B8G8R8, nullptr, gr::SurfaceFormat());
	EXPECT_EQ(rgba, back);
	// The write leaves exactly the one file, with no temporary beside it.
	EXPECT_EQ((std::vector<std::string>{"shot.png"}), testsupport::listFolder(scratch.path()));
}

TEST(PngFileTest, AFolderThatCannotBeWrittenRaisesAnErrorNamingTheFile)
{
	testsupport::ScratchDir scratch("png");
	// The subfolder "missing" does not exist, so the write cannot open its file.
	const std::string path = scratch.file("missing/shot.png");
	try
	{
		framework::writePngFile(path.c_str(), 1, 1, std::vector<uint8_t>(4, 0));
		FAIL() << "no exception";
	}
	catch (const io::IOException& e)
	{
		// The exception's formatted message must contain the path that failed.
		EXPECT_NE(std::string::npos, std::string(e.getMessage().format().c_str()).find("missing/shot.png"));
	}
	// A 2x2 picture needs 2 * 2 * 4 = 16 bytes but gets 4, and must raise an IOException as well.
	EXPECT_THROW(framework::writePngFile(scratch.file("a.png").c_str(), 2, 2, std::vector<uint8_t>(4, 0)),
		io::IOException);
	// Neither failed write leaves any file in the folder.
	EXPECT_TRUE(testsupport::listFolder(scratch.path()).empty());
}

} // namespace
