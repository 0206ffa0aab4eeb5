// Orvi Velunor: the greeting intro. Runs from the repository root: reads data/ and
// writes log.txt in the working directory.

#include "IntroStartup.h"

#include "run/RunProduction.h"

int main() {
    return democore::runProduction(democore::orviProduction());
}
