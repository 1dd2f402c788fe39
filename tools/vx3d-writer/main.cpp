// vx3d-writer: writes a VX3D resource file (sprite sheets, fonts, text groups, composite sets) from a description.
//
//   vx3d-writer [--no-image-check] DESCRIPTION OUTPUT
//
// Image names in the description are stored as written and resolved, as the
// engine resolves them, relative to the folder of OUTPUT; unless
// --no-image-check is given, every image must exist there as a PNG and hold
// every sprite and glyph rectangle. The description syntax is documented in
// DescriptionParser.h.
#include "DescriptionParser.h"
#include "ImageCheck.h"
#include "Layout.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace
{
const int EXIT_USAGE = 2;

std::string folderOf(const std::string& path)
{
	const size_t slash = path.find_last_of('/');
	return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string readText(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		throw vx3d::WriteError("cannot open " + path);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

// Writes beside the output and renames, so a failed run leaves an earlier good file as it was.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
	const std::string partial = path + ".partial";
	std::ofstream out(partial, std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
	out.close();
	if (!out || std::rename(partial.c_str(), path.c_str()) != 0)
	{
		std::remove(partial.c_str());
		throw vx3d::WriteError("cannot write " + path);
	}
}
} // namespace

int main(int argc, char** argv)
{
	bool checkImages = true;
	int first = 1;
	if (argc > 1 && std::strcmp(argv[1], "--no-image-check") == 0)
	{
		checkImages = false;
		++first;
	}
	if (argc - first != 2)
	{
		std::cerr << "usage: vx3d-writer [--no-image-check] DESCRIPTION OUTPUT\n";
		return EXIT_USAGE;
	}
	const std::string source = argv[first];
	const std::string output = argv[first + 1];
	try
	{
		const vx3d::Description description = vx3d::parseDescription(readText(source), source);
		if (checkImages)
			vx3d::checkImages(description, folderOf(output));
		writeBytes(output, vx3d::writeFile(description));
	}
	catch (const std::exception& e)
	{
		std::cerr << "vx3d-writer: " << e.what() << "\n";
		return EXIT_FAILURE;
	}
	return EXIT_SUCCESS;
}
