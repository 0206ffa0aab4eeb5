#pragma once
// Ties the sync editor connection to the running demo: the frame loop polls it once a
// frame, and the editor's pause and seek act as Space and the seek keys do. While an
// editor is connected the demo's end does not end the program: the time stops before it.

namespace democore {

class DemoContext;

// Once per frame, after the developer keys and before the update.
void pollSyncEditor(DemoContext& context);
// Once per frame, after the clock and before the end is checked: in developer mode with an
// editor connected, a clock at or past the timeline demo's end is held on the millisecond
// before it, paused.
void holdSyncEditorEnd(DemoContext& context);
// The demo stands paused by a sync editor that has gone since (the caption says so).
bool pausedBySyncEditorThatLeft();

} // namespace democore
