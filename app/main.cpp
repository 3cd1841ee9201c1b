#include "afx/CWinApp.h"

#include <cstdio>

int main()
{
    std::puts("Zorbo: the program's window needs a display host, which is not built yet.\n"
              "tools/zorbo-script runs the whole program on the headless host meanwhile.");
    return 1;
}
