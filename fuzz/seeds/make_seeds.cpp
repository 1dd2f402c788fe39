// Writes the starting corpus of one fuzz target: fuzz_seeds <target> <folder>.
#include "seeds/SeedMaker.h"

#include <cstdio>
#include <map>

namespace fuzz
{

namespace
{

// The map is a function-local static, built on first call, so SeedRegistration constructors that
// run during other files' static initialisation find it ready.
std::map<std::string, SeedFunction>& registry()
{
	static std::map<std::string, SeedFunction> makers;
	return makers;
}

class FolderSink : public SeedSink
{
public:
	explicit FolderSink(const std::string& folder) : m_folder(folder), m_failed(false) {}

	// An empty seed still creates an empty file. A failure is reported and recorded, and the later
	// seeds are still written.
	void add(const std::string& name, const Bytes& bytes) override
	{
		const std::string path = m_folder + "/seed-" + name;
		FILE* file = fopen(path.c_str(), "wb");
		if (!file || (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) ||
			fclose(file) != 0)
		{
			perror(path.c_str());
			m_failed = true;
		}
	}

	bool failed() const { return m_failed; }

private:
	std::string m_folder;
	bool m_failed;
};

} // namespace

SeedRegistration::SeedRegistration(const char* target, SeedFunction make)
{
	// A second registration for the same target replaces the first.
	registry()[target] = make;
}

// Only the low 16 bits of value are written, low byte first.
void putU16LE(Bytes& out, int value)
{
	out.push_back(uint8_t(value));
	out.push_back(uint8_t(value >> 8));
}

void putU32LE(Bytes& out, uint32_t value)
{
	for (int i = 0; i < 4; ++i)
		out.push_back(uint8_t(value >> (8 * i)));
}

void putU16BE(Bytes& out, int value)
{
	out.push_back(uint8_t(value >> 8));
	out.push_back(uint8_t(value));
}

void putU32BE(Bytes& out, uint32_t value)
{
	for (int i = 3; i >= 0; --i)
		out.push_back(uint8_t(value >> (8 * i)));
}

} // fuzz

int main(int argc, char** argv)
{
	// The exit code is 2 on wrong usage, 1 when any seed could not be written, and 0 otherwise.
	if (argc != 3)
	{
		fprintf(stderr, "usage: fuzz_seeds <target> <folder>\n");
		return 2;
	}
	const auto found = fuzz::registry().find(argv[1]);
	if (found == fuzz::registry().end())
	{
		// A target without a maker starts from an empty corpus; libFuzzer copes.
		return 0;
	}
	fuzz::FolderSink sink(argv[2]);
	found->second(sink);
	return sink.failed() ? 1 : 0;
}
