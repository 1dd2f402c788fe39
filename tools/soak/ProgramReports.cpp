// The sanitizer reports that the game's programs wrote to the folder the soak gave them.
#include "ProgramReports.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>

namespace soak
{

std::vector<ProgramReport> programReports(const std::string& folder)
{
	std::vector<ProgramReport> reports;
	DIR* dir = opendir(folder.c_str());
	if (!dir)
		return reports;
	// readdir gives entries in no set order, so they are sorted by name below; only "." and ".."
	// are skipped, and every other entry, a subfolder too, becomes a report.
	while (dirent* entry = readdir(dir))
	{
		const std::string name = entry->d_name;
		if (name != "." && name != "..")
			reports.push_back({name, folder + "/" + name, std::string()});
	}
	closedir(dir);
	std::sort(reports.begin(), reports.end(),
		[](const ProgramReport& a, const ProgramReport& b) { return a.name < b.name; });
	// Texts are read only once the list is sorted; a file that cannot be opened keeps an empty
	// text.
	for (ProgramReport& report : reports)
		report.text = readWholeFile(report.path);
	return reports;
}

std::string readWholeFile(const std::string& path)
{
	std::string text;
	// The "e" asks glibc for close-on-exec, so the descriptor does not pass to programs started
	// meanwhile.
	FILE* file = fopen(path.c_str(), "re");
	if (!file)
		return text;
	char block[4096];
	size_t got = 0;
	while ((got = fread(block, 1, sizeof(block), file)) > 0)
		text.append(block, got);
	fclose(file);
	return text;
}

} // soak
