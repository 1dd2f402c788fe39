// The resources' language, localised texts, current font and clip rectangle.
#include "game/Resources.h"

#include "gr/Context.h"
#include "lang/Exception.h"
#include "lang/Format.h"

namespace game
{

namespace
{
// The id by which loadLocale drops every loaded group of a set before loading one language.
const char* const ALL_LANGUAGES = "ALL";
} // namespace

IFont* Resources::checkedFont(const char* message) const
{
	// Throws with the caller's message when useFont has not yet found a font.
	if (!m_font)
		throw lang::Exception(lang::Format(message));
	return m_font;
}

void Resources::useLocale(const lang::String& language)
{
	// Only records the language; getString later asks the set for that language's group, which
	// throws unless loadLocale has loaded it.
	m_locale = language;
}

void Resources::loadLocale(const lang::String& setName, const lang::String& language)
{
	const lang::Ptr<TextGroupSet>* set = m_textGroupSets.find(setName);
	// An unknown set name is ignored. Otherwise every loaded group of the set is dropped first, so
	// only the newly loaded language stays, and the load runs inside namingFile labelled "text
	// group" with the set's file name.
	if (!set)
		return;
	(*set)->release(ALL_LANGUAGES);
	namingFile("text group", (*set)->getFileName(), [&] { (*set)->load(language); });
}

const lang::String& Resources::getString(const lang::String& setName, const lang::String& textId)
{
	const lang::Ptr<TextGroupSet>* set = m_textGroupSets.find(setName);
	// An unknown set gives the id itself, so the returned reference is the caller's own argument
	// and lasts only as long as it does.
	if (!set)
		return textId;
	return (*set)->get(m_locale)->get(textId);
}

void Resources::useFont(const lang::String& name)
{
	const lang::Ptr<IFont>* font = m_fonts.find(name);
	// An unknown font name leaves the current font and its name unchanged.
	if (!font)
		return;
	m_font = *font;
	m_fontName = name;
}

int Resources::getFontMaxAscending()
{
	return checkedFont("No font is set while trying to get font max ascending")->getMaxAscending();
}

int Resources::getFontMaxDescending()
{
	return checkedFont("No font is set while trying to get font max descending")->getMaxDescending();
}

int Resources::getFontLeading()
{
	return checkedFont("No font is set while trying to get font leading")->getLeading();
}

int Resources::getFontTracking()
{
	return checkedFont("No font is set while trying to get font tracking")->getTracking();
}

int Resources::getFontHeight()
{
	IFont* font = checkedFont("No font is set while trying to get font height!");
	// Height is ascent plus descent without leading; for example, 12 + 4 gives 16.
	return font->getMaxAscending() + font->getMaxDescending();
}

int Resources::getStringWidth(const lang::String& text, int first, int count)
{
	return checkedFont("No font is set while trying to get string width")->getStringWidth(text, first, count);
}

void Resources::drawString(const lang::String& setName, const lang::String& textId, float x, float y, int vAnchor,
	int hAnchor)
{
	IFont* font = checkedFont("No font is set while trying to draw string");
	// The text is looked up through getString in the current locale before it is drawn.
	font->drawString(m_context, getString(setName, textId), x, y, vAnchor, hAnchor);
}

void Resources::setClipRect(const gr::Rect& rect)
{
	m_clipRect = rect;
	// The rectangle is kept in m_clipRect and also written into the context's draw state.
	m_context->getDrawState()->clipRect = rect;
}

} // game
