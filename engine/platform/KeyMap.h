#pragma once
// The one table between SDL key codes and the Windows virtual-key codes the engine
// speaks. SDL types stay out of this header: key codes are passed as plain integers.

#include <cstdint>
#include <vector>

namespace democore {

// Virtual-key code of an SDL key code (SDL_Keycode); -1 when the key has no code here.
int virtualKeyFromSdl(int32_t sdlKey);
// The SDL key codes that produce a virtual-key code (both Shifts for 16, both Controls
// for 17, one side for the left/right codes 160-165).
std::vector<int32_t> sdlKeysForVirtualKey(int vk);

} // namespace democore
