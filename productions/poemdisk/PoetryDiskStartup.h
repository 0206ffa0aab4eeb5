#pragma once
// The poetry disk's resources, shared by its program, its benchmark and tests: only the
// fonts it draws with and their page pictures.

namespace poemdisk {

// Registers "debugfont" (and "guifont" for the developer overlay) from
// data/fonts/testi.fnt, decodes the one page picture they use and uploads it. Needs the
// window's GL context.
void loadPoetryDiskResources();

} // namespace poemdisk
