// In sanitizer builds: the system's display and audio stack (D-Bus, Mesa's drivers, unloaded at
// exit) leaves blocks behind that the leak checker cannot even name, so the window tests run
// with the address checks but without the leak check. The other test programs check for leaks.
// In other builds nothing calls this.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}
