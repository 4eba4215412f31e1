#pragma once

#include "WindowsCompatTypes.h"

// Top-level windows of the X server named by DISPLAY. Without a reachable server there are no windows.

using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

// Calls lpEnumFunc for each top-level window, topmost first, until it returns FALSE. TRUE when every window
// was visited (also when there is none), FALSE when the callback stopped the walk. The top-level windows are
// the applications' own: under a window manager the windows it manages inside its frames, never the frames.
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
// TRUE when the window and all its ancestors are mapped, and for a window its window manager minimised.
BOOL IsWindowVisible(HWND hWnd);
// The owner of a transient (owned pop-up) window, or null.
HWND GetParent(HWND hWnd);
// The id of the process that created the window, from the _NET_WM_PID it published; 0 when it published
// none. That id is also returned as the thread id, since a process's main thread carries the process's id.
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
// TRUE while the window exists.
BOOL IsWindow(HWND hWnd);
