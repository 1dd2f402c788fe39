// Base of everything a drawing context creates: primitives, shaders, textures, palettes and images.
#pragma once

#include "lang/Object.h"

namespace gr
{

class ContextObject : public lang::Object
{
public:
	/** Object kinds; 3 is not used. */
	enum ObjectKind
	{
		OBJECT_PRIMITIVE = 0,
		OBJECT_SHADER = 1,
		OBJECT_TEXTURE = 2,
		OBJECT_PALETTE = 4,
		OBJECT_IMAGE = 5
	};

	/** The value every class of the engine returns from reserved4. */
	static const int RESERVED4_VALUE = 3;

	explicit ContextObject(int kind) : m_kind(kind) {}
	~ContextObject() override;

	/** Starts writing into the object; the base does nothing. */
	virtual void lock(int mode);

	/** Ends writing; the base does nothing, a GL primitive uploads here. */
	virtual void unlock();

	virtual int reserved4();

	int getKind() const { return m_kind; }

private:
	int m_kind;
};

} // gr
