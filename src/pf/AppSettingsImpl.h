// The platform half of the persistent settings: the user-defaults store.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

namespace pf
{

class AppSettingsImpl : public lang::Object
{
public:
	/** The store's file in the documents folder: "key = value" lines, '#' lines are comments. */
	static const char* const FILE_NAME;
	/** A larger store is not read: it holds nothing then. */
	static constexpr int MAX_FILE_BYTES = 64 * 1024;

	/** The value text under the key, read from the file now; false when the key is missing. */
	bool value(const lang::String& key, lang::String* value);

	/** Whether a value text counts as true: "1", "true", "yes" (any case), or a number other than 0. */
	static bool isTrue(const lang::String& value);
};

} // pf
