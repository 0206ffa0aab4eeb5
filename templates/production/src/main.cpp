// @NAME@: runs the production from the folder holding data/ (writes log.txt there).

#include "Production.h"

#include "core/RunProduction.h"

int main() {
    return democore::runProduction(production());
}
