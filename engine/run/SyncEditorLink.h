#pragma once
// Ties the sync editor connection to the running demo: the frame loop polls it once a
// frame, and the editor's pause and seek act as Space and the seek keys do.

namespace democore {

class DemoContext;

// Once per frame, after the developer keys and before the update.
void pollSyncEditor(DemoContext& context);

} // namespace democore
