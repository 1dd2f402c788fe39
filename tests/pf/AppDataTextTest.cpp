// The platform services' small documents-folder files: what is no regular file reads as none, named, at once.
#include "pf/AppDataText.h"

#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"

#include "support/ScratchDir.h"
#include "support/NonRegularFiles.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::NonRegularFile;

namespace
{

class AppDataTextTest : public ::testing::Test
{
protected:
	testsupport::ScratchDir documents{"apptext"};

	void SetUp() override
	{
		io::AppDataInputStream::setAppDataPath(documents.path().c_str());
		io::AppDataOutputStream::setAppDataPath(documents.path().c_str());
	}

	void TearDown() override
	{
		io::AppDataInputStream::setAppDataPath("");
		io::AppDataOutputStream::setAppDataPath("");
	}
};

TEST_F(AppDataTextTest, WhatIsNoFileReadsAsMissingAndIsNamedAndAWriteTakesItsPlace)
{
	for (NonRegularFile kind : {NonRegularFile::FIFO, NonRegularFile::FOLDER, NonRegularFile::SOCKET})
	{
		SCOPED_TRACE(testsupport::kindName(kind));
		const std::string path = documents.file("device-id.txt");
		testsupport::removeTree(path);
		ASSERT_TRUE(testsupport::makeNonRegularFile(kind, path));
		const std::string named = path + " is a " + testsupport::kindName(kind) + ", not a regular file";

		// Nobody writes to the FIFO: a read that waited for a writer would stall here.
		std::string text = "left over";
		testing::internal::CaptureStdout();
		EXPECT_EQ(pf::AppDataRead::MISSING, pf::readAppDataText("device-id.txt", 256, &text));
		EXPECT_EQ("", text);
		text = "left over";
		EXPECT_EQ(pf::AppDataRead::MISSING, pf::readAppDataTail("device-id.txt", 256, &text));
		EXPECT_EQ("", text);
		const std::string printed = testing::internal::GetCapturedStdout();
		EXPECT_NE(std::string::npos, printed.find(named)) << printed;
		if (kind == NonRegularFile::FIFO)
			EXPECT_FALSE(testsupport::fifoHasReader(path));

		// A new file replaces anything but a folder, which stays and makes the write fail.
		EXPECT_EQ(kind != NonRegularFile::FOLDER, pf::writeAppDataText("device-id.txt", "kept\n"));
		EXPECT_EQ(kind == NonRegularFile::FOLDER ? pf::AppDataRead::MISSING : pf::AppDataRead::READ,
				  pf::readAppDataText("device-id.txt", 256, &text));
	}
}

} // namespace
