// Shared helpers of the game resource tests: a scratch folder, fixture files and message texts.
#pragma once

#include "ByteWriter.h"
#include "DescriptionParser.h"
#include "Layout.h"
#include "lang/Throwable.h"
#include "support/Messages.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace gametest
{

using testsupport::messageOf;
using testsupport::thrownMessage;

/** A fresh folder for one test's files that also makes the folders on a file's way and writes fixtures. */
class ScratchFolder : public testsupport::ScratchDir
{
public:
	ScratchFolder() : ScratchDir("game") {}

	/** The path of a file in the folder; folders on the way are created. */
	std::string file(const std::string& name) const
	{
		const std::string full = ScratchDir::file(name);
		for (size_t slash = full.find('/', path().size() + 1); slash != std::string::npos;
			 slash = full.find('/', slash + 1))
			::mkdir(full.substr(0, slash).c_str(), 0755);
		return full;
	}

	std::string writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) const
	{
		const std::string full = file(name);
		testsupport::writeFile(full, bytes);
		return full;
	}

	std::string writeBytes(const std::string& name, const vx3d::ByteWriter& bytes) const
	{
		return writeBytes(name, bytes.data());
	}

	/** Writes the VX3D file of a writer description text. */
	std::string writeDescription(const std::string& name, const std::string& description) const
	{
		return writeBytes(name, vx3d::writeFile(vx3d::parseDescription(description, name)));
	}
};

} // gametest
