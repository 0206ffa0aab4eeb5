/*
 * Holds one process-wide overlay pointer, null until set; a later registration replaces it,
 * deleting nothing.
 */
#include "base/DeveloperOverlay.h"

namespace democore {

namespace {
DeveloperOverlay* registeredOverlay = nullptr;
} // namespace

DeveloperOverlay* developerOverlay() {
    return registeredOverlay;
}

void setDeveloperOverlay(DeveloperOverlay* overlay) {
    registeredOverlay = overlay;
}

} // namespace democore
