/*
 * Passes the command line to serverMain and returns its exit code.
 */
#include "ServerMain.h"

int main(int argc, char** argv) {
    return tapstop::server::serverMain(argc, argv);
}
