#pragma once

// The Windows process and window calls, for builds that are not on Windows.
#include "WindowsCompatProcess.h"
#include "WindowsCompatTypes.h"
#include "WindowsCompatWindow.h"
