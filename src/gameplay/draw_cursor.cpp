/*
 * Passes each contact the engine reports on to OnContact's listeners.
 */
#include "gameplay/draw_cursor.h"

void DrawCursor::OnContactBegin(engine::Node& other) { contact_.Raise(other); }
