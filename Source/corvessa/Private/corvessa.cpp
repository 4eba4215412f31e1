#include "Modules/ModuleManager.h"

// The application's primary game module: the engine's default implementation, no code of its own. This
// also defines the project name "corvessa" and hands it over as the build target's name.
IMPLEMENT_PRIMARY_GAME_MODULE(FDefaultGameModuleImpl, corvessa, "corvessa")
