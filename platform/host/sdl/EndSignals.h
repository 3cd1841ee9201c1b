#pragma once
// SIGINT, SIGTERM and SIGHUP ask Zorbo to end: the handler only notes the request and writes a
// byte into a pipe, so that a wait on the pipe's read end wakes at once, whatever the program
// was doing when the signal came. The request stays: every later wait sees it too.
//
// A signal that was ignored when the program started (nohup) stays ignored. A second signal
// of the same kind acts as if there were no handler: a user who insists gets the default.

namespace host {

class EndSignals {
public:
    // Installs the handlers once; later calls do nothing.
    static void Install();
    // Whether a signal has asked the program to end.
    static bool Requested();
    // Readable once a signal came (and while its bytes are not drained); -1 before Install.
    static int WakeFd();
    // Reads what the handler wrote, so that the next wait blocks again.
    static void Drain();
};

}  // namespace host
