#include "Misc/App.h"

// Test programs that do not link the game module name the project themselves.
IMPLEMENT_APPLICATION(CorvTests, "corvessa")
