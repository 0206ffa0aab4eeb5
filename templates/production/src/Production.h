#pragma once
// What the engine needs to know of this production: its title, data folder and scenes.

#include "run/RunProduction.h"

democore::Production production();
