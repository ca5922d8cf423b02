// Brings the terminal up to date with a frame (screen_frame.h), diffing against what it last
// drew. It is handed the frame it draws and knows nothing of the console model.
//
// Output is UTF-8 for the code page 437 characters (or their ASCII form, or the bytes
// themselves: screen_charset.h) and SGR colours in the DOS-to-ANSI colour
// order, blinking as SGR 5, each new bell as BEL. The main screen is used, never the alternate
// one. A terminal smaller than the screen shows its top-left corner. No heap: output goes out in
// fixed-size chunks through the sink.
#pragma once

#include <cstddef>

#include "shared/console/screen_charset.h"
#include "shared/console/screen_frame.h"

using RenderSink = void (*)(const char* bytes, size_t size, void* context);

// Sends to `sink` the bytes that bring a terminal showing the previous frame up to date with
// `frame`, ending with the cursor at the frame's cursor; the renderer then remembers `frame`
// as drawn.
void RenderScreen(const ScreenFrame& frame, RenderSink sink, void* context);
// Forgets what was drawn, so the next render draws everything (first frame, after a resize or
// a child program).
void InvalidateScreen();
// Sets the terminal size the renderer clips to.
void SetRenderSize(int columns, int rows);
// How characters are sent (UTF-8 until set).
void SetRenderCharset(ScreenCharset charset);
// With `required` on, a terminal smaller than 80 x 25 is not drawn on: it shows what size is
// needed, and the screen is drawn in full as soon as a resize makes it fit.
void SetRenderRequiresFullSize(bool required);
// True while the terminal is too small for the screen and shows the size notice instead.
bool RenderShowsSizeNotice();
// The bytes that end a session: colours reset, cursor at the frame's cursor.
void RenderFinal(const ScreenFrame& frame, RenderSink sink, void* context);
