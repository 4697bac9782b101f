#pragma once
// How the browser engine draws in the program: in software, without OpenGL at start-up.
//
// Qt WebEngine draws its view through Qt Quick. Left to its defaults, Qt Quick draws with OpenGL,
// which has two costs at start-up: the application object makes the engine's shared OpenGL context
// before the window can appear (loading the system's OpenGL implementation, on a machine without
// a graphics card the slowest part of starting), and a window that holds the view must itself be
// drawn with OpenGL from its first paint. The map page needs no graphics card, so the program has
// Qt Quick draw in software: the window is an ordinary one, and the shared context that Qt and the
// engine expect is put in place unmade and made only as the engine starts, after the window.

namespace TolveraUnit {

// Before the application object is created.
void PrepareEngineGraphics();

// Makes the shared context that PrepareEngineGraphics put in place; called as the engine starts.
// Does nothing in a program that did not prepare it.
void MakeEngineGraphics();

} // namespace TolveraUnit
