// Allocation that reports failure as OutOfMemoryException instead of std::bad_alloc.
#pragma once

#include "lang/throwError.h"

#include <new>
#include <utility>

namespace lang
{

/** new T[count] (default-initialised), raising OutOfMemoryException when no memory is had. */
template <class T>
T* newArray(int count)
{
	T* block = new (std::nothrow) T[count];
	if (!block)
		throwOutOfMemory();
	return block;
}

/** new T(args...), raising OutOfMemoryException when no memory is had. */
template <class T, class... Args>
T* newObject(Args&&... args)
{
	T* o = new (std::nothrow) T(std::forward<Args>(args)...);
	if (!o)
		throwOutOfMemory();
	return o;
}

} // lang
