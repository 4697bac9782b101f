#pragma once
// The browser engine's shared OpenGL context, made when the engine starts rather than with the
// application object.
//
// Qt WebEngine needs one OpenGL context that every view's contexts share. Left to itself, it has
// the application object make that context as it starts, which loads the system's OpenGL
// implementation before the window can appear: on a machine without a graphics card that alone
// takes longer than showing the whole window. The program instead puts a context in place that is
// not made yet (so neither Qt nor the engine makes one), and makes it just before the browser
// engine starts, once the window has been painted.

namespace TolveraUnit {

// Before the application object is created.
void DeferEngineGraphics();

// Makes the deferred context, if there is one and it is not made yet; called as the engine
// starts. Does nothing in a program that did not defer it.
void MakeEngineGraphics();

} // namespace TolveraUnit
