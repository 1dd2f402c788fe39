// The alert box's platform half on Linux desktops: SDL's modal message box, replaceable for tests.
#include "pf/AlertBoxImpl.h"

#include "pf/AlertBox.h"

#include <SDL.h>

#include <atomic>
#include <vector>

namespace pf
{

namespace
{
std::atomic<AlertBoxImpl::MessageBox> s_box{&AlertBoxImpl::showSystemBox};
} // namespace

void AlertBoxImpl::setMessageBox(MessageBox box)
{
	s_box.store(box ? box : &AlertBoxImpl::showSystemBox);
}

int AlertBoxImpl::showSystemBox(const char* title, const char* message, const char* const* buttons, int count)
{
	std::vector<SDL_MessageBoxButtonData> data(count);
	for (int i = 0; i < count; ++i)
	{
		// SDL lays buttons out as it likes; the id carries the index, so the answer does not depend on the layout.
		data[i].flags = 0;
		data[i].buttonid = i;
		data[i].text = buttons[i];
	}
	data[0].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
	data[count - 1].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
	SDL_MessageBoxData box = {};
	box.flags = SDL_MESSAGEBOX_INFORMATION;
	box.window = SDL_GL_GetCurrentWindow();
	box.title = title;
	box.message = message;
	box.numbuttons = count;
	box.buttons = data.data();
	int pressed = -1;
	if (SDL_ShowMessageBox(&box, &pressed) != 0)
		return NO_BOX;  // no display to show it on: the caller's own popup takes over
	return pressed;
}

int AlertBoxImpl::show(const lang::String& title, const lang::String& message, int type)
{
	const char* const* titles = nullptr;
	const int count = buttonsOf(type, &titles);
	const int pressed = s_box.load()(title.c_str(), message.c_str(), titles, count);
	if (pressed == NO_BOX)
		return AlertBox::RESULT_NO_SYSTEM_BOX;
	return resultOf(type, pressed);
}

} // pf
