// A system alert with a title, a message and one of five button sets; answers which button was pressed.
#include "pf/AlertBox.h"

#include "pf/AlertBoxImpl.h"

namespace pf
{

AlertBox::AlertBox() : m_impl(new AlertBoxImpl()) {}

AlertBox::~AlertBox() {}

int AlertBox::show(const lang::String& title, const lang::String& message, int type, AlertBoxListener* listener)
{
	lang::Ptr<AlertBox> self(this);
	return m_impl->show(title, message, type, [self, listener](int result) {
		if (listener)
			listener->alertBoxClosed(self.ptr(), result);
	});
}

} // pf
