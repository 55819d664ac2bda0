// Wakes the desktop host's loop from any thread while it sleeps between frames (it waits in
// SDL's event queue): a step posted to the engine's dispatcher, a picture decoded. It pushes
// one SDL user event of the host's own type, which the loop takes and ignores. Harmless when
// no loop runs (the event waits in the queue, or is dropped when SDL's events are not up).
#pragma once

#include <cstdint>

namespace backends::sdl {

void WakeMainLoop();
// The SDL event type WakeMainLoop pushes (0 when SDL could not register one).
std::uint32_t WakeEventType();

}  // namespace backends::sdl
