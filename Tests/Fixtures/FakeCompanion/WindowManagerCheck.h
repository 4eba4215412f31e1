#pragma once

typedef struct _XDisplay Display;

// True when a window manager runs on the X server: it announces itself through _NET_SUPPORTING_WM_CHECK on
// the root window. Only a managed desktop frames and minimises windows.
bool HasWindowManager(Display* Connection);
// The same for the X server named by DISPLAY; false when there is none.
bool HasWindowManager();
