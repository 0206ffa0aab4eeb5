#pragma once
// The start-up dialog of the system the engine is built for: GTK 3 on Linux
// (GtkSettingsDialog.h), Win32 on Windows (Win32SettingsDialog.h). Both take the caption
// and the data tree and share the control ids, captions and rules.

#ifdef _WIN32
#include "platform/Win32SettingsDialog.h"
namespace democore {
using NativeSettingsSource = Win32SettingsSource;
}
#else
#include "platform/GtkSettingsDialog.h"
namespace democore {
using NativeSettingsSource = GtkSettingsSource;
}
#endif
