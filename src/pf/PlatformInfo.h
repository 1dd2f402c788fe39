// What the platform tells the game about the machine it runs on, and the game's own settings.
#pragma once

#include "lang/String.h"

#include <map>
#include <string>

namespace pf
{

/**
 * One record read at launch. The desktop plays a handset: an OS version (the
 * game gates features on it), a hardware model, a portrait screen of 320x480
 * points at scale 1 or 2, a bundle folder holding the game's data folder and
 * a documents folder for the player's files.
 *
 * Settings are "key = value" lines in the settings file
 * ($ENGINE_CONFIG, else $XDG_CONFIG_HOME/blockglider/settings.conf, else
 * ~/.config/blockglider/settings.conf); '#' starts a comment. The environment
 * variable ENGINE_<KEY> (key upper-cased, '.' and '-' as '_') overrides a
 * line, so tests and headless runs need no file.
 */
class PlatformInfo
{
public:
	/** The application's folder name below the config and data folders. */
	static const char* const APP_NAME;

	lang::String osVersion = "4.1";      // setting "os.version"
	lang::String hardwareModel;          // setting "hardware.model", else uname's machine
	int screenWidth = 320;               // points, portrait
	int screenHeight = 480;
	int screenScale = 1;                 // setting "screen.scale": 1 or 2 (2 = 640x960 pixels)
	lang::String bundlePath;             // setting "bundle": the folder that holds the data folder
	lang::String documentsPath;          // setting "documents", else $XDG_DATA_HOME/blockglider

	/** The record in use; loaded from the settings on first use. */
	static PlatformInfo& get();

	/** Replaces the record in use (tests). */
	static void set(const PlatformInfo& info);

	/** Reads the settings file and environment again into a new record. */
	static PlatformInfo load();

	/** A setting's text: the environment, then the file, then def. */
	lang::String setting(const char* key, const char* def = "") const;
	bool settingBool(const char* key, bool def) const;
	float settingFloat(const char* key, float def) const;

	/** Sets a setting in this record (tests; the environment still wins). */
	void setSetting(const char* key, const char* value);

	/** The OS version as a float ("4.1" -> 4.1f); gates compare it as the handset did. */
	float osVersionNumber() const;

	/** Creates documentsPath (0700, with parents) if missing; false when it cannot. */
	bool ensureDocumentsFolder() const;

	/** The settings file's path as load() looks for it. */
	static lang::String settingsFilePath();

	/** The environment variable that overrides key. */
	static std::string environmentName(const char* key);

private:
	std::map<std::string, std::string> m_settings;
};

} // pf
