// @NAME@: runs the production from the folder holding data/ (writes log.txt there).

#include "Production.h"

#include "run/RunProduction.h"

int main() {
    return democore::runProduction(production());
}
