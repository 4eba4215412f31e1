#pragma once

#include "Modules/DefaultModuleImpl.h"

// The module object of a game module with no start-up or shut-down code of its own.
class FDefaultGameModuleImpl : public FDefaultModuleImpl
{
public:
	bool IsGameModule() const override { return true; }
};
