#pragma once
// The poetry disk's description and resources, shared by its program, its benchmark and
// tests: only the fonts it draws with and their page pictures.

#include "run/RunProduction.h"

namespace poemdisk {

// The poetry disk as the engine runs it: "Sollemar" from data/poetry.txt, a context of
// its own (the disk) with only its fonts to load; no reload on save and no shader
// programs.
democore::Production poetryDiskProduction();

// Registers "debugfont" (and "guifont" for the developer overlay) from
// data/fonts/testi.fnt, decodes the one page picture they use and uploads it. Needs the
// window's GL context.
void loadPoetryDiskResources();

} // namespace poemdisk
