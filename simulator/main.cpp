// corvanex-sim: the control command of the simulated adapter (first outline).
#include "SimControl.h"

#include <cstdio>

int main() {
    std::fputs("corvanex-sim: not built yet\n", stderr);
    return 1;
}
