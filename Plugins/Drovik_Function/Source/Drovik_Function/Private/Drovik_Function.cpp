#include "Modules/ModuleManager.h"

// The utility plugin's module: the engine's default implementation, no start-up or shut-down code.
IMPLEMENT_MODULE(FDefaultModuleImpl, Drovik_Function)
