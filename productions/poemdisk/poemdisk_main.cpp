// Sollemar: the poetry disk. Runs from the repository root: reads data/poetry.txt and the
// rest of data/, and writes log.txt in the working directory.

#include "PoetryDiskStartup.h"

#include "run/RunProduction.h"

int main() {
    return democore::runProduction(poemdisk::poetryDiskProduction());
}
