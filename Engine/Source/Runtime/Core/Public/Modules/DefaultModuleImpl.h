#pragma once

#include "Modules/ModuleInterface.h"

// The module object of a module with no start-up or shut-down code of its own.
class FDefaultModuleImpl : public IModuleInterface
{
};
