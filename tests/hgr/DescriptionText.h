// Particle system description texts for tests: a complete valid file with chosen keys changed or left out.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hgrtest
{

/** Every required key with a valid value, in the order the reader takes them. */
inline const std::vector<std::pair<std::string, std::string>>& validDescription()
{
	static const std::vector<std::pair<std::string, std::string>> entries = {
		{"systemmaxemissions", "2"},
		{"systemrate", "CONSTANT 1"},
		{"systemstoptime", "CONSTANT 5"},
		{"systemlifetime", "CONSTANT 7"},
		{"emissionmaxparticles", "10"},
		{"emissionrate", "CONSTANT 10"},
		{"emissionstoptime", "CONSTANT 1"},
		{"emissionlifetime", "CONSTANT 2"},
		{"emissionposition", "POINT 0 0 0"},
		{"particlelifetime", "RANGE 0.5 1"},
		{"particlestartvelocity", "SPHERE 1 2 3 4 5"},
		{"particlestartposition", "NONE"},
		{"particlestartsize", "CONSTANT 1"},
		{"particleendsize", "CONSTANT 2"},
		{"particlestartalpha", "CONSTANT 1"},
		{"particleendalpha", "CONSTANT 0"},
		{"particlestartcolor", "POINT 1 1 1"},
		{"particleendcolor", "POINT 1 0 0"},
		{"particlespriteelasticity", "CONSTANT 0"},
		{"particlespriterotation", "CONSTANT 0"},
		{"particlespritestartrotationspeed", "CONSTANT 0"},
		{"particlespriteendrotationspeed", "CONSTANT 3"},
		{"gravity", "9.5"},
		{"wind", "1 -2 0.5"},
		{"textureframerate", "10"},
		{"textureframes", "4"},
		{"textureanimation", "LIFE"},
		{"textureview", "CAMERAUP"},
		{"emissionlimitkill", "OLDEST"},
		{"systemlimitkill", "RANDOM"},
		{"particleupdatealways", "true"},
		{"texturename", "spark.png"},
		{"shadername", "sprite-straightalpha"},
	};
	return entries;
}

/** The valid text with the values in changes replacing (or, when not a key of it, added to) its own; keys
 * whose new value is "<omit>" are left out. */
inline std::string descriptionText(const std::map<std::string, std::string>& changes = {})
{
	std::string text = "-- made by the test\n";
	std::map<std::string, std::string> added = changes;
	for (const auto& entry : validDescription())
	{
		auto change = changes.find(entry.first);
		const std::string value = change == changes.end() ? entry.second : change->second;
		added.erase(entry.first);
		if (value != "<omit>")
			text += entry.first + "=" + value + "\n";
	}
	for (const auto& entry : added)
		text += entry.first + "=" + entry.second + "\n";
	return text;
}

} // hgrtest
