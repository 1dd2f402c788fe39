// A system alert with a title, a message and one of five button sets; answers which button was pressed.
#include "pf/AlertBox.h"

#include <algorithm>

namespace pf
{

AlertBox::AlertBox() : m_impl(new AlertBoxImpl()) {}

AlertBox::~AlertBox()
{
	for (const lang::Ptr<AlertBoxImpl::Open>& open : m_open)
		open->close();
}

int AlertBox::show(const lang::String& title, const lang::String& message, int type, AlertBoxListener* listener)
{
	// The box that answers at once calls back before show returns; one that stays open calls back only
	// while this object lives: kept below, or closed by the destructor.
	lang::Ptr<AlertBoxImpl::Open> open;
	const int code = m_impl->show(title, message, type, [this, listener](int result) {
		if (listener)
			listener->alertBoxClosed(this, result);
	}, &open);
	if (!open)
		return code;
	// Only an object that a lang::Ptr holds can be kept: a reference to one on the stack or inside
	// another object would delete it when let go.
	if (references() > 0)
		open->hold(this);
	else
	{
		m_open.erase(std::remove_if(m_open.begin(), m_open.end(),
			[](const lang::Ptr<AlertBoxImpl::Open>& o) { return !o->isOpen(); }), m_open.end());
		m_open.push_back(open);
	}
	return code;
}

} // pf
