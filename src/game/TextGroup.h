// The texts of one language of a text file, by text id.
#pragma once

#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace game
{

class TextGroup : public lang::Object
{
public:
	TextGroup();
	~TextGroup() override;

	/** The text of id; an unknown id is stored as its own text and returned, so it shows as its name. */
	const lang::String& get(const lang::String& id);

	/** Stores text under id, replacing an earlier text. */
	void put(const lang::String& id, const lang::String& text);

	/** Number of ids held. */
	int size() const { return m_texts.size(); }

private:
	lang::Hashtable<lang::String, lang::String> m_texts;
};

} // game
