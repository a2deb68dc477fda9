#pragma once

namespace tapstop::server {

// The whole program. Exit status 0 after a clean stop; 2 for bad options or a database that
// cannot be opened; 1 when the address cannot be served.
int serverMain(int argc, char** argv);

} // namespace tapstop::server
