// A shared object that counts its deletions, for the tests of containers and smart pointers that own objects.
#pragma once

#include "lang/Object.h"

namespace langtest
{

class Tracked : public lang::Object
{
public:
	explicit Tracked(int* deletions) : m_deletions(deletions) {}
	~Tracked() override { ++*m_deletions; }

private:
	int* m_deletions;
};

} // langtest
