#include "runner/Main.h"

int main(int argc, char** argv) { return tapstop::runMain(argc, argv); }
