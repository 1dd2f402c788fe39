// The texts of one language of a text file, by text id.
#include "game/TextGroup.h"

namespace game
{

TextGroup::TextGroup() {}

TextGroup::~TextGroup() {}

const lang::String& TextGroup::get(const lang::String& id)
{
	if (const lang::String* text = m_texts.find(id))
		return *text;
	lang::String& stored = m_texts[id];
	stored = id;
	return stored;
}

void TextGroup::put(const lang::String& id, const lang::String& text)
{
	m_texts.put(id, text);
}

} // game
