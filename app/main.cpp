/*
 * Hands the command line to the framework and returns its result.
 */
#include "platform/desktop/win_app.h"

int main(int argc, char** argv)
{
    return platform::AfxWinMain(argc, argv);
}
