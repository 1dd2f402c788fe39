// Shared helpers of the game resource tests: a scratch folder, fixture files and message texts.
#pragma once

#include "ByteWriter.h"
#include "DescriptionParser.h"
#include "Layout.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace gametest
{

inline std::string messageOf(const lang::Throwable& t)
{
	const lang::String text = t.getMessage().format();
	return std::string(text.c_str(), text.length());
}

/** Runs body and returns the message of the T it throws; fails the test when nothing is thrown. */
template <class T, class Body>
std::string thrownMessage(Body body)
{
	try
	{
		body();
	}
	catch (const T& e)
	{
		return messageOf(e);
	}
	ADD_FAILURE() << "nothing was thrown";
	return std::string();
}

/** A fresh folder for one test's files, removed with everything in it afterwards. */
class ScratchFolder
{
public:
	ScratchFolder()
	{
		const char* base = std::getenv("ENGINE_TEST_TMP");
		std::string root = base && *base ? base : "/tmp";
		::mkdir(root.c_str(), 0755);
		std::string pattern = root + "/game-XXXXXX";
		if (!::mkdtemp(&pattern[0]))
			ADD_FAILURE() << "cannot make a scratch folder below " << root;
		m_path = pattern;
	}

	~ScratchFolder()
	{
		const std::string command = "rm -rf '" + m_path + "'";
		if (std::system(command.c_str()) != 0)
			ADD_FAILURE() << "cannot remove " << m_path;
	}

	ScratchFolder(const ScratchFolder&) = delete;
	ScratchFolder& operator=(const ScratchFolder&) = delete;

	const std::string& path() const { return m_path; }

	/** The path of a file in the folder; folders on the way are created. */
	std::string file(const std::string& name) const
	{
		const std::string full = m_path + "/" + name;
		for (size_t slash = full.find('/', m_path.size() + 1); slash != std::string::npos;
			 slash = full.find('/', slash + 1))
			::mkdir(full.substr(0, slash).c_str(), 0755);
		return full;
	}

	std::string writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) const
	{
		const std::string full = file(name);
		std::ofstream out(full, std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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

private:
	std::string m_path;
};

} // gametest
