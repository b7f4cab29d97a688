/*
 * Hands the whole run to RunHarnveld and returns its exit code.
 */
#include "app/AppStartup.h"

int main(int argc, char** argv)
{
    return RunHarnveld(argc, argv);
}
